// The history of answers: what it records and reads back, a headword
// renamed, the copy at Save As, two processes answering on one file, a
// process killed while answering, and every kind of damaged history.
#include "fulldisk.h"
#include "review/history.h"
#include "review/learningday.h"
#include "testutil.h"

#include <QDataStream>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <ctime>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString g_self;  // this program, for the child processes

// Noon UTC of `day` days after 2024-01-01, plus `minutes`.
QDateTime at(int day, int minutes = 0)
{
    return QDateTime(QDate(2024, 1, 1).addDays(day), QTime(12, 0), Qt::UTC).addSecs(minutes * 60);
}

int kDay0 = 0;  // the learning day of at(0), once local time is set

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The history of `dictionary` as another process would see it.
std::vector<History::LoggedAnswer> answersOf(const QString &dictionary)
{
    History h;
    h.open(dictionary);
    return h.answers();
}

std::optional<History::Card> cardOf(History &h, const QString &headword, ReviewDirection direction)
{
    for (const History::Card &c : h.cards()) {
        if (c.headword == headword && c.direction == direction)
            return c;
    }
    return std::nullopt;
}

// A history of a few answers at `dictionary`, closed again.
bool makeHistory(const QString &dictionary)
{
    History h;
    h.open(dictionary);
    return h.record(QStringLiteral("pes"), ReviewDirection::Tam, ReviewGrade::Good, at(0))
           && h.record(QStringLiteral("kočka"), ReviewDirection::Zpet, ReviewGrade::Again, at(1))
           && h.record(QStringLiteral("pes"), ReviewDirection::Tam, ReviewGrade::Good, at(3));
}

bool setUserVersion(const QString &path, int version)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(version)).constData(),
                              nullptr, nullptr, nullptr)
                     == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

bool makeForeignDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('ahoj')", nullptr, nullptr,
                              nullptr)
                     == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Gives up every capability, so that file permissions hold even for root.
bool dropCapabilities()
{
    for (int cap = 0; cap < 64; ++cap)
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// What opening a history and answering on it came to.
struct Attempt
{
    int opened = -1;  // History::Status
    QString openMessage;
    int cards = -1;  // read after opening
    bool recorded = false;
    int status = -1;  // after the answer
    QString message;
    bool childFailed = false;
};

// Opens the history of `dictionary` and answers once, in a child process
// without capabilities. `stopGrowth` makes the disk full there, before the
// history is opened or, with `whileAnswering`, just after.
Attempt attemptInChild(const QString &dictionary, const std::function<void()> &stopGrowth, bool whileAnswering)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        dropCapabilities();
        if (stopGrowth && !whileAnswering)
            stopGrowth();
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        {
            History h;
            s << int(h.open(dictionary)) << h.message() << int(h.cards().size());
            if (stopGrowth && whileAnswering)
                stopGrowth();
            s << bool(h.record(QStringLiteral("pes"), ReviewDirection::Tam, ReviewGrade::Good, at(10)));
            s << int(h.status()) << h.message();
        }
        const ssize_t wrote = ::write(out[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(wrote == bytes.size() ? 0 : 3);
    }
    ::close(out[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Attempt a;
    QDataStream s(bytes);
    s >> a.opened >> a.openMessage >> a.cards >> a.recorded >> a.status >> a.message;
    a.childFailed = !WIFEXITED(status) || WEXITSTATUS(status) != 0 || s.status() != QDataStream::Ok;
    return a;
}

// The children: answers on `dictionary`, one line on stdout after each
// answer is recorded.
int childRecord(const QString &dictionary, int count)
{
    History h;
    h.open(dictionary);
    for (int i = 0; i < count; ++i) {
        const QString headword = QStringLiteral("slovo%1").arg(i % 10);
        if (!h.record(headword, ReviewDirection(i % 2), i % 3 ? ReviewGrade::Good : ReviewGrade::Again,
                      QDateTime::currentDateTimeUtc())) {
            std::printf("fail %s\n", qPrintable(h.message()));
            return 1;
        }
        std::printf("ok %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}

int childRecordForever(const QString &dictionary)
{
    History h;
    h.open(dictionary);
    for (int i = 0;; ++i) {
        const QString headword = QStringLiteral("k%1").arg(i);
        if (!h.record(headword, ReviewDirection::Tam, ReviewGrade::Good, QDateTime::currentDateTimeUtc())) {
            std::printf("fail %s\n", qPrintable(h.message()));
            return 1;
        }
        std::printf("done %s\n", qPrintable(headword));
        std::fflush(stdout);
    }
}

// Lines that a child printed, read until `enough` of them start with
// `prefix` (all of them when `enough` is 0).
QStringList linesOf(QProcess &p, const QString &prefix, int enough)
{
    QStringList lines;
    QByteArray pending;
    while (true) {
        if (!p.waitForReadyRead(30000) && p.state() != QProcess::Running)
            break;
        pending += p.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
        }
        if (enough && lines.filter(QRegularExpression(QLatin1Char('^') + prefix)).size() >= enough)
            break;
    }
    return lines;
}

}  // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<WorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void historyPath_data()
    {
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QString>("history");
        QTest::newRow("bare name") << "slovnik.dct"
                                   << "slovnik.pokrok";
        QTest::newRow("in a folder") << "x/slovnik.dct"
                                     << "x/slovnik.pokrok";
        QTest::newRow("absolute") << "/home/eva/slovník.dct"
                                  << "/home/eva/slovník.pokrok";
        QTest::newRow("upper case") << "SLOVNIK.DCT"
                                    << "SLOVNIK.pokrok";
        QTest::newRow("no extension") << "slovnik"
                                      << "slovnik.pokrok";
        QTest::newRow("another extension") << "slovnik.txt"
                                           << "slovnik.txt.pokrok";
        QTest::newRow("dct only in the folder") << "a.dct/slovnik"
                                                << "a.dct/slovnik.pokrok";
        QTest::newRow("dct twice") << "a.dct.dct"
                                   << "a.dct.pokrok";
    }
    void historyPath()
    {
        QFETCH(QString, dictionary);
        QFETCH(QString, history);
        QCOMPARE(HistoryFile::pathFor(dictionary), history);
    }

    // What is recorded comes back, in another History as in another
    // process: the states that FSRS gives, the log with each answer's past,
    // and the counts the windows show.
    void recordAndReadBack()
    {
        History h;
        QCOMPARE(h.open("slovnik.dct"), History::Status::Ok);
        QVERIFY(h.cards().empty());
        QVERIFY(!QFile::exists("slovnik.pokrok"));

        const QString horse = QStringLiteral("žluťoučký kůň");
        struct Given
        {
            QString headword;
            ReviewDirection direction;
            ReviewGrade grade;
            QDateTime time;
        };
        const std::vector<Given> given{
            {"pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)},
            {horse, ReviewDirection::Zpet, ReviewGrade::Again, at(0, 5)},
            {"pes", ReviewDirection::Zpet, ReviewGrade::Good, at(0, 10)},
            {"pes", ReviewDirection::Tam, ReviewGrade::Good, at(3)},
            {horse, ReviewDirection::Zpet, ReviewGrade::Good, at(1)},
            {"Pes", ReviewDirection::Tam, ReviewGrade::Again, at(3, 1)},
            {"pes", ReviewDirection::Tam, ReviewGrade::Again, at(17)},
        };
        std::map<std::pair<QString, int>, Fsrs::CardState> expected;
        for (const Given &g : given) {
            const auto key = std::make_pair(g.headword, int(g.direction));
            const auto before = expected.count(key) ? std::optional<Fsrs::CardState>(expected[key]) : std::nullopt;
            expected[key] = Fsrs::answer(before, g.grade, LearningDay::of(g.time));
            const std::optional<Fsrs::CardState> after = h.record(g.headword, g.direction, g.grade, g.time);
            QVERIFY2(after, qPrintable(h.message()));
            QCOMPARE(*after, expected[key]);
        }
        QVERIFY(QFile::exists("slovnik.pokrok"));

        History other;
        QCOMPARE(other.open("slovnik.dct"), History::Status::Ok);
        QCOMPARE(other.cards().size(), expected.size());
        for (const auto &[key, state] : expected) {
            const std::optional<History::Card> card = cardOf(other, key.first, ReviewDirection(key.second));
            QVERIFY(card);
            QCOMPARE(card->state, state);
        }
        const std::optional<History::Card> pes = cardOf(other, "pes", ReviewDirection::Tam);
        QCOMPARE(pes->firstDay, kDay0);
        QCOMPARE(pes->lastTimeMs, at(17).toMSecsSinceEpoch());
        QCOMPARE(pes->state.lapses, 1);

        const std::vector<History::LoggedAnswer> log = other.answers();
        QCOMPARE(log.size(), given.size());
        QStringList order;
        for (const History::LoggedAnswer &a : log)
            order << QStringLiteral("%1/%2@%3").arg(a.headword, History::directionName(a.direction)).arg(a.day - kDay0);
        QCOMPARE(order, QStringList({"pes/tam@0", "žluťoučký kůň/zpět@0", "pes/zpět@0", "žluťoučký kůň/zpět@1",
                                     "pes/tam@3", "Pes/tam@3", "pes/tam@17"}));
        // pes/tam: new, then 3 days after the first answer (due on day 3),
        // then 14 days later, 3 days after it was due.
        QCOMPARE(log[0].elapsedDays, std::nullopt);
        QCOMPARE(log[0].dueDayBefore, std::nullopt);
        QCOMPARE(log[4].elapsedDays, 3);
        QCOMPARE(log[4].dueDayBefore, kDay0 + 3);
        QCOMPARE(log[6].elapsedDays, 14);
        QCOMPARE(log[6].dueDayBefore, kDay0 + 17);
        QCOMPARE(log[6].grade, ReviewGrade::Again);
        QCOMPARE(log[6].timeMs, at(17).toMSecsSinceEpoch());

        QCOMPARE(other.newCardsOn(kDay0), 3);
        QCOMPARE(other.newCardsOn(kDay0 + 3), 1);
        QCOMPARE(other.answersOn(kDay0), 3);
        QCOMPARE(other.answersOn(kDay0 + 3), 2);
        QCOMPARE(other.answersOn(kDay0 + 2), 0);
        const std::vector<History::DayStats> days = other.days(kDay0, kDay0 + 16);
        QCOMPARE(days.size(), size_t(3));
        QCOMPARE(days[0].day, kDay0);
        QCOMPARE(days[0].right, 2);
        QCOMPARE(days[0].wrong, 1);
        QCOMPARE(days[0].newCards, 3);
        QCOMPARE(days[0].dueAnswers, 0);
        // The horse was due on day 1 after its Again: a due answer, right.
        QCOMPARE(days[1].day, kDay0 + 1);
        QCOMPARE(days[1].dueAnswers, 1);
        QCOMPARE(days[1].dueRight, 1);
        QCOMPARE(days[2].day, kDay0 + 3);
        QCOMPARE(days[2].right, 1);
        QCOMPARE(days[2].wrong, 1);
        QCOMPARE(days[2].dueAnswers, 1);

        for (const int day : {0, 1, 3, 4, 18, 30}) {
            History::DirectionCounts due;
            for (const auto &[key, state] : expected) {
                if (state.dueDay <= kDay0 + day)
                    ++(key.second == int(ReviewDirection::Tam) ? due.tam : due.zpet);
            }
            QCOMPARE(other.countDue(kDay0 + day).tam, due.tam);
            QCOMPARE(other.countDue(kDay0 + day).zpet, due.zpet);
        }
        QCOMPARE(other.countDue(kDay0 - 1).total(), 0);
        QCOMPARE(other.countDue(kDay0 + 100).total(), 4);

        QStringList cards;
        other.forEachCard(
            [&cards](const History::Card &c) { cards << c.headword + '/' + History::directionName(c.direction); });
        QCOMPARE(cards, QStringList({"Pes/tam", "pes/tam", "pes/zpět", "žluťoučký kůň/zpět"}));
    }

    // A batch of answers is one transaction: one that cannot be recorded
    // (a time that is no time) keeps the others out too.
    void recordAllOrNothing()
    {
        History h;
        h.open("slovnik.dct");
        QVERIFY(!h.recordAll({{"pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)},
                              {"kočka", ReviewDirection::Tam, ReviewGrade::Good, QDateTime()}}));
        QVERIFY(h.recording());
        QVERIFY(!QFile::exists("slovnik.pokrok"));
        QVERIFY(h.recordAll({{"pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)},
                             {"pes", ReviewDirection::Tam, ReviewGrade::Good, at(3)},
                             {"kočka", ReviewDirection::Zpet, ReviewGrade::Again, at(3)}}));
        QCOMPARE(answersOf("slovnik.dct").size(), size_t(3));
        QCOMPARE(cardOf(h, "pes", ReviewDirection::Tam)->state.reps, 2);
    }

    // A file of no bytes (as a process killed while creating it leaves
    // one) is an empty history, made one at the first answer.
    void emptyFileBecomesHistory()
    {
        QVERIFY(writeFile("slovnik.pokrok", QByteArray()));
        History h;
        QCOMPARE(h.open("slovnik.dct"), History::Status::Ok);
        QVERIFY(h.cards().empty());
        QCOMPARE(QFileInfo("slovnik.pokrok").size(), 0);
        QVERIFY2(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)), qPrintable(h.message()));
        QCOMPARE(answersOf("slovnik.dct").size(), size_t(1));
    }

    // The due cards, least likely recalled first; a card not yet due is
    // not among them.
    void dueQueue()
    {
        History h;
        QVERIFY(h.record("a", ReviewDirection::Tam, ReviewGrade::Good, at(0)));   // due on day 3
        QVERIFY(h.record("b", ReviewDirection::Tam, ReviewGrade::Again, at(0)));  // due on day 1
        QVERIFY(h.record("c", ReviewDirection::Zpet, ReviewGrade::Good, at(2)));  // due on day 5
        QVERIFY(h.record("d", ReviewDirection::Tam, ReviewGrade::Good, at(1)));   // due on day 4
        QVERIFY(h.record("d", ReviewDirection::Zpet, ReviewGrade::Good, at(1)));
        const std::vector<History::DueCard> queue = h.dueQueue(kDay0 + 4);
        QStringList order;
        for (const History::DueCard &c : queue)
            order << c.headword + '/' + History::directionName(c.direction);
        QCOMPARE(order, QStringList({"b/tam", "a/tam", "d/tam", "d/zpět"}));
        for (size_t i = 1; i < queue.size(); ++i)
            QVERIFY(queue[i - 1].retrievability <= queue[i].retrievability);
        QCOMPARE(queue[0].dueDay, kDay0 + 1);
        QVERIFY(h.dueQueue(kDay0).empty());
    }

    // Another process's answers count: the card's state is read from the
    // file at each answer, and what a History keeps in memory is renewed.
    void anotherWriterMeanwhile()
    {
        History first;
        History second;
        first.open("slovnik.dct");
        second.open("slovnik.dct");
        QVERIFY(first.cards().empty());
        // The file that the other made is found.
        QVERIFY(second.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
        QCOMPARE(first.cards().size(), size_t(1));
        QCOMPARE(first.answersOn(kDay0), 1);
        QVERIFY(first.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
        QCOMPARE(second.cards().size(), size_t(1));
        QCOMPARE(second.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(3))->reps, 3);
        QVERIFY(second.record("kocka", ReviewDirection::Tam, ReviewGrade::Good, at(3)));
        // first has never seen the second answer, yet builds on it.
        const std::optional<Fsrs::CardState> fourth =
            first.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(17));
        std::optional<Fsrs::CardState> expected;
        for (const int day : {0, 0, 3, 17})
            expected = Fsrs::answer(expected, ReviewGrade::Good, kDay0 + day);
        QCOMPARE(*fourth, *expected);
        QCOMPARE(first.cards().size(), size_t(2));
        QCOMPARE(cardOf(second, "pes", ReviewDirection::Tam)->state.reps, 4);
    }

    // A rename carries both directions and the answers along; into a
    // headword with a history of its own, the answers of both make the
    // state as if they had been given to one card.
    void renameHeadword()
    {
        History h;
        h.open("slovnik.dct");
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
        QVERIFY(h.record("pes", ReviewDirection::Zpet, ReviewGrade::Again, at(0)));
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(3)));
        QVERIFY(h.record("kočka", ReviewDirection::Tam, ReviewGrade::Good, at(1)));
        const Fsrs::CardState pesTam = cardOf(h, "pes", ReviewDirection::Tam)->state;
        const Fsrs::CardState pesZpet = cardOf(h, "pes", ReviewDirection::Zpet)->state;

        QVERIFY(h.renameHeadword("pes", "psík"));
        QVERIFY(!cardOf(h, "pes", ReviewDirection::Tam));
        QVERIFY(!cardOf(h, "pes", ReviewDirection::Zpet));
        QCOMPARE(cardOf(h, "psík", ReviewDirection::Tam)->state, pesTam);
        QCOMPARE(cardOf(h, "psík", ReviewDirection::Zpet)->state, pesZpet);
        int moved = 0;
        for (const History::LoggedAnswer &a : answersOf("slovnik.dct")) {
            QVERIFY(a.headword != "pes");
            moved += a.headword == "psík";
        }
        QCOMPARE(moved, 3);

        // kočka answered on days 1 and 2, psík/tam on days 0 and 3: merged,
        // answers on days 0, 1, 2 and 3.
        QVERIFY(h.record("kočka", ReviewDirection::Tam, ReviewGrade::Again, at(2)));
        QVERIFY(h.renameHeadword("psík", "kočka"));
        std::optional<Fsrs::CardState> merged;
        for (int day : {0, 1, 2, 3})
            merged = Fsrs::answer(merged, day == 2 ? ReviewGrade::Again : ReviewGrade::Good, kDay0 + day);
        const std::optional<History::Card> tam = cardOf(h, "kočka", ReviewDirection::Tam);
        QCOMPARE(tam->state, *merged);
        QCOMPARE(tam->firstDay, kDay0);
        QCOMPARE(tam->lastTimeMs, at(3).toMSecsSinceEpoch());
        QCOMPARE(cardOf(h, "kočka", ReviewDirection::Zpet)->state, pesZpet);
        QVERIFY(!cardOf(h, "psík", ReviewDirection::Tam));
        // The log tells the merged card's past.
        std::vector<History::LoggedAnswer> log;
        for (const History::LoggedAnswer &a : answersOf("slovnik.dct")) {
            if (a.direction == ReviewDirection::Tam)
                log.push_back(a);
        }
        QCOMPARE(log.size(), size_t(4));
        QCOMPARE(log[0].dueDayBefore, std::nullopt);
        QCOMPARE(log[1].elapsedDays, 1);
        QCOMPARE(log[1].dueDayBefore, kDay0 + 3);
        History again;
        again.open("slovnik.dct");
        QCOMPARE(again.newCardsOn(kDay0 + 1), 0);
        QCOMPARE(again.newCardsOn(kDay0), 2);
    }

    // An untitled dictionary's history is in memory until its first save,
    // then in the file beside it; nothing is created while nothing was
    // answered.
    void untitledSavedAs()
    {
        History empty;
        QVERIFY(empty.saveAs("prazdny.dct"));
        QCOMPARE(filesIn("."), QStringList());
        QCOMPARE(empty.path(), "prazdny.pokrok");

        History h;
        QVERIFY(h.path().isEmpty());
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(3)));
        QCOMPARE(filesIn("."), QStringList());
        QVERIFY2(h.saveAs("novy.dct"), qPrintable(h.message()));
        QCOMPARE(h.path(), "novy.pokrok");
        QCOMPARE(answersOf("novy.dct").size(), size_t(2));
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(17)));
        QCOMPARE(answersOf("novy.dct").size(), size_t(3));
        History reopened;
        reopened.open("novy.dct");
        QCOMPARE(cardOf(reopened, "pes", ReviewDirection::Tam)->state.reps, 3);
    }

    // Save As of a named dictionary: the history goes with it and is
    // recorded there; the old file keeps what it had.
    void namedSavedAs()
    {
        QVERIFY(makeHistory("stary.dct"));
        History h;
        h.open("stary.dct");
        QVERIFY2(h.saveAs("novy.dct"), qPrintable(h.message()));
        QVERIFY(h.record("nový", ReviewDirection::Tam, ReviewGrade::Good, at(5)));
        QCOMPARE(answersOf("stary.dct").size(), size_t(3));
        QCOMPARE(answersOf("novy.dct").size(), size_t(4));

        // Over an older history of that name: replaced, as the dictionary.
        QVERIFY(h.saveAs("stary.dct"));
        QCOMPARE(answersOf("stary.dct").size(), size_t(4));
    }

    // Where a file that is not a history of ours is in the way, Save As
    // leaves it alone and says so; the history keeps what it had.
    void savedAsOverSomethingElse()
    {
        const QByteArray text = "pes\tdog\n";
        QVERIFY(writeFile("novy.pokrok", text));
        History h;
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
        QVERIFY(!h.saveAs("novy.dct"));
        QCOMPARE(h.status(), History::Status::WriteFailed);
        QCOMPARE(h.message(), QStringLiteral("Historii odpovědí nelze uložit do „novy.pokrok“: soubor je poškozený. "
                                             "Odpovědi se neukládají."));
        QCOMPARE(readFile("novy.pokrok"), text);
        QCOMPARE(filesIn("."), QStringList{"novy.pokrok"});
        QVERIFY(!h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(3)));
        QCOMPARE(h.cards().size(), size_t(1));
        // The way clear, the copy can be made after all.
        QVERIFY(QFile::remove("novy.pokrok"));
        QVERIFY(h.saveAs("novy.dct"));
        QVERIFY(h.recording());
        QCOMPARE(answersOf("novy.dct").size(), size_t(1));
    }

    // A copy made while another process answers is one consistent moment:
    // every answer in it has its card's state, and none is half there.
    void copyWhileAnotherProcessAnswers()
    {
        QVERIFY(makeHistory("slovnik.dct"));
        QProcess child;
        child.start(g_self, {"--record", "slovnik.dct", "400"});
        QVERIFY(child.waitForStarted());
        History h;
        h.open("slovnik.dct");
        int copies = 0;
        size_t previous = 0;
        bool finished = false;
        while (!finished || copies < 3) {
            finished = finished || child.waitForFinished(0);
            const QString name = QStringLiteral("kopie%1").arg(copies++);
            QVERIFY2(h.copyTo(name + ".pokrok"), qPrintable(h.message()));
            History copy;
            QCOMPARE(copy.open(name + ".dct"), History::Status::Ok);
            const std::vector<History::LoggedAnswer> log = copy.answers();
            int reps = 0;
            for (const History::Card &c : copy.cards())
                reps += c.state.reps;
            QCOMPARE(size_t(reps), log.size());
            QVERIFY(log.size() >= previous);
            previous = log.size();
            QFile::remove(name + ".pokrok");
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // Two processes answering on one history at the same time: all of both
    // are there, no answer failed, and none was computed from a state that
    // the other had already changed.
    void twoProcessesAnswerAtOnce()
    {
        QProcess a;
        QProcess b;
        a.start(g_self, {"--record", "slovnik.dct", "200"});
        b.start(g_self, {"--record", "slovnik.dct", "200"});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        const QByteArray outA = a.readAllStandardOutput();
        const QByteArray outB = b.readAllStandardOutput();
        QVERIFY2(a.exitCode() == 0, outA.right(300).constData());
        QVERIFY2(b.exitCode() == 0, outB.right(300).constData());
        QCOMPARE(outA.count("ok "), 200);
        QCOMPARE(outB.count("ok "), 200);
        History h;
        QCOMPARE(h.open("slovnik.dct"), History::Status::Ok);
        const std::vector<History::LoggedAnswer> log = h.answers();
        QCOMPARE(log.size(), size_t(400));
        std::map<std::pair<QString, int>, int> answers;
        for (const History::LoggedAnswer &answer : log)
            ++answers[{answer.headword, int(answer.direction)}];
        QCOMPARE(h.cards().size(), answers.size());
        for (const History::Card &c : h.cards())
            QCOMPARE(c.state.reps, (answers[{c.headword, int(c.direction)}]));
    }

    // A process killed in the middle of answering: every answer it said
    // was recorded is in the file, which is whole and takes more answers.
    void killedWhileAnswering()
    {
        QProcess child;
        child.start(g_self, {"--record-forever", "slovnik.dct"});
        QVERIFY(child.waitForStarted());
        QStringList lines = linesOf(child, "done ", 50);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        lines += linesOf(child, QString(), 0);
        QStringList reported;
        for (const QString &line : lines) {
            QVERIFY2(line.startsWith("done "), qPrintable(line));
            reported << line.mid(5);
        }
        QVERIFY(reported.size() >= 50);

        History h;
        QCOMPARE(h.open("slovnik.dct"), History::Status::Ok);
        QSet<QString> stored;
        for (const History::LoggedAnswer &a : h.answers())
            stored.insert(a.headword);
        for (const QString &headword : reported)
            QVERIFY2(stored.contains(headword), qPrintable(headword));
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(0)));
    }

    // Opened on a background thread, used on the one that asked for it.
    void openedOnAnotherThread()
    {
        QVERIFY(makeHistory("slovnik.dct"));
        History h;
        std::unique_ptr<QThread> thread(QThread::create([&h] {
            h.open("slovnik.dct");
            h.cards();
        }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QCOMPARE(h.status(), History::Status::Ok);
        QVERIFY(h.record("pes", ReviewDirection::Tam, ReviewGrade::Good, at(20)));
        QCOMPARE(cardOf(h, "pes", ReviewDirection::Tam)->state.reps, 3);
    }

    // A history that is damaged or cannot be written stops nothing: one
    // Czech message names the file and what is wrong, the answer is not
    // recorded, and the file stays byte for byte (no other file appears
    // beside it). Each row opens and answers in a child process without
    // privileges, so that file permissions hold even for root.
    void damaged_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("opened");  // the status after opening
        QTest::addColumn<int>("status");  // after the answer
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cards");  // still readable
        // SQLite's own companion files may appear: a full disk still had
        // room for their names, not for their contents.
        QTest::addColumn<bool>("companions");
        const QString damaged = QStringLiteral("soubor je poškozený");
        auto reading = [](const QString &cause) {
            return QStringLiteral("Historii odpovědí „slovnik.pokrok“ nelze číst: %1. Odpovědi se neukládají.")
                .arg(cause);
        };
        auto writing = [](const QString &path, const QString &cause) {
            return QStringLiteral("Do historie odpovědí „%1“ nelze zapisovat: %2. Odpovědi se neukládají.")
                .arg(path, cause);
        };
        const int kOk = int(History::Status::Ok);
        const int kDamaged = int(History::Status::Damaged);
        const int kUnreadable = int(History::Status::Unreadable);
        const int kReadOnly = int(History::Status::ReadOnly);
        const int kWriteFailed = int(History::Status::WriteFailed);
        const QString full = QStringLiteral("nedostatek místa na disku");
        const QString tooLarge = QStringLiteral("soubor je příliš velký");
        // clang-format off
        QTest::newRow("random bytes") << "random" << kDamaged << kDamaged << reading(damaged) << 0 << false;
        QTest::newRow("truncated") << "truncated" << kDamaged << kDamaged << reading(damaged) << 0 << false;
        QTest::newRow("only half its header") << "half header" << kDamaged << kDamaged << reading(damaged) << 0 << false;
        QTest::newRow("a text file") << "text" << kDamaged << kDamaged << reading(damaged) << 0 << false;
        QTest::newRow("another program's database")
            << "foreign" << kDamaged << kDamaged << reading("soubor není historie odpovědí") << 0 << false;
        QTest::newRow("newer schema") << "newer" << int(History::Status::Newer) << int(History::Status::Newer)
            << reading("uložila ji novější verze programu") << 0 << false;
        QTest::newRow("a folder in its place")
            << "folder" << kUnreadable << kUnreadable << reading("je to složka, ne soubor") << 0 << false;
        QTest::newRow("no permission to read")
            << "unreadable" << kUnreadable << kUnreadable << reading("chybí oprávnění") << 0 << false;
        QTest::newRow("read-only file")
            << "read-only file" << kReadOnly << kReadOnly << writing("slovnik.pokrok", "chybí oprávnění") << 2 << false;
        QTest::newRow("no history yet, read-only folder")
            << "none in read-only folder" << kOk << kWriteFailed
            << "Historii odpovědí „ro/slovnik.pokrok“ nelze vytvořit: chybí oprávnění. Odpovědi se neukládají."
            << 0 << false;
        QTest::newRow("read-only folder")
            << "read-only folder" << kReadOnly << kReadOnly << writing("ro/slovnik.pokrok", "chybí oprávnění") << 2 << false;
        QTest::newRow("full disk") << "full disk" << kReadOnly << kReadOnly << writing("disk/slovnik.pokrok", full) << 2 << true;
        QTest::newRow("disk full while answering")
            << "full disk while answering" << kOk << kWriteFailed << writing("disk/slovnik.pokrok", full) << 2 << false;
        QTest::newRow("file size limit")
            << "size limit" << kReadOnly << kReadOnly << writing("slovnik.pokrok", tooLarge) << 2 << true;
        QTest::newRow("file size limit while answering")
            << "size limit while answering" << kOk << kWriteFailed << writing("slovnik.pokrok", tooLarge) << 2 << false;
        // clang-format on
    }
    void damaged()
    {
        QFETCH(QString, setup);
        QFETCH(int, opened);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, cards);
        QFETCH(bool, companions);

        QString folder = QStringLiteral(".");
        std::unique_ptr<FullDisk> disk;
        if (setup.endsWith("read-only folder"))
            folder = "ro";
        if (setup.startsWith("full disk")) {
            folder = "disk";
            QVERIFY(QDir().mkdir(folder));
            disk = std::make_unique<FullDisk>(folder, FullDisk::Tmpfs);
            if (!disk->unavailable().isEmpty())
                QSKIP(qPrintable(disk->unavailable()));
        }
        QVERIFY(QDir().mkpath(folder));
        const QString prefix = folder == "." ? QString() : folder + '/';
        const QString dictionary = prefix + "slovnik.dct";
        const QString path = prefix + "slovnik.pokrok";
        if (setup == "random") {
            QByteArray bytes(8192, Qt::Uninitialized);
            QRandomGenerator random(1701);
            for (char &c : bytes)
                c = char(random.generate());
            QVERIFY(writeFile(path, bytes));
        } else if (setup == "text") {
            QVERIFY(writeFile(path, "pes\tdog\nkočka\tcat\n"));
        } else if (setup == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (setup != "none in read-only folder") {
            QVERIFY(makeHistory(dictionary));
            QCOMPARE(filesIn(folder), QStringList{"slovnik.pokrok"});
        }
        if (setup == "truncated" || setup == "half header") {
            QFile f(path);
            QVERIFY(f.resize(setup == "truncated" ? f.size() / 2 : 50));
        } else if (setup == "foreign") {
            QVERIFY(QFile::remove(path));
            QVERIFY(makeForeignDatabase(path));
        } else if (setup == "newer") {
            QVERIFY(setUserVersion(path, History::kSchemaVersion + 1));
        } else if (setup == "unreadable") {
            QCOMPARE(::chmod(qPrintable(path), 0), 0);
        } else if (setup == "read-only file") {
            QCOMPARE(::chmod(qPrintable(path), 0444), 0);
        } else if (setup.endsWith("read-only folder")) {
            QCOMPARE(::chmod(qPrintable(folder), 0555), 0);
        }
        const QByteArray before = readFile(path);
        const QStringList beside = filesIn(folder);
        QVERIFY(setup == "folder" || setup == "unreadable" || setup == "none in read-only folder" || !before.isEmpty());
        std::function<void()> stopGrowth;
        if (disk) {
            stopGrowth = [&disk] { disk->fill(); };
        } else if (setup.startsWith("size limit")) {
            stopGrowth = [] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit none{0, 0};
                ::setrlimit(RLIMIT_FSIZE, &none);
            };
        }

        const Attempt a = attemptInChild(dictionary, stopGrowth, setup.endsWith("while answering"));
        ::chmod(qPrintable(folder), 0755);
        ::chmod(qPrintable(path), 0644);
        QVERIFY(!a.childFailed);
        QCOMPARE(a.opened, opened);
        QCOMPARE(a.openMessage, opened == int(History::Status::Ok) ? QString() : message);
        QCOMPARE(a.cards, cards);
        QVERIFY(!a.recorded);
        QCOMPARE(a.status, status);
        QCOMPARE(a.message, message);

        if (setup == "folder")
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readFile(path), before);
        QCOMPARE(QFileInfo::exists(path), setup != "none in read-only folder");
        QStringList after = filesIn(folder);
        after.removeAll(FullDisk::own().constFirst());
        if (companions) {
            after.removeAll("slovnik.pokrok-wal");
            after.removeAll("slovnik.pokrok-shm");
        }
        QCOMPARE(after, beside);
    }
};

int main(int argc, char *argv[])
{
    g_self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    if (argc == 4 && qstrcmp(argv[1], "--record") == 0)
        return childRecord(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--record-forever") == 0)
        return childRecordForever(QString::fromLocal8Bit(argv[2]));
    // Learning days in local time: Prague's, clock changes and all.
    qputenv("TZ", "Europe/Prague");
    tzset();
    kDay0 = LearningDay::of(at(0));
    FullDisk::privateMounts();
    TestHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_history.moc"
