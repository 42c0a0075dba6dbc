// Renders the windows with a small dictionary to PNG files in the folder
// given, so that they can be looked at as a user sees them.
#include "app/mainframe.h"
#include "testutil.h"
#include "view/assigntopicdlg.h"
#include "view/dictview.h"
#include "view/drill/drillsetupdlg.h"
#include "view/drill/learndlg.h"
#include "view/drill/questiondlg.h"
#include "view/drill/testdlg.h"
#include "view/finddlg.h"
#include "view/meaningpane.h"
#include "view/topicsdlg.h"
#include "view/worddlg.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

namespace {

// Shows the widget and runs pending events so it is laid out and painted before the grab; reports
// each path on stdout, or on stderr when writing fails, and returns whether it was written.
bool save(QWidget &w, const QString &folder, const QString &name)
{
    w.show();
    QCoreApplication::processEvents();
    const QString path = folder + "/" + name;
    const bool ok = w.grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The first argument names the output folder, else a folder named screenshots; the path is
    // made absolute and created if missing.
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    WorkDir dir;
    // Six headwords, two starting with č-words; slovo carries twelve meanings and is the word the
    // main window and the dark meaning pane show.
    writeDictionary("ukazka.dct", {{"kočka", "cat", "pussy-cat"},
                                   {"pes", "dog", "hound"},
                                   {"chata", "cottage", "hut", "cabin"},
                                   {"hrad", "castle"},
                                   {"čaj", "tea"},
                                   {"slovo", "word", "term", "expression", "vocable", "saying", "remark", "statement",
                                    "utterance", "promise", "say", "speech", "voice"}});
    // The settings name the sample as the last file, so the main frame opens it at start.
    writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ukazka.dct\r\n");
    writeFile("temata.txt", QByteArray::fromStdString(cp("[Zvířata]\r\npes\r\nkočka\r\n[Barvy]\r\nmodrá\r\n")));
    Platform::Script::enable();

    // Every save is and-ed in, so the exit code is 1 if any picture could not be written.
    bool ok = true;
    {
        // The main frame and the pane live in their own blocks and are destroyed before the
        // dialogs are built.
        CMainFrame frame;
        startWith([&](StartLoad &load) { frame.onCreate(load); });
        frame.view()->FindHeadword(cp("slovo"));
        ok &= save(frame, folder, "mainwindow.png");
    }
    {
        // The meaning pane on a dark desktop.
        MeaningPane pane;
        // Only Base and Text are darkened, the colours the pane is checked against on a dark
        // desktop.
        QPalette dark = pane.palette();
        dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
        pane.setPalette(dark);
        pane.resize(330, 230);
        DictDocument sample;
        sample.open("ukazka.dct");
        pane.DrawWord(*sample.find(cp("slovo")));
        ok &= save(pane, folder, "meaningpane-dark.png");
    }
    CWordDlg word;
    word.m_strEntryWord = cp("kočka");
    word.m_astrEntryMeanings = {"cat", "pussy-cat"};
    // The count matches the two meanings given just above.
    word.m_nEntryMeanings = 2;
    ok &= save(word, folder, "worddlg.png");

    CFindDlg find;
    ok &= save(find, folder, "finddlg.png");

    CTopicsDlg topicsDlg;
    ok &= save(topicsDlg, folder, "topicsdlg.png");

    CAssignTopicDlg assign;
    assign.m_strTitle = QStringLiteral("Zaradit heslo 'pes' pod tema:");
    ok &= save(assign, folder, "assigntopicdlg.png");
    CDrillSetupDlg setup;
    setup.m_strTitle = QStringLiteral("Vyberte temata pro Zkouseni.");
    setup.m_nSpeed = 2000;
    ok &= save(setup, folder, "drillsetupdlg.png");

    CQuestionDlg question;
    question.m_strWord = cp("kůň");
    ok &= save(question, folder, "questiondlg.png");

    DictDocument doc;
    doc.open("ukazka.dct");
    DrillList words;
    // A headword not found is skipped, so the drill gets at most these three words.
    for (const char *head : {"kočka", "pes", "slovo"}) {
        if (const CWordData *e = doc.find(cp(QString::fromUtf8(head))))
            words.push_back(*e);
    }
    CLearnDlg learn(words, {2000, false});
    ok &= save(learn, folder, "learndlg.png");
    CTestDlg test(words, {2000, false});
    // The test dialog is shot after one answer of not knowing, not in its opening state.
    test.OnDontKnow();
    ok &= save(test, folder, "testdlg.png");

    // A typed miss explained, then the end of a test with misses.
    CTestDlg missed(words, {2000, false});
    missed.show();
    // The answer field is found by its object name; Cat is typed to give a miss in the first shot.
    missed.findChild<QLineEdit *>("answer")->setText(QStringLiteral("Cat"));
    missed.OnTry();
    ok &= save(missed, folder, "testdlg-miss.png");
    // These steps, with timer ticks between answers, carry the three-word test past its last word
    // to the end screen.
    missed.OnTimer();
    missed.OnKnow();
    missed.OnDontKnow();
    missed.OnTimer();
    ok &= save(missed, folder, "testdlg-end.png");
    return ok ? 0 : 1;
}
