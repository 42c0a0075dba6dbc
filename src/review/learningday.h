#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// Learning days: a day of study starts at 04:00 local time, so that a late
// evening and the small hours after it are one day, and the morning after is
// the next. Days are numbered from 1970-01-01 (day 0), so that a number
// names a calendar date and differences count days.
//
// The day is taken from the wall clock (the local date, one day earlier
// before 04:00), never from 24-hour periods: a day has 23 or 25 hours where
// the clocks change, and its start is still 04:00.
class LearningDay
{
public:
    LearningDay() = delete;

    static constexpr int kDayStartHour = 4;

    // The learning day of `time` (which must be valid) in the system's local
    // time, or in `zone`.
    static int of(const QDateTime &time);
    static int of(const QDateTime &time, const QTimeZone &zone);

    // The calendar date a learning day is named by (its start falls on it).
    static QDate dateOf(int day);

    // The instant a learning day starts: 04:00 of its date, local or in `zone`.
    static QDateTime startOf(int day);
    static QDateTime startOf(int day, const QTimeZone &zone);
};
