// Writes collationtable.cpp: the quick-key weights of every Windows-1250
// byte, derived from the Czech collator and checked against it first.
#include "text/collationderive.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exit codes: 2 for a wrong command line, 1 for a table that disagrees with the collator or a
    // failed write, 0 once written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s path/to/collationtable.cpp\n", argv[0]);
        return 2;
    }
    const CollationDerivation d = CollationDerivation::deriveTable();
    for (const QString &note : d.notes)
        std::fprintf(stderr, "no quick key for %s\n", qPrintable(note));
    // 200000 random texts are checked on top of the exhaustive short ones. Any disagreement stops
    // the run before the output file is opened.
    const QStringList wrong = CollationDerivation::disagreements(d.table, 200000);
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "the derived table orders texts otherwise than the collator:\n");
        for (const QString &w : wrong)
            std::fprintf(stderr, "  %s\n", qPrintable(w));
        return 1;
    }
    // QSaveFile writes to a temporary and replaces the target only on commit, so a failed write
    // leaves the old collationtable.cpp in place.
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(CollationDerivation::tableSource(d.table)) < 0 || !out.flush()
        || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
