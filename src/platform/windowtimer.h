#pragma once

#include "drill/drilltimer.h"

#include <QObject>
#include <QTimer>

#include <functional>

// A run's timer on the event loop: each expiry arrives between other events.
class WindowTimer : public QObject, public drill::DrillTimer
{
    Q_OBJECT

public:
    explicit WindowTimer(std::function<void()> onExpiry, QObject *parent = nullptr);

    void Start(int ms) override;
    void Stop() override;
    bool IsActive() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }

private:
    QTimer m_timer;
};
