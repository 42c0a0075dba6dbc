// The topics editor and the filing of a headword under a topic, headless.
#include "platform/sortedlistbox.h"
#include "testutil.h"
#include "view/dictview.h"
#include "view/topicsdlg.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace testutil;
using platform::Script;

namespace {

QByteArray bytes(const QString &text)
{
    return QByteArray::fromStdString(cp(text));
}

}  // namespace

class TestTopicsDlg : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    std::unique_ptr<CTopicsDlg> m_dlg;

    CTopicsDlg &open(const QByteArray &file = QByteArray("-"))
    {
        if (file != "-")
            writeFile("temata.txt", file);
        m_dlg = std::make_unique<CTopicsDlg>();
        m_dlg->show();
        return *m_dlg;
    }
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
        return s.isEmpty() ? QString() : s.first()->text();
    }
    void select(const QString &text) { list()->setCurrentRow(items().indexOf(text)); }
    QStringList topicNames() const
    {
        QStringList out;
        for (int t = 0; t < m_dlg->m_topics.GetCount(); ++t)
            out << codepage::toUnicode(m_dlg->m_topics.Name(t));
        return out;
    }
    void click(const char *button) { QTest::mouseClick(m_dlg->findChild<QPushButton *>(button), Qt::LeftButton); }
    // Types a new label into the open in-place editor and presses Enter.
    void typeLabel(const QString &text)
    {
        auto *editor = list()->findChild<QLineEdit *>("labelEditor");
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list commits an edit on its next turn.
        QTRY_VERIFY(!list()->findChild<QLineEdit *>("labelEditor")
                    || !list()->findChild<QLineEdit *>("labelEditor")->isVisible());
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
        QCOMPARE(d.windowTitle(), QStringLiteral("Tematicke okruhy hesel"));
        QCOMPARE(items(), (QStringList{"C", "B", "A"}));
        QCOMPARE(selected(), QStringLiteral("C"));
        QCOMPARE(box()->toPlainText(), QStringLiteral("c1\n\nc2"));
        QVERIFY(!box()->isReadOnly());
        QVERIFY(Script::messages().isEmpty());
    }

    void outcomesWithoutTopics_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no file") << QByteArray("-") << QStringList{"Nemuzu nacist soubor s tematy."};
        QTest::newRow("refused") << QByteArray("slovo\r\n[A]\r\n") << QStringList{"Chyba ve strukture souboru temata.txt"};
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

    void refusedFileIsNeverOverwritten()
    {
        const QByteArray file = "slovo\r\n[A]\r\n";
        CTopicsDlg &d = open(file);
        click("addTopic");
        typeLabel("Nové");
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(readFile("temata.txt"), file);
    }

    void addWithoutFileCreatesIt()
    {
        CTopicsDlg &d = open();
        click("addTopic");
        QCOMPARE(items(), QStringList{"Nové Téma 1"});
        if (auto *editor = list()->findChild<QLineEdit *>("labelEditor"))
            QTest::keyClick(editor, Qt::Key_Escape);
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), bytes("[Nové Téma 1]\r\n"));
    }

    void addNamesByCount()
    {
        open("[A]\r\n[B]\r\n[C]\r\nc\r\n");
        click("addTopic");
        QCOMPARE(items(), (QStringList{"Nové Téma 4", "C", "B", "A"}));
        QCOMPARE(selected(), QStringLiteral("Nové Téma 4"));
        QCOMPARE(box()->toPlainText(), QString());
        QVERIFY(!box()->isReadOnly());
        QVERIFY(list()->findChild<QLineEdit *>("labelEditor"));
        typeLabel("D");
        QCOMPARE(items().first(), QStringLiteral("D"));
        // After a removal the count is lower, so the name comes again.
        select("B");
        click("removeTopic");
        click("addTopic");
        QCOMPARE(items().first(), QStringLiteral("Nové Téma 4"));
        QCOMPARE(topicNames(), (QStringList{"A", "C", "D", "Nové Téma 4"}));
    }

    // Enter on the offered name keeps it; that is no clash with itself.
    void offeredNameIsKept()
    {
        CTopicsDlg &d = open("[A]\r\n[B]\r\n");
        click("addTopic");
        QApplication::setActiveWindow(&d);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "labelEditor");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!list()->findChild<QLineEdit *>("labelEditor")
                    || !list()->findChild<QLineEdit *>("labelEditor")->isVisible());
        QVERIFY(Script::messages().isEmpty());
        QCOMPARE(items().first(), QStringLiteral("Nové Téma 3"));
        click("okButton");
        QCOMPARE(readFile("temata.txt"), bytes("[A]\r\n[B]\r\n[Nové Téma 3]\r\n"));
    }

    void rename_data()
    {
        // clang-format off
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("onto another topic") << "B" << false;
        QTest::newRow("unchanged: kept as it is") << "A" << true;
        QTest::newRow("fresh name") << "Zvířata" << true;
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
        editor->setText("B");
        // The editor commits when it loses the focus, as it does when its window goes.
        QApplication::setActiveWindow(m_dlg.get());
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        m_dlg.reset();
        QVERIFY(Script::messages().isEmpty());
    }

    void wordsWithEmptyLines()
    {
        open("[A]\r\n[B]\r\n");
        select("A");
        box()->setPlainText("pes\n\nkočka\n");
        select("B");
        select("A");
        QCOMPARE(box()->toPlainText(), QStringLiteral("pes\nkočka"));
    }

    // A typed line is one word, however the box wraps it on screen.
    void longTypedWordIsOneWord()
    {
        CTopicsDlg &d = open("[A]\r\n");
        const QString longWord = QString(150, 'w') + " a " + QString(150, 'z');
        box()->setPlainText(longWord + "\nkrátké");
        // Shown on more lines than it has: the box wraps the long one.
        QTRY_VERIFY(box()->document()->documentLayout()->documentSize().height() > 2);
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), bytes("[A]\r\n" + longWord + "\r\nkrátké\r\n"));
    }

    // A word of a million characters: its beginning is shown at once, the
    // topic is not edited here, and OK writes it back byte for byte.
    void hugeWordIsShownInPart()
    {
        const QByteArray file = "[A]\r\na\r\n[B]\r\nkrátké\r\n" + QByteArray(1000000, 'w') + "\r\n";
        CTopicsDlg &d = open(bytes(QString::fromUtf8(file)));
        QCOMPARE(selected(), QStringLiteral("B"));
        QVERIFY(box()->isReadOnly());
        QCOMPARE(box()->toPlainText(), "krátké\n" + QString(10000, 'w') + QChar(0x2026));
        select("A");
        QVERIFY(!box()->isReadOnly());
        box()->setPlainText("a\nb");
        select("B");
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
        box()->insertPlainText("кот");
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "[B");
        QCOMPARE(box()->toPlainText(), QStringLiteral("stare\nB"));
        QCOMPARE(Script::messageTexts(),
                 QStringList{"Slovo nelze uložit: slovo začínající „[“ by v souboru témat bylo názvem tématu."});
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
        click("removeTopic");
        QVERIFY(!items().contains(removed));
        QCOMPARE(selected(), selectedAfter);
        QCOMPARE(box()->toPlainText(), boxAfter);
        QVERIFY(Script::messages().isEmpty());
    }

    void removeEverythingThenOk()
    {
        CTopicsDlg &d = open("[A]\r\na\r\n[B]\r\n");
        click("removeTopic");
        click("removeTopic");
        QCOMPARE(list()->count(), 0);
        QVERIFY(box()->isReadOnly());
        QCOMPARE(box()->toPlainText(), QString());
        click("removeTopic");  // nothing selected: nothing happens
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), QByteArray());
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
        click("cancelButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), file);
    }

    void fileThatCannotBeWritten()
    {
        QVERIFY(QDir().mkdir("temata.txt"));
        CTopicsDlg &d = open();
        Script::reset();
        click("addTopic");
        typeLabel("A");
        click("okButton");
        QCOMPARE(Script::messageTexts(), QStringList{"Nemuzu ulozit soubor s tematy."});
        QVERIFY(d.isVisible());
        QVERIFY(QDir().rmdir("temata.txt"));
        click("okButton");
        QVERIFY(!d.isVisible());
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\n"));
    }

    void theViewOpensTheEditor()
    {
        writeFile("temata.txt", "[A]\r\n");
        CDictView view;
        QStringList seen;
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
        const QByteArray before = bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nčervená\r\n[jídlo]\r\n[Barvy]\r\n");
        QTest::newRow("chosen, ok") << "Barvy" << true
                                    << bytes("[Zvířata]\r\npes\r\n[Barvy]\r\nmodrá\r\nčervená\r\n[jídlo]\r\n[Barvy]\r\nmodrá\r\n");
        QTest::newRow("chosen, cancel") << "Barvy" << false << before;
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
        view.OnCreate();
        view.OnAssignTopic();  // no headword selected: nothing opens
        QCOMPARE(Script::dialogsRun(), 0);

        view.wordList()->SetCurSel(0);
        QString caption;
        QStringList offered;
        int initial = 0;
        Script::queueDialog([&](QDialog &d) {
            caption = d.windowTitle();
            auto *combo = d.findChild<QComboBox *>("topicCombo");
            QApplication::setActiveWindow(&d);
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
        QCOMPARE(offered, (QStringList{"Barvy", "Barvy", "jídlo", "Zvířata"}));
        QCOMPARE(initial, -1);
        QCOMPARE(readFile("temata.txt"), after);
        QVERIFY(!QFile::exists("wrk.txt"));
    }

    // The dialog closes either way, but a word that was not filed is said so.
    void assignFailureIsSaid_data()
    {
        // clang-format off
        QTest::addColumn<QString>("headword");
        QTest::addColumn<bool>("removeFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("a headword the file would read as a topic") << "[bio] pes" << false << "Heslo nelze zařadit pod téma: slovo začínající „[“ by v souboru témat bylo názvem tématu.";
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
        view.OnCreate();
        view.wordList()->SetCurSel(0);
        Script::queueDialog([&](QDialog &d) {
            d.findChild<QComboBox *>("topicCombo")->setCurrentIndex(0);
            if (removeFile)
                QFile::remove("temata.txt");
            QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        view.OnAssignTopic();
        QCOMPARE(Script::messageTexts().size(), 1);
        QVERIFY2(Script::messageTexts().front().contains(message), qPrintable(Script::messageTexts().front()));
        QCOMPARE(QFile::exists("temata.txt"), !removeFile);
        if (!removeFile)
            QCOMPARE(readFile("temata.txt"), before);
    }
};

QTEST_MAIN(TestTopicsDlg)
#include "tst_topicsdlg.moc"
