// Renders the main window with a small dictionary to PNG files, so that the
// pane can be looked at as a user sees it.
#include "app/mainframe.h"
#include "platform/sortedlistbox.h"
#include "testutil.h"
#include "view/dictview.h"

#include "topics/topicsdlg.h"
#include "view/finddlg.h"
#include "view/worddlg.h"

#include <QApplication>

using namespace testutil;

// Each slot writes its input files, shows widgets, captures them with grab() and saves PNG files
// under SCREENSHOT_DIR, created with mkpath first.
class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void renderMainWindow()
    {
        WorkDir dir;
        // Six entries with one to twelve meanings. "slovo" has the longest list, so the picture
        // shows how many meanings lay out in the pane.
        QVERIFY(writeDictionary("ukazka.dct",
                                {{"kočka", "cat", "pussy-cat"},
                                 {"pes", "dog", "hound"},
                                 {"chata", "cottage", "hut", "cabin"},
                                 {"hrad", "castle"},
                                 {"čaj", "tea"},
                                 {"slovo", "word", "term", "expression", "vocable", "saying", "remark", "statement",
                                  "utterance", "promise", "say", "speech", "voice"}}));
        // The frame should open the dictionary named by LastFile, which the window title check at
        // the end confirms.
        QVERIFY(writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ukazka.dct\r\n"));
        // Enabled here and reset at the end of the slot, around all the widget work; renderDialogs
        // does the same.
        platform::Script::enable();

        CMainFrame frame;
        frame.OnCreate();
        frame.show();
        // A grab taken before the window is exposed could capture an unpainted frame.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CDictView *view = frame.view();
        view->FindHeadword(cp("slovo"));
        // Lets the change FindHeadword makes reach the widgets before the grab.
        QCoreApplication::processEvents();

        const QString folder = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QVERIFY(frame.grab().save(folder + "/mainwindow.png"));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Vokarel - ukazka.dct"));
        platform::Script::reset();
    }

    void renderDialogs()
    {
        WorkDir dir;
        // Written through cp so the file holds code-page bytes with CRLF line ends: two topics,
        // Zvířata with two words and Barvy with one.
        QVERIFY(writeFile("temata.txt", QByteArray::fromStdString(cp("[Zvířata]\r\npes\r\nkočka\r\n[Barvy]\r\nmodrá\r\n"))));
        platform::Script::enable();
        const QString folder = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(folder);

        CWordDlg word;
        word.m_strEntryWord = cp("kočka");
        word.m_astrEntryMeanings = {"cat", "pussy-cat"};
        // The count must agree with the two meanings set just above.
        word.m_nEntryMeanings = 2;
        word.show();
        QVERIFY(word.grab().save(folder + "/worddlg.png"));

        CFindDlg find;
        find.show();
        QVERIFY(find.grab().save(folder + "/finddlg.png"));

        CTopicsDlg topicsDlg;
        topicsDlg.show();
        QVERIFY(topicsDlg.grab().save(folder + "/topicsdlg.png"));

        CAssignTopicDlg assign;
        assign.m_strTitle = QStringLiteral("Zaradit heslo 'pes' pod tema:");
        assign.show();
        QVERIFY(assign.grab().save(folder + "/assigntopicdlg.png"));
        platform::Script::reset();
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
