// Renders the windows with a small dictionary to PNG files in the folder
// given, so that they can be looked at as a user sees them.
#include "app/mainframe.h"
#include "testutil.h"
#include "view/assigntopicdlg.h"
#include "view/dictview.h"
#include "view/finddlg.h"
#include "view/topicsdlg.h"
#include "view/worddlg.h"

#include <QApplication>

#include <cstdio>

using namespace testutil;

namespace {

bool save(QWidget &w, const QString &folder, const QString &name)
{
    w.show();
    QCoreApplication::processEvents();
    const QString path = folder + "/" + name;
    const bool ok = w.grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    WorkDir dir;
    writeDictionary("ukazka.dct", {{"kočka", "cat", "pussy-cat"},
                                   {"pes", "dog", "hound"},
                                   {"chata", "cottage", "hut", "cabin"},
                                   {"hrad", "castle"},
                                   {"čaj", "tea"},
                                   {"slovo", "word", "term", "expression", "vocable", "saying", "remark", "statement",
                                    "utterance", "promise", "say", "speech", "voice"}});
    writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ukazka.dct\r\n");
    writeFile("temata.txt", QByteArray::fromStdString(cp("[Zvířata]\r\npes\r\nkočka\r\n[Barvy]\r\nmodrá\r\n")));
    platform::Script::enable();

    bool ok = true;
    {
        CMainFrame frame;
        frame.OnCreate();
        frame.view()->FindHeadword(cp("slovo"));
        ok &= save(frame, folder, "mainwindow.png");
    }
    CWordDlg word;
    word.m_strEntryWord = cp("kočka");
    word.m_astrEntryMeanings = {"cat", "pussy-cat"};
    word.m_nEntryMeanings = 2;
    ok &= save(word, folder, "worddlg.png");

    CFindDlg find;
    ok &= save(find, folder, "finddlg.png");

    CTopicsDlg topicsDlg;
    ok &= save(topicsDlg, folder, "topicsdlg.png");

    CAssignTopicDlg assign;
    assign.m_strTitle = QStringLiteral("Zaradit heslo 'pes' pod tema:");
    ok &= save(assign, folder, "assigntopicdlg.png");
    return ok ? 0 : 1;
}
