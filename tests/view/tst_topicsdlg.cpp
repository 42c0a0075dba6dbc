// The topics editor and the filing of a headword under a topic, headless.
#include "testutil.h"
#include "view/dictview.h"
#include "view/topicsdlg.h"
#include "widgets/sortedlistbox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>

using Script = Platform::Script;

namespace {

QByteArray bytes(const QString &text)
{
    // The text in the code page the topics file is stored in, for writing and comparing file
    // bytes.
    return QByteArray::fromStdString(cp(text));
}

// The identity of the file the path names: a rewrite gives a new one.
ino_t inode(const char *path)
{
    // Zeroed so a failed `stat` leaves nothing uninitialised.
    struct stat st = {};
    // 0 when `stat` fails, so a missing file compares as inode 0.
    return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Each test writes temata.txt (or leaves it absent), builds and shows the dialog, then acts on
// widgets found by object name and checks the file bytes after OK or Storno.
class TestTopicsDlg : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    std::unique_ptr<CTopicsDlg> m_dlg;

    // "-" writes no file, so the dialog meets whatever temata.txt is (usually absent); an empty
    // QByteArray instead writes an empty file, which loads as zero topics with no message.
    CTopicsDlg &open(const QByteArray &file = QByteArray("-"))
    {
        if (file != "-")
            writeFile("temata.txt", file);
        m_dlg = std::make_unique<CTopicsDlg>();
        m_dlg->show();
        return *m_dlg;
    }
    // Widgets are looked up by object name each time, so a test fails at the lookup if a name
    // changes.
    QListWidget *list() const { return m_dlg->findChild<QListWidget *>("topicList"); }
    QPlainTextEdit *box() const { return m_dlg->findChild<QPlainTextEdit *>("wordBox"); }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    QString selected() const
    {
        const auto s = list()->selectedItems();
        // Empty when nothing is selected, as after every topic has been removed.
        return s.isEmpty() ? QString() : s.first()->text();
    }
    // `indexOf` gives -1 for a label that is not shown, and `setCurrentRow(-1)` then clears the
    // current row.
    void select(const QString &text) { list()->setCurrentRow(items().indexOf(text)); }
    QStringList topicNames() const
    {
        QStringList out;
        // Reads the dialog's `m_topics` directly, in stored order; the list shows the topics in a
        // different order.
        for (int t = 0; t < m_dlg->m_topics.GetCount(); ++t)
            out << CodePage::toUnicode(m_dlg->m_topics.name(t));
        return out;
    }
    // A real mouse click, so the button must exist and be enabled to have an effect.
    void click(const char *button) { QTest::mouseClick(m_dlg->findChild<QPushButton *>(button), Qt::LeftButton); }
    // Types a new label into the open in-place editor and presses Enter.
    void typeLabel(const QString &text)
    {
        auto *editor = list()->findChild<QLineEdit *>("labelEditor");
        QVERIFY(editor);
        editor->setText(text);
        // Enter in the in-place editor asks the list to commit the new label.
        QTest::keyClick(editor, Qt::Key_Return);
        // The list commits an edit on its next turn.
        QTRY_VERIFY(!list()->findChild<QLineEdit *>("labelEditor")
                    || !list()->findChild<QLineEdit *>("labelEditor")->isVisible());
        // Lets whatever the commit triggered run before the test continues.
        QCoreApplication::processEvents();
    }

private slots:
    void init() { m_session.start(); }
    void cleanup()
    {
        m_dlg.reset();
        QCOMPARE(m_session.finish(), 0);
    }

    void orderAndSelectionAfterLoad()
    {
        CTopicsDlg &d = open("[A]\r\na1\r\na2\r\n[B]\r\n[C]\r\nc1\r\n\r\nc2\r\n");
        // Topics are listed newest first, so a file order of A, B, C shows as C, B, A, and the
        // first listed one is selected.
        QCOMPARE(d.windowTitle(), QStringLiteral("Tematicke okruhy hesel"));
        QCOMPARE(items(), (QStringList{"C", "B", "A"}));
        QCOMPARE(selected(), QStringLiteral("C"));
        // Words shown one per line; the blank line between c1 and c2 is kept.
        QCOMPARE(box()->toPlainText(), QStringLiteral("c1\n\nc2"));
        QVERIFY(!box()->isReadOnly());
        QVERIFY(Script::messages().isEmpty());
    }

    void outcomesWithoutTopics_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        // No file: one message, no topics, read-only box.
        QTest::newRow("no file") << QByteArray("-") << QStringList{"Nemuzu nacist soubor s tematy."};
        // A word before the first "[...]" header makes the file refused.
        QTest::newRow("refused") << QByteArray("slovo\r\n[A]\r\n") << QStringList{"Chyba ve strukture souboru temata.txt"};
        // An empty file is valid: no topics and no message.
        QTest::newRow("empty") << QByteArray("") << QStringList();
        // clang-format on
    }
    void outcomesWithoutTopics()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        open(file);
        QCOMPARE(Script::messageTexts(), messages);
        QCOMPARE(list()->count(), 0);
        QVERIFY(box()->isReadOnly());
    }

    // A file that was refused, or cannot be read, opens the editor read-only:
    // nothing can be typed that OK would then drop, and OK writes nothing.
    void refusedFileOpensReadOnly_data()
    {
        // clang-format off
        QTest::addColumn<bool>("unreadable");  // else refused
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("note");
        QTest::newRow("refused") << false << "Chyba ve strukture souboru temata.txt"
                                 << "Soubor temata.txt nelze upravit: jeho první řádek není název tématu v hranatých závorkách.";
        QTest::newRow("unreadable") << true << "Nemuzu nacist soubor s tematy."
                                    << "Soubor „temata.txt“ nelze otevřít: ";
        // clang-format on
    }
    void refusedFileOpensReadOnly()
    {
        QFETCH(bool, unreadable);
        QFETCH(QString, message);
        QFETCH(QString, note);
        // A word before any header, which makes the file refused.
        const QByteArray file = "slovo\r\n[A]\r\n";
        if (unreadable)
            QVERIFY(QDir().mkdir("temata.txt"));
        CTopicsDlg &d = open(unreadable ? QByteArray("-") : file);
        QCOMPARE(Script::messageTexts(), QStringList{message});
        auto *label = d.findChild<QLabel *>("readOnlyNote");
        QVERIFY(label && label->isVisible());
        QVERIFY2(label->text().startsWith(note), qPrintable(label->text()));
        // At the top, above the list.
        QVERIFY(label->geometry().bottom() < list()->geometry().top());
        QVERIFY(!d.findChild<QPushButton *>("addTopic")->isEnabled());
        QVERIFY(!d.findChild<QPushButton *>("removeTopic")->isEnabled());
        QVERIFY(box()->isReadOnly());
        // Adding a topic is also ignored when called directly, not only through the disabled
        // button.
        d.OnAddTopic();
        QCOMPARE(list()->count(), 0);
        QApplication::setActiveWindow(&d);
        box()->setFocus();
        // Keys are sent only after the box really has focus, so the empty text proves the box
        // refused them rather than that the keys went elsewhere.
        QTRY_COMPARE(QApplication::focusWidget(), box());
        QTest::keyClicks(QApplication::focusWidget(), "pes");
        QCOMPARE(box()->toPlainText(), QString());
        click("okButton");
        QVERIFY(!d.isVisible());
        // OK still accepts the dialog; it just writes nothing.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Script::messageTexts(), QStringList{message});
        if (unreadable)
            QVERIFY(QFileInfo("temata.txt").isDir());
        else
            QCOMPARE(readFile("temata.txt"), file);
    }

    void addWithoutFileCreatesIt()
    {
        CTopicsDlg &d = open();
        QCOMPARE(Script::messageTexts(), QStringList{"Nemuzu nacist soubor s tematy."});
        const auto *note = d.findChild<QLabel *>("readOnlyNote");
        // A missing file is not refused; the editor stays editable and shows no read-only note.
        QVERIFY(!note || !note->isVisible());
        click("addTopic");
        QCOMPARE(items(), QStringList{"Nové téma"});
        if (auto *editor = list()->findChild<QLineEdit *>("labelEditor"))
            QTest::keyClick(editor, Qt::Key_Escape);
        click("okButton");
        QVERIFY(!d.isVisible());
        // OK creates the file, holding the one topic with its CRLF header.
        QCOMPARE(readFile("temata.txt"), bytes("[Nové téma]\r\n"));
    }

    // Each new topic is offered the first name no topic has, so that two
    // new topics never share one (and their words never mix).
    void addOffersUniqueNames()
    {
        // "Nové téma 2" is taken, so the first offer is the free "Nové téma".
        CTopicsDlg &d = open(bytes("[A]\r\n[Nové téma 2]\r\n[C]\r\nc\r\n"));
        click("addTopic");
        // A new topic goes to the top of the list and is selected with an empty, editable box and
        // the label editor open.
        QCOMPARE(items(), (QStringList{"Nové téma", "C", "Nové téma 2", "A"}));
        QCOMPARE(selected(), QStringLiteral("Nové téma"));
        QCOMPARE(box()->toPlainText(), QString());
        QVERIFY(!box()->isReadOnly());
        QVERIFY(list()->findChild<QLineEdit *>("labelEditor"));
        typeLabel("D");
        box()->setPlainText("d");
        // After the rename to "D", "Nové téma" is free again and is offered once more.
        click("addTopic");
        QCOMPARE(items().first(), QStringLiteral("Nové téma"));
        box()->setPlainText("n1");
        click("addTopic");
        // Both "Nové téma" and "Nové téma 2" are now taken, so the next offer is "Nové téma 3".
        QCOMPARE(items().first(), QStringLiteral("Nové téma 3"));
        box()->setPlainText("n3");
        // After a removal its name is free again.
        select("Nové téma 2");
        // "Nové téma 2" has no words, so it goes without a question and its name is free again.
        click("removeTopic");
        click("addTopic");
        QCOMPARE(items().first(), QStringLiteral("Nové téma 2"));
        // Stored order is the file's topics, then new ones in the order they were added; a topic
        // added again goes at the end.
        QCOMPARE(topicNames(), (QStringList{"A", "C", "D", "Nové téma", "Nové téma 3", "Nové téma 2"}));
        click("okButton");
        QVERIFY(!d.isVisible());
        // The file is written in stored order; a topic without words is written as just its
        // header.
        QCOMPARE(readFile("temata.txt"),
                 bytes("[A]\r\n[C]\r\nc\r\n[D]\r\nd\r\n[Nové téma]\r\nn1\r\n[Nové téma 3]\r\nn3\r\n[Nové téma 2]\r\n"));
    }

    // Enter on the offered name keeps it; that is no clash with itself.
    void offeredNameIsKept()
    {
        CTopicsDlg &d = open("[A]\r\n[B]\r\n");
        click("addTopic");
        QApplication::setActiveWindow(&d);
        // The new topic's label editor opens with the focus, ready for typing.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "labelEditor");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!list()->findChild<QLineEdit *>("labelEditor")
                    || !list()->findChild<QLineEdit *>("labelEditor")->isVisible());
        // Keeping the offered name shows no "topic already exists" message.
        QVERIFY(Script::messages().isEmpty());
        QCOMPARE(items().first(), QStringLiteral("Nové téma"));
        click("okButton");
        QCOMPARE(readFile("temata.txt"), bytes("[A]\r\n[B]\r\n[Nové téma]\r\n"));
    }

    void rename_data()
    {
        // clang-format off
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("accepted");
        // Renaming onto the existing "B" is refused with a message, and the topic keeps "A".
        QTest::newRow("onto another topic") << "B" << false;
        QTest::newRow("unchanged: kept as it is") << "A" << true;
        QTest::newRow("fresh name") << "Zvířata" << true;
        // An empty name is accepted like any fresh one.
        QTest::newRow("empty name") << "" << true;
        // clang-format on
    }
    void rename()
    {
        QFETCH(QString, newName);
        QFETCH(bool, accepted);
        CTopicsDlg &d = open("[A]\r\na\r\n[B]\r\nb\r\n");
        select("A");
        list()->editItem(list()->item(items().indexOf("A")));
        typeLabel(newName);
        if (accepted) {
            QVERIFY(Script::messages().isEmpty());
            // The renamed topic is still listed after "B".
            QCOMPARE(items(), (QStringList{"B", newName}));
        } else {
            QCOMPARE(Script::messageTexts(), QStringList{"Zadane tema jiz existuje.Zvolte prosim jiny nazev."});
            QCOMPARE(items(), (QStringList{"B", "A"}));
        }
        // The words typed now stay with the renamed topic.
        box()->setPlainText("nove");
        click("okButton");
        QVERIFY(!d.isVisible());
        const QString name = accepted ? newName : QStringLiteral("A");
        // The topic is written in its original place, first, under its final name, with the words
        // typed after the rename.
        QCOMPARE(readFile("temata.txt"), bytes("[" + name + "]\r\nnove\r\n[B]\r\nb\r\n"));
    }

    // Closing the dialog while a name is being edited commits nothing into
    // a dialog that is going (no message about a taken name, no crash).
    void destroyedWhileEditingAName()
    {
        open("[A]\r\n[B]\r\n");
        list()->editItem(list()->item(items().indexOf("A")));
        auto *editor = list()->findChild<QLineEdit *>("labelEditor");
        QVERIFY(editor);
        // A name that clashes with "B", so a commit would show the "topic already exists" message.
        editor->setText("B");
        // The editor commits when it loses the focus, as it does when its window goes.
        QApplication::setActiveWindow(m_dlg.get());
        // Focus is given to the editor so that destroying the dialog takes it away, the moment a
        // commit would run.
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        m_dlg.reset();
        // No message shows that nothing was committed into the dialog as it went.
        QVERIFY(Script::messages().isEmpty());
    }

    void wordsWithEmptyLines()
    {
        open("[A]\r\n[B]\r\n");
        select("A");
        // Words are taken from the box when another topic is selected; blank and trailing empty
        // lines drop out of edited text.
        box()->setPlainText("pes\n\nkočka\n");
        select("B");
        select("A");
        QCOMPARE(box()->toPlainText(), QStringLiteral("pes\nkočka"));
    }

    // A typed line is one word, however the box wraps it on screen.
    void longTypedWordIsOneWord()
    {
        CTopicsDlg &d = open("[A]\r\n");
        // 150 + 3 + 150 = 303 characters on one line, long enough to wrap in the box.
        const QString longWord = QString(150, 'w') + " a " + QString(150, 'z');
        box()->setPlainText(longWord + "\nkrátké");
        // Shown on more lines than it has: the box wraps the long one.
        QTRY_VERIFY(box()->document()->documentLayout()->documentSize().height() > 2);
        click("okButton");
        QVERIFY(!d.isVisible());
        // The file gets exactly two words: the wrapped line stays one word.
        QCOMPARE(readFile("temata.txt"), bytes("[A]\r\n" + longWord + "\r\nkrátké\r\n"));
    }

    // A word of a million characters: its beginning is shown at once, the
    // topic is not edited here, and OK writes it back byte for byte.
    void hugeWordIsShownInPart()
    {
        // B is the last topic in the file, so it is listed first and selected on opening.
        const QByteArray file = "[A]\r\na\r\n[B]\r\nkrátké\r\n" + QByteArray(1000000, 'w') + "\r\n";
        CTopicsDlg &d = open(bytes(QString::fromUtf8(file)));
        QCOMPARE(selected(), QStringLiteral("B"));
        QVERIFY(box()->isReadOnly());
        // The box shows the first 10000 characters of the huge word followed by an ellipsis, and
        // stays read-only.
        QCOMPARE(box()->toPlainText(), "krátké\n" + QString(10000, 'w') + QChar(0x2026));
        select("A");
        QVERIFY(!box()->isReadOnly());
        box()->setPlainText("a\nb");
        select("B");
        // Returning to B makes the box read-only again, while A's edit is kept.
        QVERIFY(box()->isReadOnly());
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"),
                 bytes(QString::fromUtf8("[A]\r\na\r\nb\r\n[B]\r\nkrátké\r\n" + QByteArray(1000000, 'w') + "\r\n")));
    }

    void textTheCodePageCannotHoldIsTakenBack()
    {
        open("[A]\r\nstare\r\n");
        box()->moveCursor(QTextCursor::End);
        // Cyrillic letters the code page cannot hold.
        box()->insertPlainText("кот");
        // The insertion is undone and one message lists the refused characters separated by
        // spaces.
        QCOMPARE(box()->toPlainText(), QStringLiteral("stare"));
        QCOMPARE(Script::messageTexts(), QStringList{"Text obsahuje znaky, ktere vokarel neumi ulozit: к о т"});
    }

    // Typed the way a user types: into the box that has the focus.
    void aWordBeginningWithABracketIsTakenBack()
    {
        open("[A]\r\nstare\r\n");
        QApplication::setActiveWindow(m_dlg.get());
        box()->setFocus();
        box()->moveCursor(QTextCursor::End);
        QTRY_COMPARE(QApplication::focusWidget(), box());
        // Enter, then "[B": a word would start with "[", so that character is taken back and "B"
        // stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "[B");
        QCOMPARE(box()->toPlainText(), QStringLiteral("stare\nB"));
        QCOMPARE(Script::messageTexts(),
                 QStringList{"Slovo nelze uložit: slovo začínající „[“ by v souboru témat bylo názvem tématu."});
        // A bracket after the start of the word is accepted.
        QTest::keyClicks(QApplication::focusWidget(), " [x]");
        click("okButton");
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nstare\r\nB [x]\r\n"));
    }

    void remove_data()
    {
        // clang-format off
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QString>("boxAfter");
        // The list shows C, B, A.
        QTest::newRow("second item: the first is selected") << "B" << "C" << "c";
        QTest::newRow("first item: the new first is selected") << "C" << "B" << "b";
        // Removing the last listed topic selects the one before it.
        QTest::newRow("last item") << "A" << "B" << "b";
        // clang-format on
    }
    void remove()
    {
        QFETCH(QString, removed);
        QFETCH(QString, selectedAfter);
        QFETCH(QString, boxAfter);
        open("[A]\r\na\r\n[B]\r\nb\r\n[C]\r\nc\r\n");
        select(removed);
        // A topic with words is removed only after a Yes.
        Script::queueAnswer(Platform::Yes);
        click("removeTopic");
        QVERIFY(!items().contains(removed));
        QCOMPARE(selected(), selectedAfter);
        QCOMPARE(box()->toPlainText(), boxAfter);
        // One word uses the singular form "slovo".
        QCOMPARE(Script::messageTexts(),
                 QStringList{"Téma " + removed + " obsahuje 1 slovo. Opravdu ho odebrat i se slovy?"});
    }

    // A topic with words goes only after "Ano"; "Ne", the default, keeps it.
    // The count is of the words the topic holds now, the box's included.
    void removeAsks_data()
    {
        // clang-format off
        QTest::addColumn<QString>("topic");
        // "-" leaves the box as loaded; any other value replaces its text before the removal.
        QTest::addColumn<QString>("typed");     // "-": the box as shown
        QTest::addColumn<int>("answer");        // 0: no question
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("after");  // the file after OK
        // The Czech count forms are tested: 1 slovo, 2 slova, 5 slov.
        const QByteArray file = bytes("[Zvířata]\r\npes\r\nkočka\r\n[Prázdné]\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
        QTest::newRow("Ano removes") << "Zvířata" << "-" << int(Platform::Yes)
            << "Téma Zvířata obsahuje 2 slova. Opravdu ho odebrat i se slovy?"
            << bytes("[Prázdné]\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
        QTest::newRow("Ne keeps") << "Zvířata" << "-" << int(Platform::No)
            << "Téma Zvířata obsahuje 2 slova. Opravdu ho odebrat i se slovy?" << file;
        QTest::newRow("five words") << "Čísla" << "-" << int(Platform::No)
            << "Téma Čísla obsahuje 5 slov. Opravdu ho odebrat i se slovy?" << file;
        QTest::newRow("empty topic goes without asking") << "Prázdné" << "-" << 0 << ""
            << bytes("[Zvířata]\r\npes\r\nkočka\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
        QTest::newRow("words typed into an empty topic count") << "Prázdné" << "myš" << int(Platform::No)
            << "Téma Prázdné obsahuje 1 slovo. Opravdu ho odebrat i se slovy?"
            << bytes("[Zvířata]\r\npes\r\nkočka\r\n[Prázdné]\r\nmyš\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
        // With every word deleted from the box, the topic counts as empty and goes without asking.
        QTest::newRow("words deleted from the box do not") << "Zvířata" << "" << 0 << ""
            << bytes("[Prázdné]\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
        // clang-format on
    }
    void removeAsks()
    {
        QFETCH(QString, topic);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QByteArray, after);
        CTopicsDlg &d = open(bytes("[Zvířata]\r\npes\r\nkočka\r\n[Prázdné]\r\n[Čísla]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n"));
        select(topic);
        if (typed != "-")
            box()->setPlainText(typed);
        if (answer)
            Script::queueAnswer(answer);
        click("removeTopic");
        if (answer) {
            QCOMPARE(Script::messages().size(), 1);
            const Platform::ShownMessage &asked = Script::messages().front();
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.caption, QStringLiteral("Potvrzeni"));
            QCOMPARE(asked.buttons, Platform::Buttons::YesNo);
            // No is the default button, so Enter alone keeps the topic.
            QCOMPARE(asked.defaultAnswer, int(Platform::No));
        } else {
            QVERIFY(Script::messages().isEmpty());
        }
        // A removal happened when no question was asked or when Yes was given.
        const bool removed = !answer || answer == Platform::Yes;
        QCOMPARE(items().contains(topic), !removed);
        if (!removed) {
            // Nothing changed: the topic is shown as it was.
            QCOMPARE(selected(), topic);
            // The words the box shows when typed is "-".
            const QMap<QString, QString> shown{{"Zvířata", "pes\nkočka"}, {"Čísla", "1\n2\n3\n4\n5"}};
            QCOMPARE(box()->toPlainText(), typed == "-" ? shown.value(topic) : typed);
        }
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), after);
    }

    void removeEverythingThenOk()
    {
        CTopicsDlg &d = open("[A]\r\na\r\n[B]\r\n");
        // B has no words, so it goes at once; A, with one word, needs the queued Yes.
        click("removeTopic");  // B, empty: no question
        Script::queueAnswer(Platform::Yes);
        click("removeTopic");
        QCOMPARE(list()->count(), 0);
        // With no topics left the box is cleared and read-only.
        QVERIFY(box()->isReadOnly());
        QCOMPARE(box()->toPlainText(), QString());
        click("removeTopic");  // nothing selected: nothing happens
        click("okButton");
        QVERIFY(!d.isVisible());
        // OK writes the file empty: every topic was removed.
        QCOMPARE(readFile("temata.txt"), QByteArray());
    }

    // OK without an edit writes nothing, not even the same bytes again: a
    // header with a blank after it, trailing empty lines, and whatever
    // another writer did meanwhile all stay.
    void okWithoutEditLeavesTheFile_data()
    {
        // clang-format off
        QTest::addColumn<int>("meanwhile");  // 0 nothing, 1 F5, 2 an import
        QTest::newRow("untouched") << 0;
        QTest::newRow("F5 filed a word meanwhile") << 1;
        QTest::newRow("lessons imported meanwhile") << 2;
        // clang-format on
    }
    void okWithoutEditLeavesTheFile()
    {
        QFETCH(int, meanwhile);
        // A header with a space after it, and two empty lines at the end, which a rewrite would
        // not produce again.
        CTopicsDlg &d = open("[A] \r\na\r\n[B]\r\nb\r\n\r\n\r\n");
        QCOMPARE(items(), (QStringList{"B", "A"}));
        select("A");
        select("B");
        // The box shows the empty words too; left as shown, they stay.
        QCOMPARE(box()->toPlainText(), QStringLiteral("b\n\n"));
        if (meanwhile == 1) {
            // A word filed under A by F5 while the editor is open.
            QVERIFY(AddWordToTopic("A", "x"));
        } else if (meanwhile == 2) {
            TopicList lessons;
            lessons.setWords(lessons.addTopic("Lekce 1"), {"l"});
            // Lesson topics appended to the file while the editor is open.
            QVERIFY(TopicFile::appendTopics(lessons));
        }
        const QByteArray before = readFile("temata.txt");
        // With the inode compared too, even a rewrite with identical bytes would fail the test.
        const ino_t id = inode("temata.txt");
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), before);
        QCOMPARE(inode("temata.txt"), id);
        QVERIFY(Script::messages().isEmpty());
    }

    // Words the user typed go in beside those filed or imported meanwhile.
    void editsKeepWhatOthersWroteMeanwhile()
    {
        CTopicsDlg &d = open("[A]\r\na\r\n[B]\r\nb\r\n");
        select("A");
        box()->setPlainText("a\nmoje");
        select("B");
        list()->editItem(list()->item(items().indexOf("B")));
        typeLabel("C");
        // Words filed by others under A and B (now renamed C) after the editor loaded.
        QVERIFY(AddWordToTopic("A", "x"));
        QVERIFY(AddWordToTopic("B", "y"));
        TopicList lessons;
        lessons.setWords(lessons.addTopic("Lekce 1"), {"l"});
        QVERIFY(TopicFile::appendTopics(lessons));
        click("okButton");
        QVERIFY(!d.isVisible());
        // Others' words come before the user's in each topic; the renamed topic keeps its words
        // under "C"; the appended lessons topic stays at the end.
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\na\r\nmoje\r\n[C]\r\ny\r\nb\r\n[Lekce 1]\r\nl\r\n"));
        QVERIFY(Script::messages().isEmpty());
    }

    // When an edit cannot apply as made, both sides' words are kept and one
    // message says so.
    void conflictIsSaidOnce()
    {
        CTopicsDlg &d = open("[A]\r\na\r\n[B]\r\nb\r\n");
        select("A");
        list()->editItem(list()->item(items().indexOf("A")));
        typeLabel("C");
        select("B");
        Script::queueAnswer(Platform::Yes);
        click("removeTopic");
        QCOMPARE(items(), QStringList{"C"});
        // Meanwhile another copy removed A and filed a word under B.
        QVERIFY(writeFile("temata.txt", "[B]\r\nx\r\nb\r\n"));
        click("okButton");
        QVERIFY(!d.isVisible());
        // B loses the word it had at load but keeps the new "x"; A's words come back under "C".
        QCOMPARE(readFile("temata.txt"), QByteArray("[B]\r\nx\r\n[C]\r\na\r\n"));
        // Two messages: the removal question, then one message that explains both conflicts.
        QCOMPARE(Script::messages().size(), 2);  // the removal's question, then this
        QCOMPARE(Script::messages().last().text,
                 QStringLiteral("Soubor temata.txt mezitím změnil jiný program nebo jiná kopie Vokarelu. "
                                "Aby se nic neztratilo:\n"
                                "– Téma „B“ mělo být odebráno, ale mezitím dostalo nová slova; zůstává jen s nimi.\n"
                                "– Téma „A“ mezitím někdo odebral; je znovu uloženo pod názvem „C“ s vašimi slovy."));
    }

    // Sections of one name are one topic in the editor, and are written as one.
    void duplicateTopicsAreOne()
    {
        // "[A]" and "[A] " with a trailing space name the same topic.
        CTopicsDlg &d = open("[A]\r\nx\r\n[B]\r\n[A] \r\nx\r\ny\r\n");
        QCOMPARE(items(), (QStringList{"B", "A"}));
        select("A");
        // Both sections' words in one topic, with the repeated "x" listed once.
        QCOMPARE(box()->toPlainText(), QStringLiteral("x\ny"));
        box()->setPlainText("x\ny\nz");
        click("okButton");
        QVERIFY(!d.isVisible());
        // Written as one section, in the first section's place.
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\ny\r\nz\r\n[B]\r\n"));
    }

    // A no-break space (0xA0) in a word stays one when its topic is edited.
    void noBreakSpaceStays()
    {
        CTopicsDlg &d = open("[A]\r\nvelmi\xA0rychle\r\n");
        box()->moveCursor(QTextCursor::End);
        box()->insertPlainText("\nnovy");
        click("okButton");
        QVERIFY(!d.isVisible());
        // The byte comes back unchanged beside the new word.
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nvelmi\xA0rychle\r\nnovy\r\n"));
    }

    void stornoLeavesTheFile()
    {
        const QByteArray file = bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nmodrá\r\n");
        CTopicsDlg &d = open(file);
        click("addTopic");
        typeLabel("Nové");
        box()->setPlainText("x\ny");
        select("Barvy");
        click("removeTopic");
        // Storno drops the add, the rename, the typed words and the removal; the file keeps its
        // bytes.
        click("cancelButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), file);
    }

    void fileThatCannotBeWritten()
    {
        CTopicsDlg &d = open();
        // Clears the load message so the later check sees only the save failure.
        Script::reset();
        click("addTopic");
        typeLabel("A");
        // A directory named temata.txt makes the write fail.
        QVERIFY(QDir().mkdir("temata.txt"));
        click("okButton");
        QCOMPARE(Script::messageTexts(), QStringList{"Nemuzu ulozit soubor s tematy."});
        // The dialog stays open after a failed write so the user can try OK again.
        QVERIFY(d.isVisible());
        QVERIFY(QDir().rmdir("temata.txt"));
        click("okButton");
        QVERIFY(!d.isVisible());
        // After the directory is gone, the second OK writes the file.
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\n"));
    }

    void theViewOpensTheEditor()
    {
        writeFile("temata.txt", "[A]\r\n");
        CDictView view;
        QStringList seen;
        // The view runs the editor through Script; the queued action reads the list's labels and
        // rejects the dialog.
        Script::queueDialog([&seen](QDialog &d) {
            for (QListWidget *l : d.findChildren<QListWidget *>())
                for (int i = 0; i < l->count(); ++i)
                    seen << l->item(i)->text();
            d.reject();
        });
        view.OnTopics();
        QCOMPARE(seen, QStringList{"A"});
    }

    // --- Filing a headword ---------------------------------------------------

    void assign_data()
    {
        // clang-format off
        QTest::addColumn<QString>("chosen");  // empty: nothing chosen
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");
        // Barvy appears as two sections, the second one empty.
        const QByteArray before = bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nčervená\r\n[jídlo]\r\n[Barvy]\r\n");
        // Filed once, and the two "Barvy" sections become one.
        QTest::newRow("chosen, ok") << "Barvy" << true
                                    << bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nmodrá\r\nčervená\r\n[jídlo]\r\n");
        QTest::newRow("chosen, cancel") << "Barvy" << false << before;
        // OK with nothing chosen writes nothing.
        QTest::newRow("nothing chosen, ok") << "" << true << before;
        // clang-format on
    }
    void assign()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        writeFile("temata.txt", bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nčervená\r\n[jídlo]\r\n[Barvy]\r\n"));
        writeDictionary("barvy.dct", {{"modrá", "blue"}, {"pes", "dog"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=barvy.dct\r\n");
        CDictView view;
        startWith([&](StartLoad &load) { view.onCreate(load); });
        // With no headword selected, nothing opens, so the dialog count stays 0.
        view.OnAssignTopic();  // no headword selected: nothing opens
        QCOMPARE(Script::dialogsRun(), 0);

        // The first headword in the sorted list, "modrá".
        view.wordList()->setCurSel(0);
        QString caption;
        QStringList offered;
        int initial = 0;
        Script::queueDialog([&](QDialog &d) {
            caption = d.windowTitle();
            auto *combo = d.findChild<QComboBox *>("topicCombo");
            QApplication::setActiveWindow(&d);
            // The topic combo gets the focus when the dialog opens.
            QTRY_COMPARE(QApplication::focusWidget(), combo);
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            initial = combo->currentIndex();
            if (!chosen.isEmpty())
                combo->setCurrentIndex(offered.indexOf(chosen));
            QTest::mouseClick(d.findChild<QPushButton *>(ok ? "okButton" : "cancelButton"), Qt::LeftButton);
        });
        view.OnAssignTopic();
        QCOMPARE(caption, QStringLiteral("Zaradit heslo 'modrá' pod tema:"));
        // Topics are offered once each, sorted regardless of letter case.
        QCOMPARE(offered, (QStringList{"Barvy", "jídlo", "Zvířata"}));
        // -1: no topic is preselected.
        QCOMPARE(initial, -1);
        QCOMPARE(readFile("temata.txt"), after);
        // No wrk.txt is left next to the file.
        QVERIFY(!QFile::exists("wrk.txt"));
    }

    // The dialog closes either way, but a word that was not filed is said so.
    void assignFailureIsSaid_data()
    {
        // clang-format off
        QTest::addColumn<QString>("headword");
        QTest::addColumn<bool>("removeFile");
        QTest::addColumn<QString>("message");
        // A headword beginning with "[" would read as a header, so it is refused.
        QTest::newRow("a headword the file would read as a topic") << "[bio] pes" << false << "Heslo nelze zařadit pod téma: slovo začínající „[“ by v souboru témat bylo názvem tématu.";
        // The file is removed while the dialog is open; the message only has to name temata.txt.
        QTest::newRow("the file removed meanwhile") << "pes" << true << "temata.txt";
        // clang-format on
    }
    void assignFailureIsSaid()
    {
        QFETCH(QString, headword);
        QFETCH(bool, removeFile);
        QFETCH(QString, message);
        const QByteArray before = "[A]\r\na\r\n";
        writeFile("temata.txt", before);
        writeDictionary("d.dct", {{headword, "meaning"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=d.dct\r\n");
        CDictView view;
        startWith([&](StartLoad &load) { view.onCreate(load); });
        view.wordList()->setCurSel(0);
        Script::queueDialog([&](QDialog &d) {
            d.findChild<QComboBox *>("topicCombo")->setCurrentIndex(0);
            if (removeFile)
                QFile::remove("temata.txt");
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        view.OnAssignTopic();
        // Exactly one message is shown for a word that was not filed.
        QCOMPARE(Script::messageTexts().size(), 1);
        QVERIFY2(Script::messageTexts().front().contains(message), qPrintable(Script::messageTexts().front()));
        // A removed file is not recreated; a kept one keeps its bytes.
        QCOMPARE(QFile::exists("temata.txt"), !removeFile);
        if (!removeFile)
            QCOMPARE(readFile("temata.txt"), before);
    }
};

QTEST_MAIN(TestTopicsDlg)
#include "tst_topicsdlg.moc"
