#include "learningday.h"

namespace review {
namespace {

// 1970-01-01; a constant, so that other files' static objects may use it.
constexpr qint64 kEpochJulianDay = 2440588;

int dayOfWallClock(const QDateTime &wallClock)
{
    QDate date = wallClock.date();
    if (wallClock.time() < QTime(kDayStartHour, 0))
        date = date.addDays(-1);
    return int(date.toJulianDay() - kEpochJulianDay);
}

}  // namespace

int learningDay(const QDateTime &time)
{
    return dayOfWallClock(time.toLocalTime());
}

int learningDay(const QDateTime &time, const QTimeZone &zone)
{
    return dayOfWallClock(time.toTimeZone(zone));
}

QDate dateOfLearningDay(int day)
{
    return QDate::fromJulianDay(kEpochJulianDay + day);
}

QDateTime startOfLearningDay(int day)
{
    return QDateTime(dateOfLearningDay(day), QTime(kDayStartHour, 0), Qt::LocalTime);
}

QDateTime startOfLearningDay(int day, const QTimeZone &zone)
{
    return QDateTime(dateOfLearningDay(day), QTime(kDayStartHour, 0), zone);
}

}  // namespace review
