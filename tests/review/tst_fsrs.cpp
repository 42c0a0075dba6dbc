// The review schedule against the reference implementation's vectors, and
// learning days across midnight, 04:00 and the clock changes of
// Europe/Prague.
#include "review/fsrs.h"
#include "review/learningday.h"

#include <QTest>

#include <ctime>

namespace {

// One answer and the state the reference gives after it.
struct Step
{
    int grade;
    int day;                // days after the first answer
    const char *stability;  // to 4 decimals
    const char *difficulty;
    int interval;
    int lapses;
};

QDateTime prague(int year, int month, int day, int hour, int minute, int offsetHours)
{
    // The offset says which of two equal wall times in autumn is meant.
    const QDateTime utc(QDate(year, month, day), QTime(hour, minute), Qt::OffsetFromUTC, offsetHours * 3600);
    return utc.toTimeZone(QTimeZone("Europe/Prague"));
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestFsrs : public QObject
{
    Q_OBJECT

private slots:
    // Each row is one card's answers, all at noon UTC; every step checks S
    // and D to 4 decimals, the interval and the lapses.
    void referenceVectors_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        // clang-format off
        QTest::newRow("good, good, good, then two lapses") << QList<Step>{
            {3, 0, "2.3065", "2.1181", 3, 0},     {3, 3, "13.8269", "2.1112", 14, 0},
            {3, 17, "56.9567", "2.1043", 57, 0},  {1, 60, "3.0940", "7.3900", 3, 1},
            {1, 61, "0.6302", "9.1273", 1, 2},    {3, 62, "1.5683", "9.1134", 3, 2}};
        QTest::newRow("again twice on the first day") << QList<Step>{
            {1, 0, "0.2120", "6.4133", 1, 0},     {1, 0, "0.0686", "8.8063", 1, 1},
            {3, 1, "0.5493", "8.7927", 3, 1},     {3, 4, "2.4512", "8.7792", 3, 1}};
        QTest::newRow("good twice on the first day, lapse after long") << QList<Step>{
            {3, 0, "2.3065", "2.1181", 3, 0},     {3, 0, "2.3065", "2.1112", 3, 0},
            {3, 3, "13.8358", "2.1043", 14, 0},   {3, 20, "63.2528", "2.0975", 63, 0},
            {1, 200, "3.8262", "7.3877", 4, 1},   {3, 201, "5.8309", "7.3756", 6, 1}};
        QTest::newRow("good up to the longest intervals") << QList<Step>{
            {3, 0, "2.3065", "2.1181", 3, 0},               {3, 4, "16.1773", "2.1112", 16, 0},
            {3, 30, "83.2797", "2.1043", 83, 0},            {3, 200, "387.9183", "2.0975", 388, 0},
            {3, 1500, "1831.2556", "2.0906", 1831, 0},      {3, 9000, "7643.2573", "2.0837", 7643, 0},
            {3, 40000, "26688.6482", "2.0769", 26689, 0}};
        // Made with ts-fsrs 5.4.2 as the ones above: the grades Vokarel
        // never gives, whose arithmetic the interval rule still uses.
        QTest::newRow("ts-fsrs: hard and easy mixed") << QList<Step>{
            {3, 0, "2.3065", "2.1181", 3, 0},     {4, 0, "2.3065", "1.0000", 4, 0},
            {2, 3, "10.1071", "4.0106", 10, 0},   {4, 5, "22.8056", "1.9945", 23, 0},
            {2, 40, "75.6599", "4.6708", 76, 0},  {1, 41, "2.8830", "8.2335", 3, 1},
            {4, 43, "8.0222", "7.6285", 8, 1}};
        QTest::newRow("ts-fsrs: hard from the start") << QList<Step>{
            {2, 0, "1.2931", "5.1122", 2, 0},     {2, 1, "3.2494", "6.7405", 3, 0},
            {2, 3, "5.8061", "7.8214", 6, 0},     {1, 3, "0.8573", "9.2691", 1, 1},
            {2, 4, "1.4068", "9.5000", 2, 1}};
        QTest::newRow("ts-fsrs: easy past the longest interval") << QList<Step>{
            {4, 0, "8.2956", "1.0000", 8, 0},               {4, 8, "65.6242", "1.0000", 66, 0},
            {4, 50, "301.5796", "1.0000", 302, 0},          {4, 400, "1606.7327", "1.0000", 1607, 0},
            {4, 3000, "8162.4051", "1.0000", 8162, 0},      {4, 30000, "36500.0000", "1.0000", 36500, 0},
            {4, 70000, "36500.0000", "1.0000", 36502, 0}};
        QTest::newRow("ts-fsrs: again every day") << QList<Step>{
            {1, 0, "0.2120", "6.4133", 1, 0},     {1, 1, "0.1009", "8.8063", 1, 1},
            {1, 2, "0.0550", "9.5929", 1, 2},     {1, 3, "0.0334", "9.8514", 1, 3},
            {1, 4, "0.0219", "9.9364", 1, 4},     {1, 5, "0.0154", "9.9643", 1, 5},
            {1, 6, "0.0113", "9.9735", 1, 6},     {1, 7, "0.0087", "9.9765", 1, 7},
            {3, 8, "0.0737", "9.9618", 3, 7}};
        QTest::newRow("ts-fsrs: forgotten after a year") << QList<Step>{
            {3, 0, "2.3065", "2.1181", 3, 0},     {1, 400, "1.2903", "7.3945", 1, 1},
            {3, 401, "3.2820", "7.3823", 3, 1},   {3, 405, "9.3071", "7.3702", 9, 1}};
        // clang-format on
    }
    void referenceVectors()
    {
        QFETCH(QList<Step>, steps);
        // Far from day 0, so that nothing depends on where days start.
        const int first = 20000;
        std::optional<Fsrs::CardState> state;
        int reps = 0;
        for (const Step &step : steps) {
            const QByteArray where = QByteArray::number(step.grade) + '@' + QByteArray::number(step.day);
            state = Fsrs::answer(state, ReviewGrade(step.grade), first + step.day);
            ++reps;
            QVERIFY2(QByteArray::number(state->stability, 'f', 4) == step.stability,
                     where + " S=" + QByteArray::number(state->stability, 'f', 4));
            QVERIFY2(QByteArray::number(state->difficulty, 'f', 4) == step.difficulty,
                     where + " D=" + QByteArray::number(state->difficulty, 'f', 4));
            QVERIFY2(state->interval() == step.interval, where + " ivl=" + QByteArray::number(state->interval()));
            QVERIFY2(state->lapses == step.lapses, where + " lapses=" + QByteArray::number(state->lapses));
            QCOMPARE(state->lastDay, first + step.day);
            QCOMPARE(state->reps, reps);
        }
    }

    // Recall is certain on the day of the answer and 90 % when as many
    // days have passed as the stability says.
    void retrievability()
    {
        const Fsrs::CardState good = Fsrs::answer(std::nullopt, ReviewGrade::Good, 100);
        QCOMPARE(Fsrs::retrievability(good, 100), 1.0);
        Fsrs::CardState round = good;
        round.stability = 10;
        QCOMPARE(Fsrs::retrievability(round, 110), 0.9);
        QVERIFY(Fsrs::retrievability(round, 120) < Fsrs::retrievability(round, 111));
        // A day before the last answer (a clock set back) counts as its day.
        QCOMPARE(Fsrs::retrievability(round, 90), 1.0);
    }

    // An answer dated before the card's last one does not move the card
    // back in time.
    void answerBeforeTheLastOne()
    {
        const Fsrs::CardState first = Fsrs::answer(std::nullopt, ReviewGrade::Good, 100);
        const Fsrs::CardState sameDay = Fsrs::answer(first, ReviewGrade::Good, 100);
        QCOMPARE(Fsrs::answer(first, ReviewGrade::Good, 97), sameDay);
    }

    // Pairs of instants in Europe/Prague and how many learning days apart
    // they are; the first one's learning day is named by `date`.
    void learningDays_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("apart");
        QTest::addColumn<QDate>("date");
        // clang-format off
        QTest::newRow("03:59 and 04:01")
            << prague(2024, 5, 10, 3, 59, 2) << prague(2024, 5, 10, 4, 1, 2) << 1 << QDate(2024, 5, 9);
        QTest::newRow("03:59:59.999 and 04:00")
            << prague(2024, 5, 10, 3, 59, 2).addMSecs(59999) << prague(2024, 5, 10, 4, 0, 2) << 1
            << QDate(2024, 5, 9);
        QTest::newRow("23:00, then 09:00 the next day")
            << prague(2024, 5, 10, 23, 0, 2) << prague(2024, 5, 11, 9, 0, 2) << 1 << QDate(2024, 5, 10);
        QTest::newRow("before and after midnight, before 04:00")
            << prague(2024, 5, 10, 23, 30, 2) << prague(2024, 5, 11, 0, 30, 2) << 0 << QDate(2024, 5, 10);
        QTest::newRow("04:00 and 03:59 the next day")
            << prague(2024, 5, 10, 4, 0, 2) << prague(2024, 5, 11, 3, 59, 2) << 0 << QDate(2024, 5, 10);
        QTest::newRow("new year")
            << prague(2024, 12, 31, 22, 0, 1) << prague(2025, 1, 1, 3, 0, 1) << 0 << QDate(2024, 12, 31);
        // 31 March 2024: 02:00 CET became 03:00 CEST.
        QTest::newRow("spring: 01:59 CET and 03:01 CEST")
            << prague(2024, 3, 31, 1, 59, 1) << prague(2024, 3, 31, 3, 1, 2) << 0 << QDate(2024, 3, 30);
        QTest::newRow("spring: 03:30 and 04:30 CEST")
            << prague(2024, 3, 31, 3, 30, 2) << prague(2024, 3, 31, 4, 30, 2) << 1 << QDate(2024, 3, 30);
        QTest::newRow("spring: 04:00 on both sides, 23 hours apart")
            << prague(2024, 3, 30, 4, 0, 1) << prague(2024, 3, 31, 4, 0, 2) << 1 << QDate(2024, 3, 30);
        QTest::newRow("spring: 04:30 and 03:45 the next morning, 22 hours apart")
            << prague(2024, 3, 30, 4, 30, 1) << prague(2024, 3, 31, 3, 45, 2) << 0 << QDate(2024, 3, 30);
        // 27 October 2024: 03:00 CEST became 02:00 CET.
        QTest::newRow("autumn: 02:30 CEST and 02:30 CET, an hour apart")
            << prague(2024, 10, 27, 2, 30, 2) << prague(2024, 10, 27, 2, 30, 1) << 0 << QDate(2024, 10, 26);
        QTest::newRow("autumn: 03:59 and 04:00 CET")
            << prague(2024, 10, 27, 3, 59, 1) << prague(2024, 10, 27, 4, 0, 1) << 1 << QDate(2024, 10, 26);
        QTest::newRow("autumn: 04:00 on both sides, 25 hours apart")
            << prague(2024, 10, 26, 4, 0, 2) << prague(2024, 10, 27, 4, 0, 1) << 1 << QDate(2024, 10, 26);
        QTest::newRow("autumn: 03:30 CEST and 04:10 CET, 24 hours 40 minutes apart")
            << prague(2024, 10, 26, 3, 30, 2) << prague(2024, 10, 27, 4, 10, 1) << 2 << QDate(2024, 10, 25);
        // clang-format on
    }
    void learningDays()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, apart);
        QFETCH(QDate, date);
        const QTimeZone zone("Europe/Prague");
        QVERIFY(zone.isValid());
        // The zone given, and the local time (TZ is Europe/Prague here).
        QCOMPARE(LearningDay::of(b, zone) - LearningDay::of(a, zone), apart);
        QCOMPARE(LearningDay::of(a), LearningDay::of(a, zone));
        QCOMPARE(LearningDay::of(b), LearningDay::of(b, zone));
        // The way back: the day's date, and its start at 04:00 on it, the
        // last instant before `a` where a day begins.
        const int day = LearningDay::of(a, zone);
        QCOMPARE(LearningDay::dateOf(day), date);
        const QDateTime start = LearningDay::startOf(day, zone);
        QCOMPARE(start.toTimeZone(zone).time(), QTime(4, 0));
        QCOMPARE(start.toTimeZone(zone).date(), date);
        QVERIFY(start <= a);
        QVERIFY(a < LearningDay::startOf(day + 1, zone));
        QCOMPARE(LearningDay::startOf(day), start);
    }

    // Day numbers count from the learning day of 1970-01-01.
    void dayNumbers()
    {
        const QTimeZone utc = QTimeZone::utc();
        QCOMPARE(LearningDay::of(QDateTime(QDate(1970, 1, 1), QTime(4, 0), Qt::UTC), utc), 0);
        QCOMPARE(LearningDay::of(QDateTime(QDate(1970, 1, 1), QTime(3, 59), Qt::UTC), utc), -1);
        QCOMPARE(LearningDay::of(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC), utc), 19723);
        QCOMPARE(LearningDay::dateOf(19723), QDate(2024, 1, 1));
    }
};

int main(int argc, char *argv[])
{
    // Local time is Prague's, clock changes and all.
    qputenv("TZ", "Europe/Prague");
    tzset();
    TestFsrs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fsrs.moc"
