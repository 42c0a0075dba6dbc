/*
 * Maps instants to learning-day numbers and back through Julian days. dayOfWallClock takes the
 * local or zoned wall-clock time, steps back one date before 04:00, and subtracts the epoch's
 * Julian day; dateOf and startOf invert that.
 */
#include "learningday.h"

namespace {

// 1970-01-01; a constant, so that other files' static objects may use it.
constexpr qint64 kEpochJulianDay = 2440588;

int dayOfWallClock(const QDateTime &wallClock)
{
    QDate date = wallClock.date();
    // For example, 03:59 on 1970-01-02 is day 0, and 04:00 on the same date is day 1.
    if (wallClock.time() < QTime(LearningDay::kDayStartHour, 0))
        date = date.addDays(-1);
    return int(date.toJulianDay() - kEpochJulianDay);
}

}  // namespace

int LearningDay::of(const QDateTime &time)
{
    return dayOfWallClock(time.toLocalTime());
}

int LearningDay::of(const QDateTime &time, const QTimeZone &zone)
{
    return dayOfWallClock(time.toTimeZone(zone));
}

QDate LearningDay::dateOf(int day)
{
    return QDate::fromJulianDay(kEpochJulianDay + day);
}

QDateTime LearningDay::startOf(int day)
{
    return QDateTime(dateOf(day), QTime(kDayStartHour, 0), Qt::LocalTime);
}

QDateTime LearningDay::startOf(int day, const QTimeZone &zone)
{
    return QDateTime(dateOf(day), QTime(kDayStartHour, 0), zone);
}
