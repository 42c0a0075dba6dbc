// The dictionary view and its headword commands, headless, with every answer
// and dialog scripted.
#include "guitestutil.h"
#include "text/characters.h"
#include "view/dictview.h"
#include "view/meaningpane.h"
#include "widgets/sortedlistbox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>

using Script = Platform::Script;

namespace {

// Five rows of a headword followed by its meanings, with accented and capitalised headwords so
// that list order and case matter; start() writes them as the default dictionary.
const QList<QStringList> kAnimals = {
    {"pes", "dog", "hound"}, {"Kočka", "cat"}, {"kůň", "horse"}, {"chobotnice", "octopus"}, {"hroch", "hippo"}};

// What the pane told a screen reader: each new text, in order.
QStringList g_announced;
// Only text updates raised for this object are recorded, so announcements from other widgets
// during the test do not reach g_announced.
QObject *g_announcer = nullptr;

// Stands in for the pane's announcement hook and keeps the inserted text of each matching update,
// so the test can check both the texts and their order.
void recordAnnouncement(QAccessibleEvent *event)
{
    // Other event types and other sources are ignored; the cast is valid only because the type
    // check comes first.
    if (event->type() == QAccessible::TextUpdated && event->object() == g_announcer)
        g_announced << static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
}

// Contrast by WCAG 2: 4.5 is what body text needs.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel in 0..1 is linearised, and the results are weighted with
    // green counting most.
    auto lum = [](const QColor &c) {
        // Small channel values get the linear part and the rest the power curve; the two meet near
        // the threshold.
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // Both colours are measured once, so the argument order does not matter.
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the ratio is never below 1. For example, white on black
    // gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dictionary of one entry, given as the bytes it holds.
bool writeEntry(const QString &path, const QByteArray &headword, const QList<QByteArray> &meanings)
{
    // Builds the map directly, so the saved file holds exactly the given bytes with no trimming or
    // checking by the dialog.
    WordMap words;
    // The hash table is set up before any insert.
    words.InitHashTable(WordMap::kDictionaryBuckets);
    CWordData::StringArray m;
    for (const QByteArray &b : meanings)
        m.push_back(b.toStdString());
    // The entry is keyed by its raw headword and records how many meanings it has.
    words.SetAt(headword.toStdString(), CWordData(headword.toStdString(), m, int(m.size())));
    // Only the status of the save is returned; callers wrap it in QVERIFY.
    return SaveDictionary(path, words).ok();
}

// Copies each meaning as raw bytes, using its explicit size, so embedded control bytes and
// non-text bytes compare exactly.
QList<QByteArray> meaningBytes(const CWordData &entry)
{
    QList<QByteArray> out;
    // The callback gets one string_view per meaning, in stored order.
    entry.forEachMeaning([&out](std::string_view m) { out << QByteArray(m.data(), qsizetype(m.size())); });
    return out;
}

// Puts `text` on the clipboard and pastes it into the widget with the keys.
void paste(const QString &text)
{
    // The text goes through the clipboard and the widget's own Ctrl+V handling rather than
    // setText, so it passes through the same path a user's paste would.
    QGuiApplication::clipboard()->setText(text);
    // Whatever widget has the keys receives the paste, so callers must first wait for focus to
    // reach the intended box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

// Sets each colour under two roles, so the result is the same whichever role the pane reads.
QPalette paletteWith(const QColor &base, const QColor &text)
{
    QPalette p;
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Window, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    return p;
}

}  // namespace

// Each slot starts a fresh view through start(), drives it headlessly, and checks the document,
// the word list, the pane, the caption and the messages that were scripted.
class TestDictView : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    // Held here so that cleanup() can destroy the view before the session is finished.
    std::unique_ptr<CDictView> m_view;

    // A view started in the work folder, as the program starts it.
    CDictView &start(const QList<QStringList> &rows = kAnimals)
    {
        // With no rows nothing is written, so a test can put its own dictionary and settings file
        // in place first and start() keeps them.
        if (!rows.isEmpty()) {
            // The settings file names the written dictionary as the last one opened, so start-up
            // loads it.
            writeDictionary("zvirata.dct", rows);
            writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=zvirata.dct\r\n");
        }
        // Assigning a new view destroys any earlier one.
        m_view = std::make_unique<CDictView>();
        m_view->resize(550, 300);
        // The view's onCreate runs inside startWith, with the load object that startWith passes
        // in.
        startWith([&](StartLoad &load) { m_view->onCreate(load); });
        m_view->show();
        (void)QTest::qWaitForWindowExposed(m_view.get());
        // Lays the list out now, so that visualRect in clickLine returns real row geometry before
        // the first click.
        m_view->wordList()->doItemsLayout();
        return *m_view;
    }

    // Gives the row of a shown text, or -1 when that text is not in the list.
    int lineOf(const QString &text) const { return m_view->wordList()->displayTexts().indexOf(text); }

    // Clicks the centre of a row in viewport coordinates, so selection goes through the list's
    // real mouse handling and the pane is drawn as it would be for a user.
    void clickLine(int row)
    {
        SortedListBox *list = m_view->wordList();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    // Runs before each test function and each data row.
    void init() { m_session.start(); }
    void cleanup()
    {
        // The view is destroyed before finish(), so anything its destructor does still falls
        // inside the session.
        m_view.reset();
        // Each test must end with finish() returning 0.
        QCOMPARE(m_session.finish(), 0);
    }

    // The document decides the state; the window shows its messages and caption.
    void startUp_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");  // empty: no a.dct
        // The title expected after start-up.
        QTest::addColumn<QString>("caption");
        // The number of rows the word list should show.
        QTest::addColumn<int>("lines");
        // Text that the only message must contain; empty means that no message is allowed.
        QTest::addColumn<QString>("message");
        // A well-formed one-entry dictionary, given as raw bytes.
        const QByteArray pes = QByteArray::fromHex("0A44696374696F6E617279" "01000000" "03706573" "02000000"
                                                   "03646F67" "05686F756E64");
        // The damaged copy changes the byte at offset 11 and then appends a few trailing bytes.
        QByteArray damaged = pes;
        damaged[11] = 2;
        damaged += "\x05kock";
        // A good file gives its own name in the caption and one row.
        QTest::newRow("named") << pes << "Vokarel - a.dct" << 1 << "";
        // No file at all: an unnamed, unmodified document, and one message that contains the
        // cause.
        QTest::newRow("missing file") << QByteArray() << "Vokarel - Bezjmena" << 0 << "neexistuje";
        // A damaged file still shows the one entry it read, under an unnamed and modified caption.
        QTest::newRow("damaged file") << damaged << "Vokarel - Bezjmena*" << 1 << "poškozený";
        // The explicit length of 9 keeps the embedded zero bytes; without it the literal would end
        // at the first one.
        QTest::newRow("not a dictionary") << QByteArray("\x04Text\0\0\0\0", 9) << "Vokarel - Bezjmena" << 0 << "";
        // clang-format on
    }
    // Runs once per row of startUp_data.
    void startUp()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, caption);
        QFETCH(int, lines);
        QFETCH(QString, message);
        // Always names a.dct, so the row alone decides whether that file exists and what it holds.
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        // The "missing file" row writes no a.dct.
        if (!file.isEmpty())
            writeFile("a.dct", file);
        // An empty row list keeps start() from overwriting the settings file written just above.
        CDictView &v = start({});
        QCOMPARE(v.windowTitle(), caption);
        QCOMPARE(v.wordList()->GetCount(), lines);
        // Rows with no expected message must produce none.
        if (message.isEmpty()) {
            QVERIFY(Script::messages().isEmpty());
        } else {
            // The cause only: a start-up adds no message of its own.
            QCOMPARE(Script::messages().size(), 1);
            // The message must name both the cause and the file.
            QVERIFY(Script::messages().constFirst().text.contains(message));
            QVERIFY(Script::messages().constFirst().text.contains("a.dct"));
        }
    }

    // Shows how rows are sorted and that two headwords differing only in case are two separate
    // entries.
    void listOrder()
    {
        // Mixes accented letters, the two-letter "ch", and "pes" next to "Pes".
        CDictView &v = start({{"žena", "woman"},
                              {"chata", "hut"},
                              {"Pes", "Dog"},
                              {"hrad", "castle"},
                              {"čaj", "tea"},
                              {"pes", "dog"},
                              {"cukr", "sugar"},
                              {"ahoj", "hi"}});
        // In the expected order, "č" comes after "c", "ch" comes after "h", and lower case comes
        // before upper case when the letters are equal.
        QCOMPARE(v.wordList()->displayTexts(),
                 (QStringList{"ahoj", "cukr", "čaj", "hrad", "chata", "pes", "Pes", "žena"}));
        // Each of the two case forms shows its own entry.
        clickLine(5);
        // Row 5 is the lower-case "pes" in the order above.
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("pes"));
        clickLine(6);
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("Pes"));
        // The capitalised entry keeps its own meaning; the lower-case one does not replace it.
        QCOMPARE(meaningsOf(v.document().words(), "Pes"), QStringList{"Dog"});
    }

    // Checks that clicking a row fills the empty pane, and that a later click draws the new entry.
    void selectionDrawsTheEntry()
    {
        CDictView &v = start();
        // Nothing is selected after start-up, so the pane starts empty.
        QVERIFY(v.pane()->isPaneEmpty());
        clickLine(lineOf("pes"));
        QVERIFY(!v.pane()->isPaneEmpty());
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("pes"));
        // "pes" has two meanings, so the pane's height is the heading plus two line steps.
        QCOMPARE(v.pane()->contentHeight(), v.pane()->headingHeight() + 2 * v.pane()->lineStep());
        clickLine(lineOf("hroch"));
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("hroch"));
        QVERIFY(Script::messages().isEmpty());
    }

    // Shows the case where the word list has a row that the document does not hold.
    void listAndDictionaryDisagree()
    {
        CDictView &v = start();
        // The row is added only to the list, never to the document.
        v.wordList()->AddString("ghost");
        clickLine(lineOf("ghost"));
        // A single message with the program's own caption reports the disagreement.
        QCOMPARE(Script::messageTexts(), QStringList{"Neco se posralo"});
        QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Vokarel"));
        // An empty entry is drawn: one empty line's height.
        QVERIFY(!v.pane()->isPaneEmpty());
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string());
        // With no meanings drawn, the height is the heading plus one empty line.
        QCOMPARE(v.pane()->contentHeight(), v.pane()->headingHeight() + v.pane()->lineStep());
    }

    // Drives the pane directly with DrawWord, with no dictionary loaded.
    void scrollRangeFollowsTheEntry()
    {
        CDictView &v = start({});
        // Element 0 is the headword and elements 1 to 40 are meanings, so the loop below starts at
        // 1.
        QStringList many{"mnoho"};
        for (int i = 1; i <= 40; ++i)
            many << QString("význam %1").arg(i);
        QStringList many2 = many;
        CWordData::StringArray meanings;
        for (int i = 1; i < many.size(); ++i)
            meanings.push_back(cp(many[i]));
        // Forty meanings make an entry taller than the 300-pixel window.
        const CWordData tall("mnoho", meanings, int(meanings.size()));
        const CWordData shortEntry("pes", {"dog"}, 1);

        v.DrawWord(tall);
        // The heading plus 40 line steps; the entry must be taller than the client area for a bar
        // to appear.
        const int content = v.pane()->headingHeight() + 40 * v.pane()->lineStep();
        QCOMPARE(v.pane()->contentHeight(), content);
        QVERIFY(v.pane()->clientHeight() < content);
        MeaningPane::ScrollInfo s = v.pane()->getScrollInfo();
        // The range runs from 0 to max, so max is the content height minus one and the page is the
        // client height.
        QCOMPARE(s.max, content - 1);
        QCOMPARE(s.page, v.pane()->clientHeight());
        QCOMPARE(s.pos, 0);

        // Paging down moves the position by exactly one client height.
        v.pane()->onVScroll(MeaningPane::ScrollPageDown, 0);
        QCOMPARE(v.pane()->scrollPos(), v.pane()->clientHeight());
        // Drawing a short entry removes the bar and returns to the top.
        v.DrawWord(shortEntry);
        s = v.pane()->getScrollInfo();
        // A short entry gets max 0 and page 0, which is what removes the bar.
        QCOMPARE(s.max, 0);
        QCOMPARE(s.page, 0);
        QCOMPARE(v.pane()->scrollPos(), 0);
        // The page height is 0 too, not the client height, when nothing scrolls.
        QCOMPARE(v.pane()->pageHeight(), 0);

        // A tall entry drawn while scrolled keeps the position within range.
        v.DrawWord(tall);
        // Thumb tracking sets the position directly to the value passed in.
        v.pane()->onVScroll(MeaningPane::ScrollThumbTrack, 100);
        QCOMPARE(v.pane()->scrollPos(), 100);
        // Redrawing the same tall entry keeps the position, because 100 is still within its range.
        v.DrawWord(tall);
        QCOMPARE(v.pane()->scrollPos(), 100);
        // A resize always returns to the top.
        v.resize(560, 320);
        QCOMPARE(v.pane()->scrollPos(), 0);
        QCOMPARE(v.pane()->clientHeight(), 320);
        QCOMPARE(v.pane()->getScrollInfo().page, 320);
        // The word list fills the full new height at the left edge.
        QCOMPARE(v.wordList()->geometry(), QRect(0, 0, 195, 320));
    }

    void scrollCodes_data()
    {
        // clang-format off
        QTest::addColumn<int>("startPos");
        // The scroll code is passed as an int so it can be a test column; the slot passes it back
        // to onVScroll unchanged.
        QTest::addColumn<int>("code");
        // The thumb value given with the code; only the thumb-track rows use it.
        QTest::addColumn<int>("thumb");
        QTest::addColumn<QString>("expected");  // "end" = content height - page
        // Line down from the top expects a position of 10.
        QTest::newRow("line down") << 0 << int(MeaningPane::ScrollLineDown) << 0 << "10";
        QTest::newRow("line up at top") << 0 << int(MeaningPane::ScrollLineUp) << 0 << "0";
        // Line up from 5 clamps to 0 instead of going negative.
        QTest::newRow("line up stops at 0") << 5 << int(MeaningPane::ScrollLineUp) << 0 << "0";
        // "page" is turned into the pane's page height in the slot.
        QTest::newRow("page down") << 0 << int(MeaningPane::ScrollPageDown) << 0 << "page";
        // Page up from 30 also clamps to 0.
        QTest::newRow("page up stops at 0") << 30 << int(MeaningPane::ScrollPageUp) << 0 << "0";
        QTest::newRow("thumb track") << 0 << int(MeaningPane::ScrollThumbTrack) << 77 << "77";
        // A thumb value far past the range is clamped to the last position.
        QTest::newRow("thumb past the end") << 0 << int(MeaningPane::ScrollThumbTrack) << 100000 << "end";
        // A start position of -1 means three pixels before the end, so one line down goes past the
        // end and is clamped to it.
        QTest::newRow("line down stops at end") << -1 << int(MeaningPane::ScrollLineDown) << 0 << "end";
        // The remaining codes leave the position as it was, here 20.
        QTest::newRow("thumb position ignored") << 20 << int(MeaningPane::ScrollThumbPosition) << 70 << "20";
        QTest::newRow("top ignored") << 20 << int(MeaningPane::ScrollTop) << 0 << "20";
        QTest::newRow("bottom ignored") << 20 << int(MeaningPane::ScrollBottom) << 0 << "20";
        QTest::newRow("end scroll ignored") << 20 << int(MeaningPane::ScrollEnd) << 0 << "20";
        // clang-format on
    }
    // Runs once per row of scrollCodes_data.
    void scrollCodes()
    {
        QFETCH(int, startPos);
        QFETCH(int, code);
        QFETCH(int, thumb);
        QFETCH(QString, expected);
        CDictView &v = start({});
        // Eighty one-letter meanings give a range well beyond the start positions the rows use.
        CWordData::StringArray meanings(80, "m");
        v.DrawWord(CWordData("x", meanings, 80));
        // The last position the pane can reach: the content height minus the page.
        const int end = v.pane()->contentHeight() - v.pane()->pageHeight();
        QVERIFY(end > 20);
        // Places the pane at the start position by thumb tracking first.
        v.pane()->onVScroll(MeaningPane::ScrollThumbTrack, startPos < 0 ? end - 3 : startPos);
        v.pane()->onVScroll(code, thumb);
        // Turns the expected text into a number: "end", "page", or a literal position.
        const int want = expected == "end" ? end : expected == "page" ? v.pane()->pageHeight() : expected.toInt();
        QCOMPARE(v.pane()->scrollPos(), want);
        // The reported scroll info must agree with the pane's own position.
        QCOMPARE(v.pane()->getScrollInfo().pos, want);
    }

    // Adds a word while another one is selected.
    void newWord()
    {
        CDictView &v = start();
        clickLine(lineOf("pes"));
        const int selected = v.wordList()->getCurSel();
        // The empty line between the two meanings is expected to be dropped, leaving two meanings.
        Script::queueDialog(fillWordDialog("kočka", "cat\n\npussy-cat"));
        v.OnNewWord();
        QCOMPARE(meaningsOf(v.document().words(), "kočka"), (QStringList{"cat", "pussy-cat"}));
        QVERIFY(v.wordList()->displayTexts().contains("kočka"));
        // The five starting entries plus the new one.
        QCOMPARE(v.wordList()->GetCount(), 6);
        // Selection and pane stay; the caption shows the change.
        QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), QStringLiteral("pes"));
        QVERIFY(selected >= 0);
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("pes"));
        QVERIFY(v.document().isModified());
        // Adding marks the document as modified, and the caption ends in an asterisk.
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));
    }

    // One dialog run tries OK three times with input that must be refused, and then cancels.
    void newWordDialogRefusals()
    {
        CDictView &v = start();
        // Each flag records whether the dialog was still open after one refused OK.
        bool stayedOpen[3] = {};
        Script::queueDialog([&](QDialog &d) {
            auto *word = d.findChild<QLineEdit *>("editWord");
            auto *meanings = d.findChild<QPlainTextEdit *>("editMeanings");
            auto *ok = d.findChild<QPushButton *>("okButton");
            QCOMPARE(d.windowTitle(), QStringLiteral("Nove heslo"));
            meanings->setPlainText("cat");
            QTest::mouseClick(ok, Qt::LeftButton);  // no headword
            stayedOpen[0] = d.isVisible();
            word->setText("kocour");
            // Empty lines alone count as no meaning.
            meanings->setPlainText("\n\n");
            QTest::mouseClick(ok, Qt::LeftButton);  // no meaning
            stayedOpen[1] = d.isVisible();
            // Cyrillic letters that the dictionary cannot store.
            meanings->setPlainText("кот");
            QTest::mouseClick(ok, Qt::LeftButton);  // not storable
            stayedOpen[2] = d.isVisible();
            // Cancel closes the dialog, so OnNewWord returns.
            QTest::mouseClick(d.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        });
        v.OnNewWord();
        QVERIFY(stayedOpen[0] && stayedOpen[1] && stayedOpen[2]);
        // Only the unstorable text produces a message, and it lists the refused characters
        // separated by spaces.
        QCOMPARE(Script::messageTexts(), QStringList{"Text obsahuje znaky, ktere vokarel neumi ulozit: к о т"});
        // None of the attempts added an entry.
        QCOMPARE(v.document().words().GetCount(), 5);
        QVERIFY(!v.document().isModified());
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct"));
    }

    // Nothing is cut: a long meaning edited with F4 and saved comes back
    // byte for byte.
    void longLinesAreKept()
    {
        // Edits an existing entry with F4, typing a long headword and meaning.
        CDictView &v = start();
        clickLine(lineOf("pes"));
        QString meaning;
        // Builds numbered pieces until the meaning is at least 5000 characters long.
        for (int i = 0; meaning.size() < 5000; ++i)
            meaning += QStringLiteral("význam %1, ").arg(i);
        meaning += QStringLiteral("konec");               // blanks at the ends of a typed meaning would go
        const QString head = QString(300, QChar(0x10D));  // "č" 300 times
        Script::queueDialog([&](QDialog &d) {
            QLineEdit *word = d.findChild<QLineEdit *>("editWord");
            // Selects the old headword, so the Delete below removes it all.
            word->selectAll();
            // Typed into the box that has the keys when the dialog opens.
            QApplication::setActiveWindow(&d);
            QTRY_COMPARE(QApplication::focusWidget(), word);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            // Each character is sent as text with no key code, so accented letters arrive as typed
            // input.
            for (int i = 0; i < head.size(); ++i)
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, head.mid(i, 1),
                                    Qt::NoModifier);
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText("dog\n" + meaning);
            // Return accepts the dialog through its default button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        v.OnEditWord();
        // Saves to disk, so the check below covers the file and not only the memory.
        QVERIFY(v.OnSaveDictionary());
        WordMap back;
        // Reads the file into a separate map, independent of the view.
        QVERIFY(LoadDictionary("zvirata.dct", back).ok());
        // Both meanings come back whole under the 300-character headword.
        QCOMPARE(meaningsOf(back, head), (QStringList{"dog", meaning}));
    }

    void newWordThatExists_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        // Each row queues a different answer to the replace question.
        QTest::newRow("yes replaces") << int(Platform::Yes);
        QTest::newRow("no keeps") << int(Platform::No);
        // clang-format on
    }
    void newWordThatExists()
    {
        QFETCH(int, answer);
        CDictView &v = start();
        // "pes" already exists, so OK leads to the replace question.
        Script::queueDialog(fillWordDialog("pes", "cur"));
        Script::queueAnswer(answer);
        v.OnNewWord();
        // Exactly one question, the replace one, is shown.
        QCOMPARE(Script::messages().size(), 1);
        QCOMPARE(Script::messages().constFirst().text,
                 QStringLiteral("Heslo pes uz ve vokarelu je. Chcete nahradit jeho vyznamy?"));
        QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Potvrzeni"));
        // The list never gets a second "pes" row, whatever the answer.
        QCOMPARE(v.wordList()->displayTexts().count("pes"), 1);
        const bool yes = answer == Platform::Yes;
        // Yes replaces both old meanings with "cur"; No keeps them.
        QCOMPARE(meaningsOf(v.document().words(), "pes"), yes ? QStringList{"cur"} : (QStringList{"dog", "hound"}));
        // Only a Yes marks the document as modified.
        QCOMPARE(v.document().isModified(), yes);
    }

    // Blanks around a typed headword do not make a new one: "pes " is "pes",
    // and a headword of blanks only is no headword.
    void newWordBlanks_data()
    {
        // clang-format off
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("meanings");
        // The queued answer to the replace question; 0 means that the question must not appear.
        QTest::addColumn<int>("answer");  // to the replace question; 0: not asked
        // Whether the dialog closed on OK.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("headword");  // stored; empty: the dictionary is as it was
        QTest::addColumn<QStringList>("stored");
        // A headword of blanks only is refused and the dialog stays open.
        QTest::newRow("spaces only") << "   " << "cat" << 0 << false << "" << QStringList();
        // Tabs and no-break spaces count as blanks as well.
        QTest::newRow("tab and no-break space only") << "\t\u00A0 " << "cat" << 0 << false << "" << QStringList();
        // "pes " is trimmed to the existing "pes", so the replace question comes; No leaves the
        // dictionary unchanged.
        QTest::newRow("trailing blank, No") << "pes " << "cur" << int(Platform::No) << true << ""
                                             << QStringList();
        // " pes" with Yes replaces the meanings of the existing "pes".
        QTest::newRow("leading blank, Yes") << " pes" << "cur" << int(Platform::Yes) << true << "pes"
                                            << QStringList{"cur"};
        // Blanks are trimmed only at the ends: the no-break space inside "male cat" stays, and the
        // line of blanks is dropped.
        QTest::newRow("padded headword and meanings") << "\u00A0kocour\t" << " tomcat \n \t\nmale\u00A0cat\u00A0"
                                                      << 0 << true << "kocour" << QStringList{"tomcat", "male\u00A0cat"};
        // Meanings made only of blanks count as none, so OK is refused.
        QTest::newRow("meanings of blanks only") << "kocour" << " \n\t\n\u00A0" << 0 << false << ""
                                                 << QStringList();
        // clang-format on
    }
    // Runs once per row of newWordBlanks_data.
    void newWordBlanks()
    {
        QFETCH(QString, word);
        QFETCH(QString, meanings);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, headword);
        QFETCH(QStringList, stored);
        CDictView &v = start();
        bool stayedOpen = false;
        Script::queueDialog([&](QDialog &d) {
            d.findChild<QLineEdit *>("editWord")->setText(word);
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText(meanings);
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
            stayedOpen = d.isVisible();
        });
        // An answer is queued only when the row expects the question.
        if (answer)
            Script::queueAnswer(answer);
        v.OnNewWord();
        // A refused OK leaves the dialog open; an accepted one closes it.
        QCOMPARE(stayedOpen, !accepted);
        if (answer) {
            QCOMPARE(Script::messageTexts(), QStringList{"Heslo pes uz ve vokarelu je. Chcete nahradit jeho vyznamy?"});
        } else {
            QVERIFY(Script::messages().isEmpty());
        }
        // No headword looks like another: every one is stored without blanks at its ends.
        v.document().words().forEach([](const CWordData &e) {
            const QString h = CodePage::toUnicode(e.GetHeadword());
            QCOMPARE(h, Characters::trimBlanks(h).toString());
        });
        QCOMPARE(v.wordList()->displayTexts().count("pes"), 1);
        // The list and the document hold the same number of entries.
        QCOMPARE(v.wordList()->GetCount(), v.document().words().GetCount());
        if (headword.isEmpty()) {
            // The five starting entries, with "pes" untouched.
            QCOMPARE(v.document().words().GetCount(), 5);
            QCOMPARE(meaningsOf(v.document().words(), "pes"), (QStringList{"dog", "hound"}));
            QVERIFY(!v.document().isModified());
        } else {
            QCOMPARE(meaningsOf(v.document().words(), headword), stored);
            QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));
        }
    }

    // Control characters cannot be seen: typed or pasted, they are refused
    // with a message and the dialog stays open.
    void controlCharactersRefused_data()
    {
        // clang-format off
        QTest::addColumn<QString>("box");  // "word", "meanings" or "find"
        // Pasted text is used so that control characters reach the box through a paste.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        // Tab and line feed have names in the message; other control characters are given only by
        // code point.
        QTest::newRow("tab inside a headword") << "word" << "p\tes"
            << "Heslo obsahuje neviditelný řídicí znak tabulátor (U+0009). Odstraňte ho, prosím.";
        QTest::newRow("line feed in a headword") << "word" << "pes\nkocka"
            << "Heslo obsahuje neviditelný řídicí znak konec řádku (U+000A). Odstraňte ho, prosím.";
        QTest::newRow("escape in a meaning") << "meanings" << "dog\ncu\x1Br"
            << "Význam na řádku 2 obsahuje neviditelný řídicí znak U+001B. Odstraňte ho, prosím.";
        // Empty lines count as well: the third line holds the delete character.
        QTest::newRow("delete after an empty line") << "meanings" << "dog\n\n\x7F"
            << "Význam na řádku 3 obsahuje neviditelný řídicí znak U+007F. Odstraňte ho, prosím.";
        // A C1 control code is refused just as the C0 ones are.
        QTest::newRow("C1 control in a meaning") << "meanings" << "dog\u0085"
            << "Význam na řádku 1 obsahuje neviditelný řídicí znak U+0085. Odstraňte ho, prosím.";
        // The find dialog gives its own message for the same check.
        QTest::newRow("find text") << "find" << "p\x01"
            << "Hledaný text obsahuje neviditelný řídicí znak U+0001. Odstraňte ho, prosím.";
        // clang-format on
    }
    // Runs once per row; the find row opens the find dialog and the others the new-word dialog.
    void controlCharactersRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        CDictView &v = start();
        bool stayedOpen = false;
        Script::queueDialog([&](QDialog &d) {
            // The dialog is made active and the test waits for some widget to get the keys before
            // sending any.
            QApplication::setActiveWindow(&d);
            QTRY_VERIFY(QApplication::focusWidget());
            if (box == "find") {
                // The find dialog has to open with the keys in its box.
                QTRY_COMPARE(QApplication::focusWidget(), d.findChild<QWidget *>("editFind"));
                paste(pasted);
                // Return tries to accept; visibility afterwards shows whether the find was
                // refused.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                stayedOpen = d.isVisible();
                // The find branch ends here; the lines below cover only the word dialog.
                return;
            }
            auto *word = d.findChild<QLineEdit *>("editWord");
            auto *meanings = d.findChild<QPlainTextEdit *>("editMeanings");
            // The word dialog opens with the keys in the headword box.
            QTRY_COMPARE(QApplication::focusWidget(), word);
            if (box == "word") {
                paste(pasted);
                // The meaning is valid, so only the pasted headword can be refused.
                meanings->setPlainText("dog");
            } else {
                word->setText("kocour");
                // Tab moves the keys from the headword box to the meanings box.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), meanings);
                paste(pasted);
            }
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
            stayedOpen = d.isVisible();
        });
        if (box == "find")
            v.OnFindWord();
        else
            v.OnNewWord();
        // The dialog stays open after the refusal.
        QVERIFY(stayedOpen);
        // Exactly the expected message is shown, and no other.
        QCOMPARE(Script::messageTexts(), QStringList{message});
        QCOMPARE(v.document().words().GetCount(), 5);
        // A refused find adds nothing to the find history.
        QVERIFY(v.document().findHistory().empty());
        QVERIFY(!v.document().isModified());
    }

    // F4 and OK without a change leave the entry as it was, byte for byte,
    // whatever its meanings hold; the saved file is the file it came from.
    void editUnchangedKeepsBytes_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("headword");
        // Raw stored meanings, written straight to the file by writeEntry.
        QTest::addColumn<QList<QByteArray>>("meanings");
        QTest::newRow("line feed inside") << QByteArray("pes") << QList<QByteArray>{"dog\nhound", "cur"};
        QTest::newRow("carriage return inside") << QByteArray("pes") << QList<QByteArray>{"dog\rhound"};
        QTest::newRow("CR LF inside") << QByteArray("pes") << QList<QByteArray>{"cur", "dog\r\nhound"};
        // A line break at the end of a meaning is part of its stored bytes.
        QTest::newRow("line break at the end") << QByteArray("pes") << QList<QByteArray>{"dog\r\n", "cur"};
        QTest::newRow("line breaks only") << QByteArray("pes") << QList<QByteArray>{"\n", "\r\n\r", "x"};
        // Empty meanings sit among non-empty ones.
        QTest::newRow("empty meanings") << QByteArray("pes") << QList<QByteArray>{"", "dog", ""};
        QTest::newRow("only an empty meaning") << QByteArray("pes") << QList<QByteArray>{""};
        QTest::newRow("several empty meanings") << QByteArray("pes") << QList<QByteArray>{"dog", "", "", "cur"};
        // Blanks at the ends, which a typed entry would lose, including a raw byte 0xA0.
        QTest::newRow("blanks at the ends") << QByteArray(" pes\t") << QList<QByteArray>{" dog ", "\xA0" "cur\t"};
        // Control bytes in both the headword and the meanings, which a typed entry would refuse.
        QTest::newRow("control characters") << QByteArray("p\x01" "es") << QList<QByteArray>{"a\x1B" "b", "\x7F"};
        QTest::newRow("bytes the code page leaves undefined") << QByteArray("pes\x98")
                                                              << QList<QByteArray>{"\x81", "dog\x83"};
        // clang-format on
    }
    // Runs once per row: opens a one-entry file, confirms the edit dialog unchanged, and saves.
    void editUnchangedKeepsBytes()
    {
        QFETCH(QByteArray, headword);
        QFETCH(QList<QByteArray>, meanings);
        // Written by writeEntry, so the file holds the row's exact bytes.
        QVERIFY(writeEntry("a.dct", headword, meanings));
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        // An empty row list keeps the files written just above.
        CDictView &v = start({});
        // The file's bytes before the edit, to compare with the file after saving.
        const QByteArray before = readFile("a.dct");
        // The dictionary has one entry, so row 0 is that entry.
        clickLine(0);
        Script::queueDialog([](QDialog &d) {
            QApplication::setActiveWindow(&d);
            QTRY_COMPARE(QApplication::focusWidget(), d.findChild<QWidget *>("editWord"));
            // Return confirms without any change to either box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        v.OnEditWord();
        // Nothing in the unchanged text is refused, not even the control bytes.
        QVERIFY(Script::messages().isEmpty());
        // Confirmed, not refused.
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - a.dct*"));
        QCOMPARE(v.document().words().GetCount(), 1);
        QCOMPARE(v.wordList()->GetCount(), 1);
        // Looks the entry up by its raw headword bytes, which must not have been trimmed.
        const CWordData *entry = v.document().find(headword.toStdString());
        QVERIFY(entry);
        QCOMPARE(meaningBytes(*entry), meanings);
        QVERIFY(v.OnSaveDictionary());
        // Saving gives the file back exactly as it was before the edit.
        QCOMPARE(readFile("a.dct"), before);
    }

    // An edited meaning is taken as typed, one per line; the meanings around
    // it, unchanged, keep their bytes.
    void editSomeMeaningsKeepsTheRest_data()
    {
        // The entry below shows as "a", "b", "", "old", "x", "y", " kept ".
        // clang-format off
        QTest::addColumn<QString>("box");
        // The stored meanings expected after OK, as raw bytes.
        QTest::addColumn<QList<QByteArray>>("expected");
        // Only "old" changes; "a\nb", "x\ry" and " kept " keep their bytes, including the carriage
        // return and the blanks.
        QTest::newRow("one edited") << "a\nb\n\nnew\nx\ny\n kept "
            << QList<QByteArray>{"a\nb", "", "new", "x\ry", " kept "};
        // The edited line is trimmed, while the untouched " kept " keeps its blanks.
        QTest::newRow("one edited with blanks") << "a\nb\n\n\tnew \nx\ny\n kept "
            << QList<QByteArray>{"a\nb", "", "new", "x\ry", " kept "};
        // Changing "a" breaks the two-line "a\nb" into separate typed lines, and the retyped
        // "kept" loses its blanks.
        QTest::newRow("first and last edited") << "A\nb\n\nold\nx\ny\nkept"
            << QList<QByteArray>{"A", "b", "", "old", "x\ry", "kept"};
        // Deleting the "old" line removes that one meaning.
        QTest::newRow("one removed") << "a\nb\n\nx\ny\n kept "
            << QList<QByteArray>{"a\nb", "", "x\ry", " kept "};
        // A new line becomes a new meaning at its place.
        QTest::newRow("one added") << "a\nb\n\nold\nnew one\nx\ny\n kept "
            << QList<QByteArray>{"a\nb", "", "old", "new one", "x\ry", " kept "};
        // A typed empty line is dropped, while the stored empty meaning stays.
        QTest::newRow("an empty line added") << "a\nb\n\n\nold\nx\ny\n kept "
            << QList<QByteArray>{"a\nb", "", "old", "x\ry", " kept "};
        // Changing one line of "a\nb" turns both of its lines into separate meanings.
        QTest::newRow("a line of a two-line meaning edited") << "a\nB\n\nold\nx\ny\n kept "
            << QList<QByteArray>{"a", "B", "", "old", "x\ry", " kept "};
        // clang-format on
    }
    // Runs once per row: the box is replaced with the row's text and OK is clicked.
    void editSomeMeaningsKeepsTheRest()
    {
        QFETCH(QString, box);
        QFETCH(QList<QByteArray>, expected);
        // An entry that contains a line feed, an empty meaning, a carriage return and padded
        // blanks.
        QVERIFY(writeEntry("a.dct", "pes", {"a\nb", "", "old", "x\ry", " kept "}));
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        CDictView &v = start({});
        clickLine(0);
        QString shown;
        Script::queueDialog([&](QDialog &d) {
            auto *meanings = d.findChild<QPlainTextEdit *>("editMeanings");
            // The box's text before the change, to check how stored meanings are shown.
            shown = meanings->toPlainText();
            meanings->setPlainText(box);
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        v.OnEditWord();
        // A carriage return inside a meaning is shown as a line break, like a line feed, and the
        // blanks are kept.
        QCOMPARE(shown, QStringLiteral("a\nb\n\nold\nx\ny\n kept "));
        QVERIFY(Script::messages().isEmpty());
        QCOMPARE(meaningBytes(*v.document().find("pes")), expected);
        // The pane is redrawn with the edited entry.
        QCOMPARE(meaningBytes(v.pane()->currentWord()), expected);
    }

    // A stored meaning comes back only whole: all its lines, in a row, once.
    void editMatchesWholeMeanings_data()
    {
        // clang-format off
        QTest::addColumn<QList<QByteArray>>("stored");
        // The whole text put into the meanings box.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<QByteArray>>("expected");
        // The last line of "a\nx" equals "x", but the first meaning alone is matched, so only "x"
        // remains.
        QTest::newRow("the last meaning ends like the first") << QList<QByteArray>{"x", "a\nx"} << "x"
                                                              << QList<QByteArray>{"x"};
        // The line "a" is matched as part of "q\na"; the separate meaning "a" is not kept.
        QTest::newRow("the last meaning is the first one's last line") << QList<QByteArray>{"q\na", "a"} << "q\na"
                                                                       << QList<QByteArray>{"q\na"};
        // One typed line brings back at most one stored meaning.
        QTest::newRow("two equal meanings, one left") << QList<QByteArray>{"a", "a"} << "a" << QList<QByteArray>{"a"};
        // After the swap only "p\nq" matches whole; " r " is taken as typed and trimmed to "r".
        QTest::newRow("swapped: the longer one kept") << QList<QByteArray>{"p\nq", " r "} << " r \np\nq"
                                                      << QList<QByteArray>{"r", "p\nq"};
        // Breaking the run of "p\nq" turns all three lines into separate typed meanings.
        QTest::newRow("a line moved out of a meaning") << QList<QByteArray>{"p\nq", "r"} << "p\nr\nq"
                                                       << QList<QByteArray>{"p", "r", "q"};
        // So many lines between two edits that they are matched one by one.
        QList<QByteArray> many, manyKept;
        QStringList manyBox;
        for (int i = 0; i < 1200; ++i) {
            // Meanings 50, 150, … 1150 have two lines joined by CR LF; all others end in a space.
            // For example, i = 50 gives "50\r\n50" and i = 7 gives "7 ".
            const QByteArray m = QByteArray::number(i) + (i % 100 == 50 ? "\r\n" + QByteArray::number(i) : " ");
            many << m;
            // Only the first and last meanings are replaced; each one between them is expected
            // with its exact bytes.
            manyKept << (i == 0 || i == 1199 ? "zmena" : m);
            // The box shows CR LF as a plain line break, as the dialog displays it.
            manyBox << (i == 0 || i == 1199 ? "zmena" : QString::fromLatin1(m).replace("\r\n", "\n"));
        }
        QTest::newRow("many meanings, the first and last edited") << many << manyBox.join('\n') << manyKept;
        // clang-format on
    }
    // Runs once per row: one file, one edit, and a byte comparison of the result.
    void editMatchesWholeMeanings()
    {
        QFETCH(QList<QByteArray>, stored);
        QFETCH(QString, box);
        QFETCH(QList<QByteArray>, expected);
        QVERIFY(writeEntry("a.dct", "pes", stored));
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        CDictView &v = start({});
        clickLine(0);
        Script::queueDialog([&](QDialog &d) {
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText(box);
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        v.OnEditWord();
        // None of the rows causes a refusal message.
        QVERIFY(Script::messages().isEmpty());
        QCOMPARE(meaningBytes(*v.document().find("pes")), expected);
    }

    // The same edit made with the keys: the line of "old" retyped.
    void editOneMeaningWithTheKeys()
    {
        // The same stored meanings as above, without the padded last one.
        QVERIFY(writeEntry("a.dct", "pes", {"a\nb", "", "old", "x\ry"}));
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        CDictView &v = start({});
        clickLine(0);
        Script::queueDialog([&](QDialog &d) {
            QApplication::setActiveWindow(&d);
            QTRY_COMPARE(QApplication::focusWidget(), d.findChild<QWidget *>("editWord"));
            // Tab moves from the headword box to the meanings box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget *>("editMeanings"));
            // Ctrl+Home goes to the start of the text; three Downs then reach the fourth line,
            // "old".
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // Shift+End selects the rest of that line, so the typing below replaces it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
            // The typed text has blanks at both ends, which the stored meaning must not keep.
            for (const QChar c : QStringLiteral(" nový "))
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        v.OnEditWord();
        // Only the retyped line changes, trimmed and in the stored encoding; the other meanings
        // keep their bytes.
        QCOMPARE(meaningBytes(*v.document().find("pes")),
                 (QList<QByteArray>{"a\nb", "", QByteArray::fromStdString(cp("nový")), "x\ry"}));
    }

    void editWord()
    {
        CDictView &v = start();
        // A dialog is queued to show that OnEditWord does not open one when nothing is selected.
        Script::queueDialog([](QDialog &) {});
        v.OnEditWord();  // nothing selected: no dialog
        // No dialog ran.
        QCOMPARE(Script::dialogsRun(), 0);
        Script::reset();

        clickLine(lineOf("pes"));
        QString shown;
        Script::queueDialog([&shown](QDialog &d) {
            shown = d.findChild<QPlainTextEdit *>("editMeanings")->toPlainText();
            QCOMPARE(d.findChild<QLineEdit *>("editWord")->text(), QStringLiteral("pes"));
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText("dog\nmutt");
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        v.OnEditWord();
        // The dialog shows the stored meanings one per line.
        QCOMPARE(shown, QStringLiteral("dog\nhound"));
        QCOMPARE(meaningsOf(v.document().words(), "pes"), (QStringList{"dog", "mutt"}));
        int n = 0;
        CWordData::StringArray drawn;
        // Fills the array with the meanings the pane is drawing and n with their count.
        v.pane()->currentWord().GetMeanings(drawn, n);
        QCOMPARE(drawn, (CWordData::StringArray{"dog", "mutt"}));
        // The edited headword stays selected.
        QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), QStringLiteral("pes"));
        QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));

        // Cancel changes nothing, not even the flag.
        QVERIFY(v.OnSaveDictionary());
        Script::queueDialog([](QDialog &d) { d.reject(); });
        v.OnEditWord();
        QVERIFY(!v.document().isModified());
    }

    // Changing the headword in the edit dialog moves the entry to the new name.
    void editRenames()
    {
        CDictView &v = start();
        clickLine(lineOf("pes"));
        Script::queueDialog(fillWordDialog("psisko", "doggy"));
        v.OnEditWord();
        // The old headword is gone from the document.
        QVERIFY(!v.document().words().find("pes"));
        QCOMPARE(meaningsOf(v.document().words(), "psisko"), QStringList{"doggy"});
        QVERIFY(!v.wordList()->displayTexts().contains("pes"));
        QCOMPARE(v.wordList()->displayTexts().count("psisko"), 1);
        QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), QStringLiteral("psisko"));
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("psisko"));
        // A rename leaves the number of entries as it was.
        QCOMPARE(v.document().words().GetCount(), 5);
    }

    void editRenamesOntoAnother_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        // Each row queues a different answer to the replace question.
        QTest::newRow("yes") << int(Platform::Yes);
        QTest::newRow("no") << int(Platform::No);
        // clang-format on
    }
    // Runs once per row: renames "pes" to the existing "hroch".
    void editRenamesOntoAnother()
    {
        QFETCH(int, answer);
        CDictView &v = start();
        clickLine(lineOf("pes"));
        Script::queueDialog(fillWordDialog("hroch", "big"));
        Script::queueAnswer(answer);
        v.OnEditWord();
        // Renaming onto an existing headword asks the same replace question as adding does.
        QCOMPARE(Script::messageTexts(), QStringList{"Heslo hroch uz ve vokarelu je. Chcete nahradit jeho vyznamy?"});
        if (answer == Platform::Yes) {
            QVERIFY(!v.document().words().find("pes"));
            QCOMPARE(meaningsOf(v.document().words(), "hroch"), QStringList{"big"});
            // With Yes, "pes" and the old "hroch" become one entry, so four rows remain, and
            // "hroch" sorts before "chobotnice".
            QCOMPARE(v.wordList()->displayTexts(), (QStringList{"hroch", "chobotnice", "Kočka", "kůň"}));
            QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), QStringLiteral("hroch"));
        } else {
            QCOMPARE(meaningsOf(v.document().words(), "pes"), (QStringList{"dog", "hound"}));
            QCOMPARE(meaningsOf(v.document().words(), "hroch"), QStringList{"hippo"});
            // With No, both entries and all five rows stay as they were.
            QCOMPARE(v.wordList()->GetCount(), 5);
            QVERIFY(!v.document().isModified());
        }
    }

    void deleteWord_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        // Each row queues a different answer to the delete question.
        QTest::newRow("yes") << int(Platform::Yes);
        QTest::newRow("no") << int(Platform::No);
        // clang-format on
    }
    // Runs once per row: first with nothing selected, then with "Kočka" selected.
    void deleteWord()
    {
        QFETCH(int, answer);
        CDictView &v = start();
        // With nothing selected, nothing is asked.
        v.OnDeleteWord();  // nothing selected: no question
        QVERIFY(Script::messages().isEmpty());

        clickLine(lineOf("Kočka"));
        Script::queueAnswer(answer);
        v.OnDeleteWord();
        QCOMPARE(Script::messages().size(), 1);
        QCOMPARE(Script::messages().constFirst().text, QStringLiteral("Chcete smazat heslo:Kočka?"));
        QCOMPARE(Script::messages().constFirst().caption, QStringLiteral("Potvrzeni"));
        // The delete question offers Yes and No.
        QCOMPARE(Script::messages().constFirst().buttons, Platform::Buttons::YesNo);
        if (answer == Platform::Yes) {
            QVERIFY(!v.document().words().find(cp("Kočka")));
            QCOMPARE(v.wordList()->GetCount(), 4);
            // Yes removes the row, leaves nothing selected, and empties the pane.
            QCOMPARE(v.wordList()->getCurSel(), -1);
            QVERIFY(v.pane()->isPaneEmpty());
            QCOMPARE(v.windowTitle(), QStringLiteral("Vokarel - zvirata.dct*"));
        } else {
            QCOMPARE(v.wordList()->GetCount(), 5);
            // No keeps the entry drawn and the document unmodified.
            QVERIFY(!v.pane()->isPaneEmpty());
            QVERIFY(!v.document().isModified());
        }
    }

    void findWordDialog_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typed");
        // The key that closes the dialog after typing, passed as an int.
        QTest::addColumn<int>("key");
        // The row expected to be selected; empty means that no row may be selected.
        QTest::addColumn<QString>("selected");  // empty: nothing
        // "ko" finds "Kočka" regardless of case.
        QTest::newRow("prefix any case") << "ko" << int(Qt::Key_Return) << "Kočka";
        // "h" matches only the headword that begins with it.
        QTest::newRow("first of several") << "h" << int(Qt::Key_Return) << "hroch";
        // Upper-case "CH" finds "chobotnice".
        QTest::newRow("czech ch") << "CH" << int(Qt::Key_Return) << "chobotnice";
        // A cancelled find does nothing: no selection, no history.
        QTest::newRow("escape") << "ko" << int(Qt::Key_Escape) << "";
        // clang-format on
    }
    // Runs once per row: types into the find box and closes the dialog with the row's key.
    void findWordDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, selected);
        CDictView &v = start();
        Script::queueDialog([&](QDialog &d) {
            auto *edit = d.findChild<QLineEdit *>("editFind");
            // The find box accepts at most 70 characters.
            QCOMPARE(edit->maxLength(), 70);
            QCOMPARE(d.windowTitle(), QStringLiteral("       Zadejte heslo:"));
            // The dialog opens with the keys in its box.
            QApplication::setActiveWindow(&d);
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            // Types the text key by key into the box that has focus.
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        });
        v.OnFindWord();
        if (selected.isEmpty()) {
            QCOMPARE(v.wordList()->getCurSel(), -1);
            QVERIFY(v.pane()->isPaneEmpty());
            QVERIFY(v.document().findHistory().empty());
        } else {
            QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), selected);
            QCOMPARE(CodePage::toUnicode(v.pane()->currentWord().GetHeadword()), selected);
            // A successful find stores the typed text, in the stored encoding, as the only history
            // entry.
            QCOMPARE(v.document().findHistory(), std::deque<std::string>{cp(typed)});
        }
        // Finding never marks the document as modified.
        QVERIFY(!v.document().isModified());
    }

    // Calls FindHeadword directly, with no dialog.
    void findWithoutMatch()
    {
        CDictView &v = start();
        clickLine(lineOf("pes"));
        // Counts how often the find history announces a change.
        QSignalSpy changed(&v, &CDictView::findHistoryChanged);
        // With no match the call returns false and leaves the selection and pane alone.
        QVERIFY(!v.FindHeadword("xyz"));
        QCOMPARE(v.wordList()->getDisplayText(v.wordList()->getCurSel()), QStringLiteral("pes"));
        QCOMPARE(v.pane()->currentWord().GetHeadword(), std::string("pes"));
        // The unmatched text is still recorded in the history, and the change is signalled.
        QCOMPARE(v.document().findHistory(), std::deque<std::string>{"xyz"});
        QCOMPARE(changed.count(), 1);
        // A failed find shows no message.
        QVERIFY(Script::messages().isEmpty());
    }

    // Checks how duplicates and the size limit shape the history.
    void findHistory()
    {
        CDictView &v = start();
        QSignalSpy changed(&v, &CDictView::findHistoryChanged);
        v.FindHeadword("pes");
        // A repeated text is not added again and raises no signal.
        v.FindHeadword("pes");
        // "Pes" differs from "pes" by case, so it is a new entry.
        v.FindHeadword("Pes");
        QCOMPARE(v.document().findHistory(), (std::deque<std::string>{"pes", "Pes"}));
        QCOMPARE(changed.count(), 2);
        // 2 + 49 = 51 texts, one more than the 50 the history keeps.
        for (int i = 0; i < 49; ++i)
            v.FindHeadword("t" + std::to_string(i));
        // The oldest entry, "pes", is dropped, so the history holds 50 with "Pes" at the front.
        QCOMPARE(int(v.document().findHistory().size()), 50);
        QCOMPARE(v.document().findHistory().front(), std::string("Pes"));
        QCOMPARE(v.document().findHistory().back(), std::string("t48"));
        // An entry already there stays where it is.
        v.FindHeadword("t3");
        QCOMPARE(v.document().findHistory().back(), std::string("t48"));
        // Repeating "t3" raised no signal: 2 + 49 = 51 signals, as before.
        QCOMPARE(changed.count(), 51);
    }

    // A find that matches a row the document does not hold.
    void findAfterDisagreementEmptiesThePane()
    {
        CDictView &v = start();
        clickLine(lineOf("pes"));
        // "aaa" exists only in the list and sorts before every real headword.
        v.wordList()->AddString("aaa");
        // "aa" matches that row, so the find reports success.
        QVERIFY(v.FindHeadword("aa"));
        QCOMPARE(Script::messageTexts(), QStringList{"Neco se posralo"});
        // The entry is missing, so the disagreement message appears and the pane is emptied, not
        // left showing "pes".
        QVERIFY(v.pane()->isPaneEmpty());
    }

    // The pane is painted by hand; a screen reader reads it as one text,
    // and hears when another entry is drawn.
    void paneIsReadAloud()
    {
        // Routes the pane's announcements to recordAnnouncement for this test.
        CDictView &v = start();
        MeaningPane *pane = v.pane();
        g_announced.clear();
        g_announcer = pane;
        MeaningPane::s_announce = recordAnnouncement;
        // The scope guard puts the library hook back when the function exits, including early
        // exits from a failed QCOMPARE, so later tests announce as normal.
        auto restore = qScopeGuard([] { MeaningPane::s_announce = &QAccessible::updateAccessibility; });

        // The pane must expose an accessible interface of its own.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pane);
        QVERIFY(iface);
        // A read-only editable text with a fixed name, so a screen reader reads it as one block of
        // text.
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Významy"));
        QVERIFY(iface->state().readOnly);
        // The text interface gives the character count and ranges checked below.
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);

        // Drawn straight on the pane, with no list selection.
        pane->DrawWord(CWordData(cp("slovo"), {cp("word"), cp("term"), cp("výraz (kniž.)")}, 3));
        // The headword comes first and then each meaning on its own line, numbered from 1.
        const QString three = QStringLiteral("slovo\n1. word\n2. term\n3. výraz (kniž.)");
        QCOMPARE(text->characterCount(), three.size());
        QCOMPARE(text->text(0, text->characterCount()), three);
        // The Value text is the same full text.
        QCOMPARE(iface->text(QAccessible::Value), three);
        // Drawing through the list changes the text and the announcement in the same way.
        clickLine(lineOf("pes"));
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("pes\n1. dog\n2. hound"));
        // Erasing leaves no text.
        pane->EraseWord();
        QCOMPARE(text->characterCount(), 0);
        // Three announcements in order, the last one empty for the erase.
        QCOMPARE(g_announced, (QStringList{three, "pes\n1. dog\n2. hound", ""}));
    }

    // The pane follows the desktop's palette: on a dark base its own blue
    // and red are lightened until they read well; on a light one every
    // colour is exactly the classic one.
    void paneColors_data()
    {
        // clang-format off
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        // Black on white is the plain light case.
        QTest::newRow("light") << paletteWith(Qt::white, Qt::black) << false;
        // A base of f0f0f0 still counts as light, and the expected background is exact white, not
        // the palette's grey.
        QTest::newRow("light grey base: still the classic white") << paletteWith(QColor(0xf0, 0xf0, 0xf0), Qt::black)
                                                                  << false;
        // Light text on dark grey counts as dark.
        QTest::newRow("dark grey") << paletteWith(QColor(0x2b, 0x2b, 0x2b), QColor(0xe6, 0xe6, 0xe6)) << true;
        QTest::newRow("black") << paletteWith(Qt::black, Qt::white) << true;
        // A dark blue base makes the blue headword the hardest to read.
        QTest::newRow("dark blue base") << paletteWith(QColor(0x10, 0x18, 0x40), QColor(0xf0, 0xf0, 0xf0)) << true;
        // clang-format on
    }
    // Runs once per row: checks the chosen colours, then checks that painting uses them.
    void paneColors()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        // A static function of the palette, so it can be checked without any widget.
        const MeaningPane::Colors c = MeaningPane::colorsFor(palette);
        // On a light base all four colours are the classic fixed values, whatever the palette
        // holds.
        if (!dark) {
            QCOMPARE(c.background, QColor(Qt::white));
            QCOMPARE(c.text, QColor(0, 0, 0));
            QCOMPARE(c.headword, QColor(0, 0, 255));
            QCOMPARE(c.numbers, QColor(255, 0, 0));
        } else {
            // On a dark base the background and text come from the palette unchanged.
            QCOMPARE(c.background, palette.color(QPalette::Base));
            QCOMPARE(c.text, palette.color(QPalette::Text));
            // The headword and the numbers must each have a contrast of at least 4.5 against the
            // background.
            QVERIFY2(contrast(c.headword, c.background) >= 4.5, qPrintable(c.headword.name()));
            QVERIFY2(contrast(c.numbers, c.background) >= 4.5, qPrintable(c.numbers.name()));
            // The lightened headword must still be mainly blue, and the numbers mainly red.
            QVERIFY2(c.headword.blue() > c.headword.red() && c.headword.blue() > c.headword.green(),
                     qPrintable(c.headword.name()));
            QVERIFY2(c.numbers.red() > c.numbers.green() && c.numbers.red() > c.numbers.blue(),
                     qPrintable(c.numbers.name()));
        }

        // And it paints with them.
        MeaningPane pane;
        pane.setPalette(palette);
        pane.resize(300, 120);
        // A headword and two numbered meanings, so the headword, number and text colours should
        // all be painted.
        pane.DrawWord(CWordData(cp("MMM"), {cp("WWWW"), cp("xx")}, 2));
        // Renders the pane offscreen into an image.
        const QImage image = pane.grab().toImage();
        // A point near the bottom right lies below the text and must show the background.
        QCOMPARE(image.pixelColor(image.width() - 30, image.height() - 5), c.background);
        QSet<QRgb> used;
        // Collects every pixel value in the image.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                used.insert(image.pixel(x, y));
        }
        // Each of the three colours must appear exactly on at least one pixel.
        for (const QColor &colour : {c.headword, c.numbers, c.text})
            QVERIFY2(used.contains(colour.rgb()), qPrintable(colour.name()));
    }
};

// Creates the application and runs every private slot, with init() and cleanup() around each one
// and around each data row.
QTEST_MAIN(TestDictView)
#include "tst_dictview.moc"
