#include "app/vokarelapp.h"
#include "document/dictdocument.h"
#include "platform/unixsignals.h"

#include <algorithm>

int main(int argc, char *argv[])
{
    installTerminationHandlers();
    // The thread that reads the dictionary starts first, so that it runs by
    // the time the file is known: a thread started later may wait a few
    // milliseconds for its processor to wake.
    StartLoad load(QString::fromLatin1(kIniFile));
    // Qt takes its own options out of the arguments only once the
    // application exists, which takes milliseconds. A command line without
    // options is the file alone, and the reading need not wait for that.
    if (std::none_of(argv + 1, argv + argc, [](const char *arg) { return arg[0] == '-'; }))
        load.begin(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    CVokarelApp app(argc, argv);
    // "vokarel FILE" opens FILE instead of the last dictionary; Qt has
    // already taken its own options out.
    QString file;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--") && i + 1 < args.size()) {
            file = args[i + 1];
            break;
        }
        if (!args[i].startsWith(QLatin1Char('-'))) {
            file = args[i];
            break;
        }
    }
    if (!app.InitInstance(load, file))
        return 1;
    return app.exec();
}
