// The main window: size, menu, accelerators, toolbar, status bar, the find
// box cycle, the About box and the guarded close, headless.
#include "app/findcombo.h"
#include "app/findtoolbar.h"
#include "app/mainframe.h"
#include "guitestutil.h"
#include "platform/lockkeys.h"
#include "version.h"
#include "view/dictview.h"
#include "view/meaningpane.h"
#include "widgets/sortedlistbox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>

using Script = Platform::Script;

// Each test builds a fresh main window on a four-word dictionary through start(); init begins the
// scripted session that answers message boxes, dialogs and file dialogs, and cleanup destroys the
// window and then requires the session's finish() to return 0.
class TestMainFrame : public QObject
{
    Q_OBJECT

    ScriptedSession m_session;
    // Held by pointer so each test builds its own window and cleanup can destroy it before the
    // session finishes.
    std::unique_ptr<CMainFrame> m_frame;

    CMainFrame &start()
    {
        // Kočka is capitalised and kůň has Czech letters, so sorting and matching ignore neither;
        // the settings name this file as last opened, which sets the title to Vokarel -
        // zvirata.dct.
        writeDictionary("zvirata.dct", {{"pes", "dog"}, {"Kočka", "cat"}, {"kůň", "horse"}, {"koza", "goat"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=zvirata.dct\r\n");
        m_frame = std::make_unique<CMainFrame>();
        startWith([&](StartLoad &load) { m_frame->onCreate(load); });
        m_frame->show();
        (void)QTest::qWaitForWindowExposed(m_frame.get());
        return *m_frame;
    }

    QAction *action(const char *name) const { return m_frame->findChild<QAction *>(name); }
    // The find box is the widget of the toolbar's first action, as toolBarAndPrompts checks.
    CFindCombo *combo() const { return m_frame->toolBar()->m_wndCombo; }
    QStringList comboItems() const
    {
        QStringList items;
        for (int i = 0; i < combo()->count(); ++i)
            items << combo()->itemText(i);
        return items;
    }
    // Types into the find box as a user does: a click leaves the focus
    // there, and every key goes to the window's focused widget.
    void typeAndEnter(const QString &text, Qt::Key enter = Qt::Key_Return)
    {
        QApplication::setActiveWindow(m_frame.get());
        QTest::mouseClick(combo()->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(combo()->hasFocus() || combo()->lineEdit()->hasFocus());
        QWidget *focus = QApplication::focusWidget();
        // Ctrl+A then Delete empty what an earlier call left, since the box keeps its last text
        // after a find.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Delete);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(combo()->currentText(), text);
        // Key_Enter is the keypad key and carries KeypadModifier; both it and Return must start a
        // find.
        QTest::keyClick(focus, enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

private slots:
    void init() { m_session.start(); }
    void cleanup()
    {
        m_frame.reset();
        // The window goes first, so whatever it does while being destroyed still happens inside
        // the session.
        QCOMPARE(m_session.finish(), 0);
    }

    void sizeAndCaption()
    {
        CMainFrame &f = start();
        QCOMPARE(f.size(), QSize(550, 403));
        QCOMPARE(f.minimumSize(), QSize(550, 403));
        // The minimum equals the start size, so a smaller resize leaves the window at 550 by 403.
        f.resize(300, 200);
        QCOMPARE(f.size(), QSize(550, 403));
        QCOMPARE(f.windowTitle(), QStringLiteral("Vokarel - zvirata.dct"));
        QVERIFY(!f.windowIcon().isNull());
    }

    void menu()
    {
        CMainFrame &f = start();
        QStringList seen;
        for (QAction *top : f.menuBar()->actions()) {
            seen << top->text();
            for (QAction *item : top->menu()->actions()) {
                if (item->isSeparator())
                    seen << "-";
                else
                    seen << "  " + item->text()
                                + (item->shortcut().isEmpty() ? QString() : "\t" + item->shortcut().toString());
            }
        }
        // Mnemonics keep their &, a shortcut follows a tab, separators appear as -, and the
        // recent-files submenu shows as one entry.
        QCOMPARE(seen, (QStringList{"&Vokarel",
                                    "  &Nový vokarel\tCtrl+N",
                                    "  &Otevřít vokarel\tCtrl+O",
                                    "  &Připojit další vokarel\tCtrl+P",
                                    "  &Uložit vokarel\tCtrl+S",
                                    "  Uložit vokarel &Jako",
                                    "  &Importovat…",
                                    "-",
                                    "  Nedávné soubory",
                                    "-",
                                    "  &Konec\tAlt+F4",
                                    "&Hesla",
                                    "  &Nové heslo\tF3",
                                    "  &Edituj heslo\tF4",
                                    "  &Smaž heslo\tF8",
                                    "-",
                                    "  Naj&di heslo\tF7",
                                    "  &Zařad heslo\tF5",
                                    "Uč&ení",
                                    "  &Témata\tAlt+T",
                                    "  Učení\tAlt+U",
                                    "  &Zkoušení\tAlt+Z",
                                    "&Nápověda",
                                    "  &O Programu..."}));
    }

    void toolBarAndPrompts()
    {
        CMainFrame &f = start();
        QToolBar *bar = f.toolBar();
        // Thirteen actions: the find box first, then the twelve listed below, two of them
        // separators.
        QCOMPARE(bar->actions().size(), 13);
        QCOMPARE(bar->widgetForAction(bar->actions().first()), combo());
        QCOMPARE(combo()->width(), 190);
        QCOMPARE(combo()->lineEdit()->maxLength(), 70);
        QStringList tips;
        for (QAction *a : bar->actions().mid(1))
            tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
        QCOMPARE(tips, (QStringList{"Nový vokarel", "Otevřít vokarel", "Připojit vokarel", "Uložit vokarel", "-",
                                    "Nové heslo", "Edituj heslo", "Smaž heslo", "Najdi heslo", "Zařaď heslo", "-",
                                    "O programu"}));
        // Every button has an icon, and no two look alike: at 16 pixels they
        // differ in a tenth of their colour at least.
        auto difference = [](const QImage &a, const QImage &b) {
            double d = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                    // Each channel is multiplied by alpha, so two fully transparent pixels count
                    // as equal whatever colour they hold.
                    d += std::abs(p.redF() * p.alphaF() - q.redF() * q.alphaF())
                         + std::abs(p.greenF() * p.alphaF() - q.greenF() * q.alphaF())
                         + std::abs(p.blueF() * p.alphaF() - q.blueF() * q.alphaF())
                         + std::abs(p.alphaF() - q.alphaF());
                }
            }
            // The sum over 256 pixels and four channels is divided by 1024 for a mean in 0..1: two
            // icons differing only in one opaque black pixel against white give 3/1024, far below
            // 0.1.
            return d / (16 * 16 * 4);
        };
        QList<QPair<QString, QImage>> seen;
        for (QAction *a : bar->actions().mid(1)) {
            if (a->isSeparator())
                continue;
            QVERIFY(!a->icon().isNull());
            const QImage image = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            // Each icon is compared with all before it, so every pair is checked once and a
            // failure names both tooltips.
            for (const auto &[tip, other] : seen)
                QVERIFY2(difference(image, other) > 0.1, qPrintable(a->toolTip() + " ~ " + tip));
            seen.push_back({a->toolTip(), image});
        }

        // The idle message is the name and version; a status-tip event with text replaces it and
        // an empty one brings it back.
        QCOMPARE(f.statusBar()->currentMessage(), QStringLiteral("Vokarel " VOKAREL_VERSION));
        QCOMPARE(action("actionOpenDictionary")->statusTip(), QStringLiteral("Otevře nový vokarel"));
        QStatusTipEvent hover(action("actionOpenDictionary")->statusTip());
        QApplication::sendEvent(&f, &hover);
        QCOMPARE(f.statusBar()->currentMessage(), QStringLiteral("Otevře nový vokarel"));
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(&f, &leave);
        QCOMPARE(f.statusBar()->currentMessage(), QStringLiteral("Vokarel " VOKAREL_VERSION));
    }

    void acceleratorsReachTheView_data()
    {
        // clang-format off
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<int>("fileDialogs");
        // F3 and F7 must run one dialog and no file dialog, Ctrl+O and Ctrl+P one file dialog and
        // no dialog.
        QTest::newRow("F3 new headword") << int(Qt::Key_F3) << 0 << 1 << 0;
        QTest::newRow("F7 find") << int(Qt::Key_F7) << 0 << 1 << 0;
        QTest::newRow("Ctrl+O open") << int(Qt::Key_O) << int(Qt::ControlModifier) << 0 << 1;
        QTest::newRow("Ctrl+P merge") << int(Qt::Key_P) << int(Qt::ControlModifier) << 0 << 1;
        // clang-format on
    }
    void acceleratorsReachTheView()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, dialogs);
        QFETCH(int, fileDialogs);
        CMainFrame &f = start();
        f.activateWindow();
        // The key goes to the frame itself, so the shortcut has to work at window level.
        QTest::keyClick(&f, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Script::dialogsRun(), dialogs);
        QCOMPARE(Script::fileDialogsShown(), fileDialogs);
    }

    // At start nothing is selected; the first Down selects the first word.
    void firstDownSelectsTheFirstWord()
    {
        CMainFrame &f = start();
        QApplication::setActiveWindow(&f);
        // The word list takes the focus when the window activates, yet has no current row.
        QTRY_COMPARE(QApplication::focusWidget(), f.view()->wordList());
        QCOMPARE(f.view()->wordList()->getCurSel(), -1);
        // Czech order puts Kočka before koza, kůň and pes, ignoring case, so Down from nothing
        // gives row 0 and the next Down gives koza.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.view()->wordList()->getCurSel(), 0);
        QCOMPARE(f.view()->pane()->currentWord().GetHeadword(), cp("Kočka"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.view()->pane()->currentWord().GetHeadword(), cp("koza"));
    }

    void findBoxCycle()
    {
        CMainFrame &f = start();
        CDictView *v = f.view();
        typeAndEnter("ko");
        // ko selects the first line beginning with it in any case, Kočka, and the pane shows that
        // word.
        QCOMPARE(v->wordList()->getDisplayText(v->wordList()->getCurSel()), QStringLiteral("Kočka"));
        QCOMPARE(CodePage::toUnicode(v->pane()->currentWord().GetHeadword()), QStringLiteral("Kočka"));
        QCOMPARE(comboItems(), QStringList{"ko"});
        // The typed text stays in the box, selected, so typing replaces it.
        QCOMPARE(combo()->currentText(), QStringLiteral("ko"));
        QCOMPARE(combo()->lineEdit()->selectedText(), QStringLiteral("ko"));

        // A find with no match keeps the selection on Kočka but still enters the history.
        typeAndEnter("xyz", Qt::Key_Enter);  // no line begins so: selection stays, history grows
        QCOMPARE(v->wordList()->getDisplayText(v->wordList()->getCurSel()), QStringLiteral("Kočka"));
        typeAndEnter("ko");
        typeAndEnter("KO");
        typeAndEnter("čaj");
        // Five finds leave four entries: the repeated ko is kept once, KO is its own entry, and
        // the box lists them in alphabetical order with lower case first, not as typed.
        QCOMPARE(comboItems(), (QStringList{"čaj", "ko", "KO", "xyz"}));

        // Choosing a line finds at once and leaves the history alone.
        combo()->setCurrentIndex(comboItems().indexOf("xyz"));
        // Clearing the index in between makes picking ko a real change, so it finds again.
        combo()->setCurrentIndex(-1);
        combo()->setCurrentIndex(comboItems().indexOf("ko"));
        QCOMPARE(v->wordList()->getDisplayText(v->wordList()->getCurSel()), QStringLiteral("Kočka"));
        QCOMPARE(int(v->document().findHistory().size()), 4);

        // h00 to h46 make 51 texts, one over the 50 the box keeps; the one dropped is ko, though
        // it was entered again after xyz.
        for (int i = 0; i < 47; ++i)
            typeAndEnter(QString("h%1").arg(i, 2, 10, QChar('0')));
        QCOMPARE(combo()->count(), 50);
        QVERIFY(!comboItems().contains("ko"));  // the oldest went
        QVERIFY(comboItems().contains("h46"));

        // Text the code page cannot hold is refused with a message.
        typeAndEnter("кот");
        // Cyrillic letters are outside the code page; the message lists each one, spaced.
        QCOMPARE(Script::messageTexts(), QStringList{"Text obsahuje znaky, ktere vokarel neumi ulozit: к о т"});
    }

    void emptyFindEntersTheHistoryOnce()
    {
        CMainFrame &f = start();
        typeAndEnter("");
        typeAndEnter("");
        // An empty find is stored once however often it runs, and selects row 0, since every line
        // begins with the empty prefix.
        QCOMPARE(f.view()->document().findHistory(), std::deque<std::string>{""});
        QCOMPARE(f.view()->wordList()->getCurSel(), 0);
    }

    // "Nedávné soubory" lists what was opened last and opens it like Open,
    // after the save prompt.
    void recentFiles()
    {
        CMainFrame &f = start();
        writeDictionary("b.dct", {{"pes", "dog"}});
        Script::queueFileName(QString("b.dct"));
        f.view()->OnOpenDictionary();
        auto *recent = f.findChild<QMenu *>("recentMenu");
        QVERIFY(recent);
        // The menu is rebuilt when about to show: newest file first, each with a numbered
        // mnemonic.
        emit recent->aboutToShow();
        QStringList items;
        for (QAction *a : recent->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"&1 b.dct", "&2 zvirata.dct"}));

        Script::queueDialog(fillWordDialog("nove", "new"));
        f.view()->OnNewWord();
        Script::queueAnswer(Platform::No);
        // The new word leaves b.dct changed, so choosing zvirata.dct asks first; No discards the
        // word and opens it.
        recent->actions().at(1)->trigger();
        QCOMPARE(Script::messageTexts(), QStringList{"Vokarel: b.dct byl zmenen.Chcete ho ulozit?"});
        QCOMPARE(f.windowTitle(), QStringLiteral("Vokarel - zvirata.dct"));

        // One that cannot be opened any more is said so and leaves the list.
        QVERIFY(QFile::remove("b.dct"));
        emit recent->aboutToShow();
        // b.dct is gone, so choosing it shows the load error and the next rebuild lists only
        // zvirata.dct.
        recent->actions().at(1)->trigger();
        QCOMPARE(Script::messageTexts().last(), QStringLiteral("Chyba pri nacitani dat"));
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 1);
        QCOMPARE(recent->actions().constFirst()->text(), QStringLiteral("&1 zvirata.dct"));
    }

    // A .dct dropped on the window opens like Open, with the save prompt.
    void droppedDictionaryOpens_data()
    {
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("dictionary") << "jiny.dct" << true;
        QTest::newRow("another file") << "jiny.txt" << false;
        // clang-format on
    }
    void droppedDictionaryOpens()
    {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        CMainFrame &f = start();
        writeDictionary(file, {{"kůň", "horse"}});
        Script::queueDialog(fillWordDialog("nove", "new"));
        f.view()->OnNewWord();
        // The save prompt appears only when the drop is taken, so No is queued only for that row.
        if (accepted)
            Script::queueAnswer(Platform::No);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_session.file(file))});
        QWidget *target = f.view()->wordList()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &enter);
        // The drag-enter decides: a .txt is refused and no drop follows; a .dct is taken and its
        // drop replaces the four words with kůň alone.
        QCOMPARE(enter.isAccepted(), accepted);
        if (!accepted)
            return;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &drop);
        QTRY_COMPARE(f.windowTitle(), "Vokarel - " + file);
        QCOMPARE(Script::messageTexts(), QStringList{"Vokarel: zvirata.dct byl zmenen.Chcete ho ulozit?"});
        QCOMPARE(f.view()->wordList()->displayTexts(), QStringList{"kůň"});
    }

    // The three lock panes show the keys' state where the desktop tells it,
    // updated on key presses; where it does not, they stay empty.
    void lockKeyPanes()
    {
        struct Scripted : LockKeySource
        {
            // An empty state means the desktop tells nothing about the keys.
            std::optional<LockKeyState> state;
            std::optional<LockKeyState> query() override { return state; }
        } keys;
        CMainFrame &f = start();
        auto panes = [&f] {
            QStringList texts;
            for (const char *name : {"CAP", "NUM", "SCRL"})
                texts << f.findChild<QLabel *>(name)->text();
            return texts;
        };
        QCOMPARE(panes(), (QStringList{"", "", ""}));  // offscreen: no state to show
        LockKeySource::setForTesting(&keys);
        keys.state = LockKeyState{true, true, false};
        QApplication::setActiveWindow(&f);
        QTRY_VERIFY(QApplication::focusWidget());
        // Each key press makes the panes ask the source again, so they show its state, not the key
        // pressed: CapsLock here yields CAP and NUM.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_CapsLock);
        QCOMPARE(panes(), (QStringList{"CAP", "NUM", ""}));
        keys.state = LockKeyState{false, true, true};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_ScrollLock);
        QCOMPARE(panes(), (QStringList{"", "NUM", "SCRL"}));
        keys.state.reset();
        // With no state all three panes go blank rather than keeping the last one shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_NumLock);
        QCOMPARE(panes(), (QStringList{"", "", ""}));
        // The source is unset before the frame is destroyed in cleanup.
        LockKeySource::setForTesting(nullptr);
        QCOMPARE(f.findChild<QLabel *>("CAP")->accessibleName(), QStringLiteral("Caps Lock"));
    }

    void aboutBox()
    {
        start();
        QString caption, text;
        // The About box runs as a scripted dialog; the handler reads its caption and text and
        // accepts it.
        Script::queueDialog([&](QDialog &d) {
            caption = d.windowTitle();
            text = d.findChild<QLabel *>("aboutText")->text();
            d.accept();
        });
        action("actionAbout")->trigger();
        QCOMPARE(caption, QStringLiteral("About vokarel"));
        QCOMPARE(text, QStringLiteral("Vokarel verze " VOKAREL_VERSION));
    }

    void closeAsksFirst()
    {
        CMainFrame &f = start();
        Script::queueDialog(fillWordDialog("nove", "new"));
        f.view()->OnNewWord();
        // Cancel at the save prompt refuses the close and keeps the window; Exit with No then
        // closes without saving.
        Script::queueAnswer(Platform::Cancel);
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(Script::messageTexts(), QStringList{"Vokarel: zvirata.dct byl zmenen.Chcete ho ulozit?"});
        Script::queueAnswer(Platform::No);
        action("actionExit")->trigger();
        QVERIFY(!f.isVisible());
        // Closing writes the settings: the open file as LastFile and again as the first recent
        // file.
        QCOMPARE(readFile("vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=zvirata.dct\r\nRecent1=zvirata.dct\r\n"));
    }
};

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
