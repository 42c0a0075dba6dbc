// The application object: memory running out ends the program with exit
// code 666 after telling the user, also before the event loop runs; a
// termination signal cancels what is open and then closes as the close box does.
#include "app/mainframe.h"
#include "app/vokarelapp.h"
#include "guitestutil.h"
#include "view/dictview.h"
#include "widgets/sortedlistbox.h"

#include <QDialogButtonBox>
#include <QMenu>

#include <csignal>
#include <new>

using Script = Platform::Script;

namespace {

class Greedy : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::bad_alloc();
        return QObject::event(e);
    }
};

}  // namespace

class TestApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

    CVokarelApp *app() const { return static_cast<CVokarelApp *>(QCoreApplication::instance()); }

private slots:
    void init()
    {
        m_dir = std::make_unique<WorkDir>();
        Script::enable();
    }
    void cleanup()
    {
        Script::reset();
        m_dir.reset();
    }

    void outOfMemoryQuitsWith666()
    {
        Greedy greedy;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&greedy, &event);
        QCOMPARE(Script::messageTexts(), QStringList{"Nedostatek pameti"});
        QCOMPARE(Script::messages().constFirst().icon, Platform::Icon::Exclamation);
        QCOMPARE(Script::quitCode(), std::optional<int>(666));
    }

    // At start-up no event loop runs yet: the request must wait for it.
    void quitRequestBeforeTheLoopIsKept()
    {
        Script::disable();
        Platform::PostQuitMessage(666);
        QCOMPARE(QCoreApplication::exec(), 666);
        Script::enable();
    }

    // Qt's own buttons and menus are in Czech too.
    void qtSpeaksCzech()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Uložit"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Otevřít"));
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(items.contains(QStringLiteral("&Vložit")) && items.contains(QStringLiteral("Vybrat vše")),
                 qPrintable(items.join('|')));
    }

    void startsTheMainWindow()
    {
        QVERIFY(startWith([&](StartLoad &load) { return app()->InitInstance(load); }));
        QVERIFY(app()->mainFrame()->isVisible());
        QCOMPARE(app()->mainFrame()->windowTitle(), QStringLiteral("Vokarel - Bezjmena"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Vokarel"));
        app()->mainFrame()->close();
    }

    // A signal while F3's dialog is open: the dialog ends as cancelled (the
    // word it held is not half-stored), then the guarded close runs with
    // its save prompt.
    void terminationSignalWithADialogOpen_data()
    {
        // clang-format off
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::newRow("unchanged: closes") << false << 0;
        QTest::newRow("changed: asks, yes saves") << true << int(Platform::Yes);
        QTest::newRow("changed: asks, cancel keeps the window") << true << int(Platform::Cancel);
        // clang-format on
    }
    void terminationSignalWithADialogOpen()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        writeDictionary("a.dct", {{"pes", "dog"}});
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=a.dct\r\n");
        QVERIFY(startWith([&](StartLoad &load) { return app()->InitInstance(load); }));
        CMainFrame *frame = app()->mainFrame();
        CDictView *view = frame->view();
        if (modified) {
            Script::queueDialog(fillWordDialog("kočka", "cat"));
            view->OnNewWord();
        }
        bool cancelled = false;
        Script::queueDialog([&](QDialog &d) {
            d.findChild<QLineEdit *>("editWord")->setText("kůň");
            d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText("horse");
            ::raise(SIGTERM);
            QTRY_VERIFY(!d.isVisible());
            cancelled = d.result() == QDialog::Rejected;
            // Whatever the command asks for now is cancelled without a word.
            QCOMPARE(Platform::messageBox("?", QString(), Platform::Buttons::YesNo), int(Platform::No));
        });
        if (answer)
            Script::queueAnswer(answer);
        view->OnNewWord();
        QVERIFY(cancelled);
        QVERIFY(!view->document().find(cp("kůň")));
        const bool closes = answer != Platform::Cancel;
        if (modified)
            QTRY_COMPARE(Script::messageTexts(), QStringList{"Vokarel: a.dct byl zmenen.Chcete ho ulozit?"});
        QTRY_COMPARE(frame->isVisible(), !closes);
        if (!modified)
            QVERIFY(Script::messages().isEmpty());
        if (modified && closes) {
            WordMap back;
            QVERIFY(LoadDictionary("a.dct", back).ok());
            QVERIFY(back.find(cp("kočka")));
        }
        frame->hide();
    }
};

int main(int argc, char *argv[])
{
    CVokarelApp app(argc, argv);
    TestApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
