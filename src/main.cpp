// Tamborel: the program starts the Qt host with the splash window; everything
// after that happens in handlers that the host calls.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "board/form1.h"
#include "platforms/qt/qtprogram.h"
#include "platforms/qt/startup/arguments.h"
#include "platforms/qt/startup/hygiene.h"
#include "platforms/qt/startup/startup.h"
#include "splash/frmsplash.h"

namespace {
// glibc's default size from which a block is mapped apart, and handed back
// whole when freed.
constexpr int kMmapThreshold = 128 * 1024;
}  // namespace

int main(int argc, char** argv) {
    // Held there: glibc would raise it to the size of each large block freed
    // (the window icon's half megabyte for the X server is one), and the
    // start-up's smaller buffers would then stay resident for good.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    host::qt::reopenStandardDescriptors();
    // Before Qt, which would need a display to answer.
    if (const auto answered = host::qt::answerOptions(argc, argv, stdout)) return *answered;
    host::qt::checkEnvironment();
    // Nothing else of the command line counts; Qt sees only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {host::qt::programName(argc, argv), nullptr};
    int status = 0;
    {
        host::qt::StartupGuard guard;
        // The title card is drawn at the board's scale, so that both look
        // alike on a small screen.
        host::QtProgram program(qtArgc, qtArgv,
                                {"Tamborel", "tamborel", "io.github.tamborel.Tamborel"},
                                {Form1::kClientWidth, Form1::kClientHeight});
        if (!guard.screenUsable()) return 1;
        guard.started();
        program.host().start<frmSplash>();
        status = program.exec();
    }
    // A beep stuck in a stalled sound server holds a thread inside the sound
    // library; its teardown at exit must not run under it.
    if (host::qt::Beeper::strandedWorkers() > 0) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}
