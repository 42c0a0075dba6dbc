/*
 * Adapts DrillTimer to a QTimer owned by this object: start and stop drive it, and each timeout
 * calls the function given at construction.
 */
#include "eventlooptimer.h"

EventLoopTimer::EventLoopTimer(std::function<void()> onExpiry, QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [f = std::move(onExpiry)] { f(); });
}

void EventLoopTimer::start(int ms)
{
    m_timer.start(ms);
}

void EventLoopTimer::stop()
{
    m_timer.stop();
}
