/*
 * Supplies the system's clock as a DrillClock, read in whole seconds from std::time.
 */
#include "drillclock.h"

#include <ctime>

namespace {

class SystemClock : public DrillClock
{
public:
    std::int64_t secondsNow() const override { return std::int64_t(std::time(nullptr)); }
};

}  // namespace

const DrillClock &DrillClock::system()
{
    static const SystemClock clock;
    return clock;
}
