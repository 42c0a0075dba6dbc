// A test over every headword of a 100,000-entry dictionary: from OK in the
// set-up to the run dialog shown with its first word, in random order, as a
// ratio against loading that dictionary, both measured in this run.
#include "dictionary/dictionaryfile.h"
#include "document/dictdocument.h"
#include "generate.h"
#include "platform/platform.h"
#include "view/drilllauncher.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before QApplication is constructed, since Qt picks its platform plugin then; offscreen
    // lets the dialogs run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Script::enable();
    QTemporaryDir dir;
    // Every relative name below, such as "bench.dct" and "temata.txt", then lands in the temporary
    // folder, which is removed when `dir` goes out of scope.
    QDir::setCurrent(dir.path());
    const int n = 100000;
    {
        WordMap words;
        generate(words, n);
        SaveDictionary("bench.dct", words);
        // The topic file is one section line followed by every headword, each ended by CRLF, so
        // checking that single topic selects all n headwords.
        QByteArray topics = "[Vse]\r\n";
        words.forEach([&topics](const CWordData &e) { topics += QByteArray::fromStdString(e.GetHeadword()) + "\r\n"; });
        QFile f("temata.txt");
        if (!f.open(QIODevice::WriteOnly) || f.write(topics) != topics.size())
            return 1;
    }

    // The document is built and destroyed inside the timed lambda, so the baseline includes
    // freeing it.
    const double loadMs = bestOf(5, [] {
        DictDocument doc;
        doc.open("bench.dct");
    });

    DictDocument doc;
    doc.open("bench.dct");
    double drillMs = 1e99;
    int firstLines = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        // Queued dialogs are answered in the order they open; the timer starts just before OK is
        // clicked, so filling in the set-up is not timed.
        Platform::Script::queueDialog([&t](QDialog &d) {
            d.findChild<QListWidget *>("topicChecks")->item(0)->setCheckState(Qt::Checked);
            d.findChild<QRadioButton *>("random")->setChecked(true);
            t.start();
            d.findChild<QPushButton *>("okButton")->click();
        });
        // Pending events are handled first so that the run dialog's first word is shown before the
        // time is read.
        Platform::Script::queueDialog([&](QDialog &d) {
            QCoreApplication::processEvents();
            drillMs = std::min(drillMs, t.nsecsElapsed() / 1e6);
            firstLines = d.findChild<QListView *>("wordList")->model()->rowCount();
            d.reject();
        });
        runDrill(doc, DrillKind::Testing);
    }
    std::printf("%d headwords in one topic, random order:\n", n);
    std::printf("  load of the dictionary        %.1f ms (baseline)\n", loadMs);
    std::printf("  OK to the test with its first word  %.1f ms = %.2fx the load (goal at most 2x), %d lines\n", drillMs,
                drillMs / loadMs, firstLines);
    // The exit status is 1 unless the word list held every headword.
    return firstLines == n ? 0 : 1;
}
