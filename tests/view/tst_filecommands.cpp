// The file commands as the window runs them: the save prompt, the file
// dialogs, the messages and the caption. What the document does with the
// files is tested without a window in tst_dictdocument.
#include "guitestutil.h"
#include "view/dictview.h"
#include "view/meaningpane.h"
#include "widgets/sortedlistbox.h"

using Script = Platform::Script;

namespace {

// Three headwords that ovoce.dct holds at start-up, so a freshly started view lists 3 lines; after
// `change` adds "nove" a saved file holds 4.
const QList<QStringList> kFruit = {{"jablko", "apple"}, {"hruška", "pear"}, {"švestka", "plum"}};
// Shares "hruška" with kFruit, so a merge of dalsi.dct into ovoce.dct yields four distinct
// headwords rather than five; it is also written over ovoce.dct to act as another program's save.
const QList<QStringList> kMore = {{"hruška", "pear tree"}, {"třešeň", "cherry"}};

// The exact Yes/No/Cancel save prompt text; `name` is the file name of a named dictionary or
// "Bezjmena" for an untitled one, as the close rows expect.
QString prompt(const QString &name)
{
    // The missing space after the full stop is part of the expected text, so comparisons here fail
    // if it is added.
    return "Vokarel: " + name + " byl zmenen.Chcete ho ulozit?";
}

}  // namespace

// Every answer, file name and dialog action a command will need is queued on Script before the
// command runs, and what it showed is read back from Script afterwards.
class TestFileCommands : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    // Owned here rather than on the stack so that `cleanup` can destroy the view before the
    // session is finished.
    std::unique_ptr<CDictView> m_view;

    // A view that opened ovoce.dct at start-up.
    CDictView &start(bool named = true)
    {
        // Both dictionaries are rewritten for every test, so changes a previous test saved never
        // leak into the next.
        writeDictionary("ovoce.dct", kFruit);
        writeDictionary("dalsi.dct", kMore);
        // Without this ini the view starts untitled ("Bezjmena"), which the untitled rows rely on.
        if (named)
            writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ovoce.dct\r\n");
        m_view = std::make_unique<CDictView>();
        m_view->resize(550, 300);
        // The view reads the ini and loads the named file inside `onCreate`, so the word list is
        // filled by the time `start` returns.
        startWith([&](StartLoad &load) { m_view->onCreate(load); });
        return *m_view;
    }

    // Changes the dictionary the way a user does: F3 with a new headword.
    void change(CDictView &v)
    {
        // The word dialog that F3 opens is queued first; it is filled with the headword "nove" and
        // meaning "new" when `OnNewWord` runs it.
        Script::queueDialog(fillWordDialog("nove", "new"));
        v.OnNewWord();
        // `change` is meaningless unless the document reports itself changed, so the test stops
        // here if the new word did not mark it.
        QVERIFY(v.document().isModified());
    }

    // Valid only after `start` has set m_view; it reads the headword count from the list box, not
    // from the document.
    int lines() const { return m_view->wordList()->GetCount(); }

private slots:
    void init() { m_session.start(); }
    void cleanup()
    {
        // The view goes first so that anything it shows while being destroyed is still recorded by
        // the session before `finish` is checked.
        m_view.reset();
        // A non-zero `finish` fails the test even if every comparison above it passed.
        QCOMPARE(m_session.finish(), 0);
    }

    void newDictionary_data()
    {
        // clang-format off
        QTest::addColumn<bool>("modified");
        // 0 means no answer is queued, which fits only the clean row: an unchanged dictionary is
        // never asked about.
        QTest::addColumn<int>("answer");
        // Whether the list, the meaning pane and the caption all reset to an empty, untitled
        // dictionary.
        QTest::addColumn<bool>("emptied");
        // Whether ovoce.dct differs on disk afterwards, i.e. whether Yes really wrote it.
        QTest::addColumn<bool>("saved");
        QTest::newRow("clean: no question") << false << 0 << true << false;
        // Cancel aborts the command: the 4 words, the pane and the "*" caption all stay, and
        // nothing is written.
        QTest::newRow("cancel") << true << int(Platform::Cancel) << false << false;
        QTest::newRow("no") << true << int(Platform::No) << true << false;
        QTest::newRow("yes") << true << int(Platform::Yes) << true << true;
        // clang-format on
    }
    void newDictionary()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, emptied);
        QFETCH(bool, saved);
        CDictView &v = start();
        // A word is shown in the pane first so that the test can see whether New clears it.
        v.DrawWord(CWordData("jablko", {"apple"}, 1));
        if (modified)
            change(v);
        if (answer)
            Script::queueAnswer(answer);
        // A snapshot of the bytes, so a save is detected by comparing contents rather than by
        // trusting a return value.
        const QByteArray before = readFile("ovoce.dct");
        v.OnNewDictionary();
        QCOMPARE(Script::messageTexts(), modified ? QStringList{prompt("ovoce.dct")} : QStringList());
        if (modified) {
            QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Potvrzeni"));
            QCOMPARE(Script::messages().constFirst().buttons, Platform::Buttons::YesNoCancel);
        }
        QCOMPARE(lines() == 0, emptied);
        QCOMPARE(v.pane()->isPaneEmpty(), emptied);
        QCOMPARE(v.windowTitle(),
                 emptied ? QStringLiteral("Vokarel - Bezjmena") : QStringLiteral("Vokarel - ovoce.dct*"));
        // No discards the changes without touching the file; only Yes alters its bytes.
        QCOMPARE(readFile("ovoce.dct") != before, saved);
        if (saved) {
            WordMap back;
            QVERIFY(LoadDictionary("ovoce.dct", back).ok());
            // 4 is the three kFruit words plus "nove", proving the saved file is the changed
            // dictionary.
            QCOMPARE(back.GetCount(), 4);
        }
    }

    // After New the dictionary has no name, so Save must open exactly one Save dialog instead of
    // writing to ovoce.dct.
    void newThenSaveAsksForAName()
    {
        CDictView &v = start();
        v.OnNewDictionary();
        change(v);
        // Typed without extension; the caption and the file on disk show ".dct" appended.
        Script::queueFileName(QString("novy"));
        QVERIFY(v.OnSaveDictionary());
        QCOMPARE(Script::fileDialogKinds(), QList<Platform::FileDialogKind>{Platform::FileDialogKind::Save});
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - novy.dct"));
        QVERIFY(QFile::exists("novy.dct"));
    }

    // Yes to the prompt, but no save happened: the command stops, so the
    // changes survive.
    void promptYesWithoutSaveStops_data()
    {
        // clang-format off
        QTest::addColumn<bool>("dialogCancelled");
        // Yes to the prompt, then the name dialog cancelled: no save happened.
        QTest::newRow("file dialog cancelled") << true;
        // Yes, a name given, but writing fails because the name is a directory.
        QTest::newRow("save failed") << false;
        // clang-format on
    }
    void promptYesWithoutSaveStops()
    {
        QFETCH(bool, dialogCancelled);
        // Untitled, so Yes to the prompt has to ask for a file name.
        CDictView &v = start(false);
        change(v);
        Script::queueAnswer(Platform::Yes);
        if (dialogCancelled) {
            Script::queueFileName(std::nullopt);
        } else {
            // A directory with the chosen name makes the write fail.
            QDir().mkdir("slozka.dct");
            Script::queueFileName(QString("slozka.dct"));
        }
        v.OnNewDictionary();
        // One line is the "nove" word: the untitled dictionary was not emptied after the failed
        // save.
        QCOMPARE(lines(), 1);
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - Bezjmena*"));
        if (!dialogCancelled) {
            // Three messages in order: the save prompt, the failure naming slozka.dct, then the
            // generic save error.
            QCOMPARE(Script::messages().size(), 3);
            QVERIFY(Script::messages()[1].text.contains("slozka.dct"));
            QCOMPARE(Script::messages()[2].text, QStringLiteral("Chyba pri ukladani dat"));
            QCOMPARE(Script::messages()[2].caption, QStringLiteral("Vokarel"));
        }
        // And the close is refused the same way.
        Script::reset();
        Script::queueAnswer(Platform::Yes);
        Script::queueFileName(std::nullopt);
        // `ConfirmClose` returning false means the window stays open and the unsaved word
        // survives.
        QVERIFY(!v.ConfirmClose());
    }

    void openEmptiesThePane()
    {
        CDictView &v = start();
        // A cancelled Open changes nothing; the three start-up words remain.
        Script::queueFileName(std::nullopt);
        v.OnOpenDictionary();
        QCOMPARE(lines(), 3);

        v.DrawWord(CWordData("jablko", {"apple"}, 1));
        // The second Open goes through the path the session gives for dalsi.dct.
        Script::queueFileName(m_session.file("dalsi.dct"));
        v.OnOpenDictionary();
        // Only dalsi.dct's two headwords, in sorted order: opening replaces, it does not merge.
        QCOMPARE(v.wordList()->displayTexts(), (QStringList{"hruška", "třešeň"}));
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - dalsi.dct"));
        // The word drawn before the Open is cleared from the pane, and no message is shown on
        // success.
        QVERIFY(v.pane()->isPaneEmpty());
        QVERIFY(Script::messages().isEmpty());
    }

    void failedOpen_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("contents");  // empty: the file does not exist
        // An entry written as "*text*" only has to appear inside the shown message, together with
        // "x.dct"; any other entry must match exactly.
        QTest::addColumn<QStringList>("messages");
        // Headwords left in the list after the failed open.
        QTest::addColumn<int>("lines");
        QByteArray damaged = QByteArray::fromHex("0A44696374696F6E617279" "02000000" "03706573" "01000000"
                                                 "03646F67" "056B6F");
        // Empty contents mean `failedOpen` writes no file at all, which gives the missing-file
        // case.
        QTest::newRow("missing") << QByteArray() << QStringList{"*neexistuje*", "Chyba pri nacitani dat"} << 0;
        QTest::newRow("not a dictionary") << QByteArray("\x04Text\0\0\0\0", 9)
                                          << QStringList{"Chyba pri nacitani dat"} << 0;
        // Here one headword survives the failed load, so the list keeps 1 line and the dictionary
        // is untitled and changed.
        QTest::newRow("damaged") << damaged << QStringList{"*poškozený*", "Chyba pri nacitani dat"} << 1;
        // clang-format on
    }
    void failedOpen()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, messages);
        QFETCH(int, lines);
        CDictView &v = start();
        // Not writing an empty file is what turns the "missing" row into a real missing file.
        if (!contents.isEmpty())
            writeFile("x.dct", contents);
        Script::queueFileName(QString("x.dct"));
        v.OnOpenDictionary();
        const QStringList shown = Script::messageTexts();
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            // For "*neexistuje*", `mid(1).chopped(1)` strips both stars and leaves "neexistuje" as
            // the substring to look for.
            if (messages[i].startsWith('*'))
                QVERIFY2(shown[i].contains(messages[i].mid(1).chopped(1)) && shown[i].contains("x.dct"),
                         qPrintable(shown[i]));
            else
                QCOMPARE(shown[i], messages[i]);
        }
        QCOMPARE(this->lines(), lines);
        // A partial read leaves an untitled dictionary marked changed; a failure with nothing read
        // leaves it clean.
        QCOMPARE(v.windowTitle(), lines ? QStringLiteral("Vokarel - Bezjmena*") : QStringLiteral("Vokarel - Bezjmena"));
        // Saving what was read asks for a name: the damaged file is kept.
        if (lines) {
            const QByteArray before = readFile("x.dct");
            Script::queueFileName(std::nullopt);
            // The second file dialog, after the Open one, proves Save asked for a name instead of
            // writing back to x.dct; cancelled, it returns false.
            QVERIFY(!v.OnSaveDictionary());
            QCOMPARE(Script::fileDialogsShown(), 2);
            QCOMPARE(readFile("x.dct"), before);
        }
    }

    void merge()
    {
        CDictView &v = start();
        Script::queueFileName(QString("dalsi.dct"));
        // Merging adds dalsi.dct's words into the open dictionary; the name stays ovoce.dct and
        // the "*" marks the change.
        v.OnMergeDictionary();
        QCOMPARE(v.wordList()->displayTexts(), (QStringList{"hruška", "jablko", "švestka", "třešeň"}));
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - ovoce.dct*"));
        QVERIFY(Script::messages().isEmpty());

        Script::queueFileName(QString("chybi.dct"));
        v.OnMergeDictionary();
        // A missing merge file gives its own message naming chybi.dct and then the generic load
        // error; the merged words and caption are kept.
        QCOMPARE(Script::messages().size(), 2);
        QVERIFY(Script::messages()[0].text.contains("chybi.dct"));
        QCOMPARE(Script::messages()[1].text, QStringLiteral("Chyba pri nacitani dat"));
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - ovoce.dct*"));
    }

    // "Importovat…": another program's words open as an untitled, changed
    // dictionary, after the save prompt; a file that fails changes nothing.
    void import_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        // Whether the open dictionary is changed first, which decides if the save prompt comes
        // before the file dialog.
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("lines");  // empty: nothing changed
        QTest::addColumn<QString>("message");
        // A header row plus two words; the quoted field keeps its comma, so "kočka" gets the
        // single meaning "cat, pussy".
        const QByteArray csv = QByteArray("Heslo;Význam\r\npes;dog\r\nkočka;\"cat, pussy\"\r\n");
        // The header row is read as a word too, so "Heslo" is listed beside "kočka" and "pes".
        QTest::newRow("spreadsheet") << csv << false << 0 << QStringList{"Heslo", "kočka", "pes"} << "";
        QTest::newRow("asks first, no") << csv << true << int(Platform::No) << QStringList{"Heslo", "kočka", "pes"}
                                        << "Vokarel: ovoce.dct byl zmenen.Chcete ho ulozit?";
        QTest::newRow("asks first, cancel") << csv << true << int(Platform::Cancel) << QStringList()
                                            << "Vokarel: ovoce.dct byl zmenen.Chcete ho ulozit?";
        // A tab-separated file whose second line holds Cyrillic letters; the import is refused and
        // only "řádek 2" has to appear in the messages.
        QTest::newRow("untypeable") << QByteArray("a\tb\nкот\tcat\n") << false << 0 << QStringList() << "řádek 2";
        // clang-format on
    }
    void import()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        CDictView &v = start();
        if (modified)
            change(v);
        // Snapshots of the caption and the list, so a refused import can be shown to change
        // nothing.
        const QString caption = v.windowTitle();
        const QStringList before = v.wordList()->displayTexts();
        writeFile("slova.csv", file);
        if (answer)
            Script::queueAnswer(answer);
        // Cancel at the prompt ends the command before any file dialog, so no name is queued for
        // it.
        if (answer != Platform::Cancel)
            Script::queueFileName(m_session.file("slova.csv"));
        v.onImportDictionary();
        if (answer != Platform::Cancel)
            QCOMPARE(Script::fileDialogKinds(), QList<Platform::FileDialogKind>{Platform::FileDialogKind::Import});
        if (message.isEmpty())
            QVERIFY(Script::messages().isEmpty());
        else
            QVERIFY2(Script::messageTexts().join('|').contains(message), qPrintable(Script::messageTexts().join('|')));
        if (lines.isEmpty()) {
            QCOMPARE(v.wordList()->displayTexts(), before);
            QCOMPARE(v.windowTitle(), caption);
            return;
        }
        QCOMPARE(v.wordList()->displayTexts(), lines);
        // An import is always untitled and changed, whatever the open dictionary was called.
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - Bezjmena*"));
        QCOMPARE(meaningsOf(v.document().words(), "kočka"), QStringList{"cat, pussy"});
        // Saving asks for a name: the imported file is never overwritten.
        Script::queueFileName(std::nullopt);
        // Saving an imported dictionary must ask for a name; the dialog is cancelled, so the save
        // reports failure.
        QVERIFY(!v.OnSaveDictionary());
        QCOMPARE(Script::fileDialogKinds().last(), Platform::FileDialogKind::Save);
    }

    void saveWritesBackWithoutDialog()
    {
        CDictView &v = start();
        change(v);
        QVERIFY(v.OnSaveDictionary());
        // A named, unchanged-on-disk dictionary saves straight back with no file dialog.
        QCOMPARE(Script::fileDialogsShown(), 0);
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - ovoce.dct"));
        WordMap back;
        QVERIFY(LoadDictionary("ovoce.dct", back).ok());
        // Reading the file back confirms "nove" reached disk, not just that the caption lost its
        // "*".
        QVERIFY(back.find("nove"));
    }

    // Two copies on one dictionary: the later save asks before it replaces
    // what the other wrote.
    void savingOverAFileChangedMeanwhile_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves") << int(Platform::Yes);
        QTest::newRow("no keeps the other's file") << int(Platform::No);
        // clang-format on
    }
    void savingOverAFileChangedMeanwhile()
    {
        QFETCH(int, answer);
        CDictView &v = start();
        change(v);
        // The file is replaced after the view loaded it, acting as another copy's save.
        writeDictionary("ovoce.dct", kMore);
        const QByteArray theirs = readFile("ovoce.dct");
        Script::queueAnswer(answer);
        const bool yes = answer == Platform::Yes;
        // Yes writes over the other copy and returns true; No abandons the save and returns false.
        QCOMPARE(v.OnSaveDictionary(), yes);
        QCOMPARE(Script::messageTexts(),
                 QStringList{"Soubor ovoce.dct byl mezitím změněn jiným programem. Přesto uložit?"});
        QCOMPARE(Script::messages().constFirst().buttons, Platform::Buttons::YesNo);
        // With No the other copy's bytes remain exactly; with Yes they are replaced.
        QCOMPARE(readFile("ovoce.dct") == theirs, !yes);
        QCOMPARE(v.windowTitle(), yes ? QStringLiteral("Vokarel - ovoce.dct") : QStringLiteral("Vokarel - ovoce.dct*"));
    }

    void failedSaveKeepsTheCaption()
    {
        CDictView &v = start();
        change(v);
        // A directory where the file was makes the write fail on a named dictionary.
        QFile::remove("ovoce.dct");
        QDir().mkdir("ovoce.dct");
        QVERIFY(!v.OnSaveDictionary());
        QCOMPARE(Script::messages().size(), 2);
        // The cause in Czech words, with the name.
        QVERIFY(Script::messages()[0].text.contains("ovoce.dct"));
        // The first message gives the cause in Czech, not just a generic failure.
        QVERIFY2(Script::messages()[0].text.contains(QStringLiteral("je to složka, ne soubor")),
                 qPrintable(Script::messages()[0].text));
        QCOMPARE(Script::messages()[1].text, QStringLiteral("Chyba pri ukladani dat"));
        // The caption keeps "*" because nothing was saved.
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - ovoce.dct*"));

        // Save As onto the same name: exactly two messages again, with no replace question in
        // between, and the caption unchanged.
        Script::reset();
        Script::queueFileName(QString("ovoce.dct"));
        QVERIFY(!v.OnSaveDictionaryAs());
        QCOMPARE(Script::messages().size(), 2);
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - ovoce.dct*"));
    }

    // Onto a file that exists only when the user says so.
    void saveAsOntoAnExistingFile_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        QTest::newRow("yes replaces") << int(Platform::Yes);
        QTest::newRow("no keeps both") << int(Platform::No);
        // clang-format on
    }
    void saveAsOntoAnExistingFile()
    {
        QFETCH(int, answer);
        CDictView &v = start();
        const QByteArray before = readFile("dalsi.dct");
        // "dalsi" gets ".dct" appended, which names an existing file and triggers the replace
        // question.
        Script::queueFileName(QString("dalsi"));
        Script::queueAnswer(answer);
        const bool yes = answer == Platform::Yes;
        QCOMPARE(v.OnSaveDictionaryAs(), yes);
        QCOMPARE(Script::messageTexts(), QStringList{"Soubor dalsi.dct uz existuje. Chcete ho nahradit?"});
        QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Potvrzeni"));
        QCOMPARE(Script::messages().constFirst().buttons, Platform::Buttons::YesNo);
        QCOMPARE(readFile("dalsi.dct") == before, !yes);
        // With No the dictionary keeps its old name and Save As returns false.
        QCOMPARE(v.windowTitle(), yes ? QStringLiteral("Vokarel - dalsi.dct") : QStringLiteral("Vokarel - ovoce.dct"));
    }

    void saveAsName_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // ".dct" is appended unless the name already ends in it, in any letter case: "slova.txt"
        // becomes "slova.txt.dct", while "B.DCT" is kept.
        QTest::newRow("no extension") << "novy" << "novy.dct";
        QTest::newRow("a dot in the name") << "Slovnicek c.1" << "Slovnicek c.1.dct";
        QTest::newRow("another extension") << "slova.txt" << "slova.txt.dct";
        QTest::newRow("already .dct") << "a.dct" << "a.dct";
        QTest::newRow("upper case") << "B.DCT" << "B.DCT";
        // clang-format on
    }
    void saveAsName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        CDictView &v = start();
        Script::queueFileName(typed);
        QVERIFY(v.OnSaveDictionaryAs());
        QVERIFY(QFile::exists(saved));
        QCOMPARE(v.windowTitle(), "Vokarel - " + saved);
        // Saving under a free name asks nothing.
        QVERIFY(Script::messages().isEmpty());
    }

    void close_data()
    {
        // clang-format off
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // The ini bytes expected after `ConfirmClose`.
        QTest::addColumn<QByteArray>("ini");
        const QByteArray old = "[Vokarel]\r\nLastFile=stary.dct\r\n";
        // A named dictionary that closes writes itself as LastFile and adds a Recent1 entry.
        const QByteArray written = "[Vokarel]\r\nLastFile=ovoce.dct\r\nRecent1=ovoce.dct\r\n";
        QTest::newRow("named, clean") << true << false << 0 << true << written;
        // Cancel refuses the close and leaves the ini as it was.
        QTest::newRow("named, cancel") << true << true << int(Platform::Cancel) << false << old;
        QTest::newRow("named, no") << true << true << int(Platform::No) << true << written;
        QTest::newRow("named, yes") << true << true << int(Platform::Yes) << true << written;
        // An untitled dictionary never writes the ini, whether or not it closes.
        QTest::newRow("untitled, clean") << false << false << 0 << true << old;
        QTest::newRow("untitled, no") << false << true << int(Platform::No) << true << old;
        // clang-format on
    }
    void close()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QByteArray, ini);
        CDictView &v = start(named);
        // The ini now names an older file; only a named dictionary replaces it.
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=stary.dct\r\n");
        if (modified)
            change(v);
        if (answer)
            Script::queueAnswer(answer);
        QCOMPARE(v.ConfirmClose(), closes);
        QCOMPARE(readFile("vokarel.ini"), ini);
        if (modified)
            QCOMPARE(Script::messageTexts(), QStringList{prompt(named ? "ovoce.dct" : "Bezjmena")});
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
