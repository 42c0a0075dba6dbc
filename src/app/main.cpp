#include "vokarelapp.h"

int main(int argc, char *argv[])
{
    CVokarelApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
