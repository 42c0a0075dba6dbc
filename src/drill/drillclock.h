#pragma once

#include <cstdint>

// The time that seeds the random order of a run.
class DrillClock
{
public:
    virtual ~DrillClock() = default;
    virtual std::int64_t secondsNow() const = 0;
    // The system's clock.
    static const DrillClock &system();
};
