// The application object: memory running out in any event handler ends the
// program with exit code 666 after telling the user.
#include "app/mainframe.h"
#include "app/vokarelapp.h"
#include "testutil.h"

#include <new>

using namespace testutil;
using platform::Script;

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

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void init() { Script::enable(); }
    void cleanup() { Script::reset(); }

    void outOfMemoryQuitsWith666()
    {
        Greedy greedy;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&greedy, &event);
        QCOMPARE(Script::messageTexts(), QStringList{"Nedostatek pameti"});
        QCOMPARE(Script::messages().constFirst().icon, platform::Icon::Exclamation);
        QCOMPARE(Script::quitCode(), std::optional<int>(666));
    }

    void startsTheMainWindow()
    {
        WorkDir dir;
        auto *app = static_cast<CVokarelApp *>(QCoreApplication::instance());
        QVERIFY(app->InitInstance());
        QVERIFY(app->mainFrame()->isVisible());
        QCOMPARE(app->mainFrame()->windowTitle(), QStringLiteral("Vokarel - Bezjmena"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Vokarel"));
        app->mainFrame()->close();
    }
};

int main(int argc, char *argv[])
{
    CVokarelApp app(argc, argv);
    TestApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
