#include "hygiene.h"

#include <sys/stat.h>

#include <QtGlobal>

#include "env.h"
#include "platformorder.h"
#include "scalefactors.h"

namespace host::qt {

namespace {

// Without a session bus, libdbus starts one for Qt's accessibility bridge
// (dbus-launch --autolaunch), and that bus outlives the game by design. A
// desktop whose screen reader could use the bridge has a bus of its own:
// named in the environment, or the user's bus under XDG_RUNTIME_DIR.
void keepBusFromStarting() {
    if (!env("DBUS_SESSION_BUS_ADDRESS").isEmpty()) return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime.isEmpty() || stat((runtime + "/bus").constData(), &bus) != 0 ||
        !S_ISSOCK(bus.st_mode))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace

void checkEnvironment() {
    checkScaleFactors();
    checkDescriptorsToStart();
    spareDescriptors();
    keepBusFromStarting();
    choosePlatformOrder();
}

char* programName(int argc, char** argv) {
    static char fallback[] = "tamborel";
    return argc > 0 && argv[0] && *argv[0] ? argv[0] : fallback;
}

}  // namespace host::qt
