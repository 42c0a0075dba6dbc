// The tool's export and import of 1,000,000 entries against programs that do
// the least such work on the same bytes, all run as processes in this run:
// export against a Czech-locale `sort` of the TSV lines in the order the
// dictionary holds them (the order the export starts from; a sort of the
// export's own, already sorted, output is shown too), import against `iconv`
// of the TSV to Windows-1250.
#include "dictionary/dictionaryfile.h"
#include "exchange/exporter.h"
#include "generate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Command
{
    QString program;
    QStringList args;
    QString output;  // standard output goes to this file
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString made = {};  // a file the command makes: removed before each run
};

// Milliseconds of the best of `runs`, or a negative number when it failed.
double bestRun(const Command &c, int runs = 3)
{
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        if (!c.made.isEmpty())
            QFile::remove(c.made);
        QProcess p;
        p.setProcessEnvironment(c.env);
        p.setStandardOutputFile(c.output);
        QElapsedTimer t;
        t.start();
        p.start(c.program, c.args);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(c.program), p.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// An environment whose collation is Czech: the system's cs_CZ.UTF-8 or one
// built here with localedef; C.UTF-8 when neither can be had.
QProcessEnvironment czechLocale(const QString &dir, QString &name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    list.waitForFinished();
    if (!list.readAllStandardOutput().contains("cs_CZ.utf8")) {
        QProcess::execute(QStringLiteral("localedef"),
                          {"-i", "cs_CZ", "-f", "UTF-8", dir + QStringLiteral("/cs_CZ.UTF-8")});
        env.insert(QStringLiteral("LOCPATH"), dir);
    }
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("cs_CZ.UTF-8"));
    // A locale that cannot be loaded makes sort warn on standard error or use C.
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("sh"), {"-c", "printf 'ch\\nd\\nh\\n' | sort | head -1"});
    probe.waitForFinished();
    if (probe.readAllStandardOutput() == "d\n" && probe.readAllStandardError().isEmpty()) {
        name = QStringLiteral("cs_CZ.UTF-8");
        return env;
    }
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LOCPATH"));
    name = QStringLiteral("C.UTF-8 (no Czech locale could be had)");
    return env;
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const int n = 1000000;
    const QString dct = dir.filePath(QStringLiteral("words.dct"));
    const QString unsorted = dir.filePath(QStringLiteral("unsorted.tsv"));
    const QString tsv = dir.filePath(QStringLiteral("words.tsv"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString imported = dir.filePath(QStringLiteral("imported.dct"));
    {
        WordMap words;
        generate(words, n);
        if (!SaveDictionary(dct, words).ok())
            return 1;
        std::string lines;
        words.forEach([&lines](const CWordData &e) { Exporter::appendEntry(e, {}, lines); });
        QFile f(unsorted);
        if (!f.open(QIODevice::WriteOnly) || f.write(lines.data(), qint64(lines.size())) != qint64(lines.size()))
            return 1;
    }
    const QString tool = QStringLiteral(VOKAREL_TOOL);
    if (bestRun({tool, {"export", dct}, tsv}, 1) < 0)
        return 1;
    QString localeName;
    const QProcessEnvironment czech = czechLocale(dir.path(), localeName);

    const double sortMs = bestRun({"sort", {unsorted}, out, czech});
    const qint64 sorted = QFile(out).size();
    const double resortMs = bestRun({"sort", {tsv}, out, czech});
    const double exportMs = bestRun({tool, {"export", dct}, out});
    const double iconvMs = bestRun({"iconv", {"-f", "UTF-8", "-t", "CP1250", tsv}, out});
    const qint64 converted = QFile(out).size();
    const double importMs = bestRun({tool, {"import", tsv, "-"}, out});
    // A new file each time: onto an existing one the import adds instead.
    const double importFileMs =
        bestRun({tool, {"import", tsv, imported}, "/dev/null", QProcessEnvironment::systemEnvironment(), imported});
    if (sortMs < 0 || resortMs < 0 || exportMs < 0 || iconvMs < 0 || importMs < 0 || importFileMs < 0)
        return 1;

    std::printf("%d entries, %lld bytes of TSV:\n", n, static_cast<long long>(QFile(tsv).size()));
    std::printf("  sort in %s  %.1f ms (baseline; %lld bytes sorted)\n", qPrintable(localeName), sortMs,
                static_cast<long long>(sorted));
    std::printf("  export          %.1f ms = %.2fx the sort (goal at most 1.2x)\n", exportMs, exportMs / sortMs);
    std::printf("    (a sort of the export's output, already in order, %.1f ms: the export is %.2fx that)\n", resortMs,
                exportMs / resortMs);
    std::printf("  iconv to CP1250 %.1f ms (baseline; %lld bytes converted)\n", iconvMs,
                static_cast<long long>(converted));
    std::printf("  import to standard output %.1f ms = %.2fx the iconv (goal at most 5x)\n", importMs,
                importMs / iconvMs);
    std::printf("  import to a .dct, flushed to the disk, %.1f ms = %.2fx\n", importFileMs, importFileMs / iconvMs);
    return 0;
}
