#pragma once

// The run dialog's window timer, so that a run can be stepped by hand.
class DrillTimer
{
public:
    virtual ~DrillTimer() = default;
    // Expires every `ms` milliseconds until stopped; starting a running timer
    // starts its interval anew.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
};
