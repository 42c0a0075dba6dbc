#include "platform/unixsignals.h"
#include "vokarelapp.h"

int main(int argc, char *argv[])
{
    InstallTerminationHandlers();
    CVokarelApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
