// Tamborel: the program starts the Qt host with the splash window; everything
// after that happens in handlers that the host calls.
#include <unistd.h>

#include <cstdio>

#include "board/form1.h"
#include "platforms/qt/qtprogram.h"
#include "platforms/qt/startup/arguments.h"
#include "platforms/qt/startup/hygiene.h"
#include "platforms/qt/startup/startup.h"
#include "splash/frmsplash.h"

int main(int argc, char** argv) {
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
