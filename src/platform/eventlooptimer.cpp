#include "eventlooptimer.h"

EventLoopTimer::EventLoopTimer(std::function<void()> onExpiry, QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [f = std::move(onExpiry)] { f(); });
}

void EventLoopTimer::Start(int ms)
{
    m_timer.start(ms);
}

void EventLoopTimer::Stop()
{
    m_timer.stop();
}
