#pragma once

#include <QDateTime>

// Where the review code reads the time, so that tests can set it.
class ReviewClock
{
public:
    virtual ~ReviewClock() = default;
    virtual QDateTime now() const = 0;
    // The system's clock (in UTC).
    static const ReviewClock &system();
};

// A clock that shows what it was set to, and moves only when told.
class TestReviewClock : public ReviewClock
{
public:
    explicit TestReviewClock(const QDateTime &now = QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
        : m_now(now)
    {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advanceSecs(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceDays(int days) { m_now = m_now.addDays(days); }

private:
    QDateTime m_now;
};
