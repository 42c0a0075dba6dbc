#pragma once

#include "drill/drilltimer.h"

#include <QObject>
#include <QTimer>

#include <functional>

// A run's timer on the event loop: each expiry arrives between other events.
class EventLoopTimer : public QObject, public DrillTimer
{
    Q_OBJECT

public:
    explicit EventLoopTimer(std::function<void()> onExpiry, QObject *parent = nullptr);

    void start(int ms) override;
    void stop() override;

private:
    QTimer m_timer;
};
