/*
 * Supplies the system's UTC clock as one shared instance, made on first use.
 */
#include "clock.h"

namespace {

class SystemClock : public ReviewClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

}  // namespace

const ReviewClock &ReviewClock::system()
{
    static const SystemClock clock;
    return clock;
}
