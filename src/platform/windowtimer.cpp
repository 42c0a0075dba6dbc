/*
 * Wraps a QTimer whose every timeout calls the callback given at construction; Start and Stop pass
 * straight to it.
 */
#include "windowtimer.h"

WindowTimer::WindowTimer(std::function<void()> onExpiry, QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [f = std::move(onExpiry)] { f(); });
}

void WindowTimer::Start(int ms)
{
    m_timer.start(ms);
}

void WindowTimer::Stop()
{
    m_timer.stop();
}
