// Tamborel: the program starts the Qt host with the splash window; everything
// after that happens in handlers that the host calls.
#include "host/qt/qtplatform.h"
#include "splash/frmsplash.h"

int main(int argc, char** argv) {
    host::QtPlatform platform(argc, argv);
    platform.host().start<frmSplash>();
    return platform.exec();
}
