#include "clock.h"

namespace review {
namespace {

class SystemClock : public Clock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTimeUtc(); }
};

}  // namespace

const Clock &Clock::System()
{
    static const SystemClock clock;
    return clock;
}

}  // namespace review
