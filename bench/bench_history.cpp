// The history of answers: one answer recorded durably against writing and
// syncing 4 KiB to a file in the same folder, and the due queue of 100,000
// cards with a year of history against loading a 100,000-word dictionary.
// The queries the windows and the tool make are timed over the same
// history. It is made here, in a folder beside the current one, because a
// temporary folder may live in memory where a sync costs nothing.
#include "dictionary/dictionaryfile.h"
#include "generate.h"
#include "review/history.h"
#include "review/learningday.h"
#include "text/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <queue>
#include <unistd.h>

namespace {

constexpr int kCards = 100000;
constexpr int kDays = 365;

struct Plan
{
    std::vector<QString> headwords;
    std::vector<History::NewAnswer> answers;
};

// Cards of both directions of 50,000 headwords, taken up at an even pace
// over a year and answered whenever due; one answer in five is wrong, so
// that the year comes to about a million answers.
Plan simulate(const WordMap &words, int firstDay)
{
    Plan plan;
    words.forEach([&plan](const CWordData &e) {
        if (plan.headwords.size() < kCards / 2)
            plan.headwords.push_back(CodePage::toUnicode(e.GetHeadword()));
    });
    std::mt19937 rng(1701);
    std::bernoulli_distribution wrong(0.2);
    std::vector<std::optional<Fsrs::CardState>> states(kCards);
    using Due = std::pair<int, int>;  // due day, card
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    int introduced = 0;
    for (int day = 0; day < kDays; ++day) {
        const QDateTime start = LearningDay::startOf(firstDay + day);
        int second = 6 * 3600;
        auto answer = [&](int card) {
            const ReviewGrade grade = wrong(rng) ? ReviewGrade::Again : ReviewGrade::Good;
            states[size_t(card)] = Fsrs::answer(states[size_t(card)], grade, firstDay + day);
            plan.answers.push_back({plan.headwords[size_t(card / 2)], ReviewDirection(card % 2), grade,
                                    start.addSecs(second++ % (20 * 3600))});
            due.push({states[size_t(card)]->dueDay, card});
        };
        while (!due.empty() && due.top().first <= firstDay + day) {
            const int card = due.top().second;
            due.pop();
            answer(card);
        }
        const int target = int(qint64(kCards) * (day + 1) / kDays);
        while (introduced < target)
            answer(introduced++);
    }
    return plan;
}

double perCall(double totalMs, int calls)
{
    return totalMs / calls;
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-history-XXXXXX"));
    if (!dir.isValid())
        return 1;

    // The baseline of the queue: loading a dictionary of 100,000 words.
    WordMap words;
    generate(words, kCards);
    const QString dictionary = dir.filePath(QStringLiteral("slovnik.dct"));
    if (!SaveDictionary(dictionary, words).ok())
        return 1;
    double loadMs = 1e99;
    for (int run = 0; run < 3; ++run) {
        WordMap loaded;
        loadMs = std::min(loadMs, bestOf(1, [&] { LoadDictionary(dictionary, loaded); }));
    }

    const int firstDay = LearningDay::of(QDateTime::currentDateTimeUtc()) - kDays;
    const Plan plan = simulate(words, firstDay);
    const int today = firstDay + kDays;
    double fillMs = 0;
    {
        History h;
        h.open(dictionary);
        fillMs = bestOf(1, [&] {
            constexpr size_t chunk = 50000;
            for (size_t i = 0; i < plan.answers.size(); i += chunk) {
                const auto end = plan.answers.begin() + qsizetype(std::min(plan.answers.size(), i + chunk));
                if (!h.recordAll(std::vector<History::NewAnswer>(plan.answers.begin() + qsizetype(i), end))) {
                    std::printf("%s\n", qPrintable(h.message()));
                    std::exit(1);
                }
            }
        });
    }
    const QString history = HistoryFile::pathFor(dictionary);
    std::printf("history of %d cards, %zu answers over %d days: %.1f MB, written in %.1f s in batches\n", kCards,
                plan.answers.size(), kDays, QFile(history).size() / 1e6, fillMs / 1000);

    // The due queue: read from the file by a History just opened (cold),
    // and again from what it keeps in memory (warm).
    size_t queued = 0;
    double openMs = 1e99;
    double coldMs = 1e99;
    for (int run = 0; run < 3; ++run) {
        History h;
        openMs = std::min(openMs, bestOf(1, [&] { h.open(dictionary); }));
        coldMs = std::min(coldMs, bestOf(1, [&] { queued = h.dueQueue(today).size(); }));
    }
    History h;
    h.open(dictionary);
    h.cards();
    const double warmMs = bestOf(5, [&] { queued = h.dueQueue(today).size(); });
    std::printf("  load of a 100,000-word dictionary %.1f ms (baseline)\n", loadMs);
    std::printf("  due queue of %zu cards out of %d, history in memory: %.2f ms = %.1f%% of the load (goal at most "
                "10%%)\n",
                queued, kCards, warmMs, 100 * warmMs / loadMs);
    std::printf("  due queue read from the file first: %.1f ms = %.0f%% of the load (opening %.2f ms before it); "
                "the window opens the history and reads its cards on a background thread\n",
                coldMs, 100 * coldMs / loadMs, openMs);

    // The queries of the windows and the tool.
    int sink = 0;
    const double countDueMs = bestOf(5, [&] { sink += h.countDue(today).total(); });
    const double newMs = bestOf(5, [&] { sink += h.newCardsOn(today - 1) + h.answersOn(today - 1); });
    const double daysMs = bestOf(3, [&] { sink += int(h.days(firstDay, today).size()); });
    const double cardsMs = bestOf(3, [&] { h.forEachCard([&sink](const History::Card &c) { sink += c.state.reps; }); });
    const double logMs =
        bestOf(1, [&] { h.forEachAnswer([&sink](const History::LoggedAnswer &a) { sink += int(a.grade); }); });
    std::printf("  due counts %.2f ms, new cards and answers of a day %.2f ms, a year of daily stats %.1f ms\n",
                countDueMs, newMs, daysMs);
    std::printf("  every card in order %.1f ms, the whole log in time order %.1f ms (checksum %d)\n", cardsMs, logMs,
                sink);

    // One answer on the disk: Record against 4 KiB written and synced, at
    // the end of a file with fsync as a log would, and in place with
    // fdatasync, the least a durable write costs (what SQLite's log does
    // between checkpoints).
    constexpr int n = 200;
    const QByteArray syncPath = QFile::encodeName(dir.filePath(QStringLiteral("sync.bin")));
    const int fd = ::open(syncPath.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    const QByteArray block(4096, 'x');
    bool synced = true;
    int recorded = 0;
    std::mt19937 rng(42);
    // Rounds in turn, so that a disk busy with others weighs on all three.
    double appendMs = 1e99;
    double inPlaceMs = 1e99;
    double recordMs = 1e99;
    for (int round = 0; round < 3; ++round) {
        appendMs = std::min(appendMs, bestOf(1, [&] {
                                for (int i = 0; i < n; ++i) {
                                    synced = synced
                                             && ::write(fd, block.constData(), size_t(block.size())) == block.size()
                                             && ::fsync(fd) == 0;
                                }
                            }));
        inPlaceMs =
            std::min(inPlaceMs, bestOf(1, [&] {
                         for (int i = 0; i < n; ++i) {
                             synced = synced && ::pwrite(fd, block.constData(), size_t(block.size()), 0) == block.size()
                                      && ::fdatasync(fd) == 0;
                         }
                     }));
        recordMs = std::min(recordMs, bestOf(1, [&] {
                                for (int i = 0; i < n; ++i) {
                                    const QString &headword = plan.headwords[size_t(rng()) % plan.headwords.size()];
                                    recorded += bool(h.record(headword, ReviewDirection::Tam, ReviewGrade::Good,
                                                              QDateTime::currentDateTimeUtc()));
                                }
                            }));
    }
    ::close(fd);
    if (!synced || recorded != 3 * n)
        return 1;
    std::printf("  4 KiB appended, fsync        %.2f ms (baseline)\n", perCall(appendMs, n));
    std::printf("  4 KiB in place, fdatasync    %.2f ms\n", perCall(inPlaceMs, n));
    std::printf("  one answer recorded          %.2f ms = %.2fx the baseline (goal at most 1.5x), %.2fx the write "
                "in place\n",
                perCall(recordMs, n), recordMs / appendMs, recordMs / inPlaceMs);
    return 0;
}
