// The program's start as a user sees it, in whole processes.
//
//   bench_start --run [FILE]
//     starts Vokarel the way its main() does, offscreen, in the current
//     folder, opening FILE (else the last dictionary, none in a new folder),
//     and ends the process as soon as the word list is filled and painted.
//   bench_start [FILE...]
//     runs that in a scratch folder on an empty dictionary (the baseline), on
//     a generated dictionary of 1,000,000 entries and on each FILE, seven
//     times each and in turn, and prints the medians of the wall time and of
//     the peak memory, with each start's ratio to the empty one.
#include "app/mainframe.h"
#include "app/vokarelapp.h"
#include "dictionary/dictionaryfile.h"
#include "document/dictdocument.h"
#include "generate.h"
#include "platform/unixsignals.h"
#include "view/dictview.h"
#include "widgets/sortedlistbox.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends the process once the watched widget has painted.
class PaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { _exit(0); });
        return QObject::eventFilter(watched, event);
    }
};

int run(int argc, char *argv[])
{
    installTerminationHandlers();
    StartLoad load(QString::fromLatin1(kIniFile));
    // As main() does for a command line without options.
    load.begin(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    CVokarelApp app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString file = args.size() > 2 ? args[2] : QString();
    if (!app.InitInstance(load, file))
        return 1;
    PaintWatch watch;
    app.mainFrame()->view()->wordList()->viewport()->installEventFilter(&watch);
    // Should nothing ever paint, the run fails instead of hanging.
    QTimer::singleShot(60000, [] { _exit(2); });
    return app.exec();
}

struct Start
{
    double seconds = 0;
    double megabytes = 0;
    bool ok = false;
};

Start startOnce(const char *self, const QString &folder, const QString &file)
{
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray path = QFile::encodeName(file);
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.constData()) != 0)
            _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (file.isEmpty())
            execl(self, self, "--run", static_cast<char *>(nullptr));
        else
            execl(self, self, "--run", path.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &after);
    Start s;
    s.seconds = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    s.megabytes = double(usage.ru_maxrss) / 1024.0;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--run") == 0)
        return run(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The starts run in another folder, where a relative argv[0] means nothing.
    const QByteArray self = QFile::encodeName(QFileInfo(QFile::decodeName(argv[0])).absoluteFilePath());
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("start"));
    QDir().mkpath(folder);

    struct Case
    {
        QString name;
        QString file;
        std::vector<double> seconds, megabytes, ratios;
    };
    std::vector<Case> cases{{QStringLiteral("empty dictionary (baseline)"), QString(), {}, {}, {}}};
    // Generated in a process of its own: a child begins with its parent's
    // memory, which would count in its peak.
    const QString generated = scratch.filePath(QStringLiteral("generated.dct"));
    if (const pid_t pid = fork(); pid == 0) {
        WordMap words;
        generate(words, 1000000);
        _exit(SaveDictionary(generated, words).ok() ? 0 : 1);
    } else {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    cases.push_back({QStringLiteral("generated, 1,000,000 entries (goal at most 0.5 s on a quiet machine, under "
                                    "200 MB)"),
                     generated,
                     {},
                     {},
                     {}});
    for (int i = 1; i < argc; ++i) {
        const QString file = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        cases.push_back(
            {QFileInfo(file).fileName() + QStringLiteral(" (goal at most 1.5x the empty start)"), file, {}, {}, {}});
    }
    constexpr int kRuns = 7;
    for (int round = -1; round < kRuns; ++round) {
        double empty = 0;
        for (Case &c : cases) {
            const Start s = startOnce(self.constData(), folder, c.file);
            if (!s.ok) {
                std::printf("%s: the start failed\n", qPrintable(c.name));
                return 1;
            }
            if (round < 0)
                continue;  // a first round warms the caches
            if (c.file.isEmpty())
                empty = s.seconds;
            c.seconds.push_back(s.seconds);
            c.megabytes.push_back(s.megabytes);
            c.ratios.push_back(s.seconds / empty);
        }
    }
    std::printf("Start to a filled and painted word list, medians of %d runs each, in turn:\n", kRuns);
    for (const Case &c : cases) {
        std::printf("  %s: %.3f s = %.2fx the empty start, peak %.1f MB\n", qPrintable(c.name), median(c.seconds),
                    median(c.ratios), median(c.megabytes));
    }
    return 0;
}
