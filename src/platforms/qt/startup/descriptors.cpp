#include "descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>

#include "env.h"
#include "explanations.h"
#include "say.h"

namespace host::qt {

namespace {
// The lowest limit on open files at which the shared memory is used.
constexpr rlim_t kSharedMemoryDescriptors = 64;
// What Qt opens before its first window: the display, its wakeups and GLib's.
constexpr int kDescriptorsToStart = 6;
}  // namespace

void reopenStandardDescriptors() {
    // In order, so that each open takes the lowest free descriptor: this one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void checkDescriptorsToStart() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= kSharedMemoryDescriptors) return;
    // New descriptors take the lowest free numbers below the limit.
    int free = 0;
    for (int fd = 0; fd < static_cast<int>(files.rlim_cur); ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) ++free;
    if (free < kDescriptorsToStart) sayAndEnd(descriptorsLines(free, kDescriptorsToStart));
}

bool displayOverNetwork(const QString& display) {
    // "host:0", "[::1]:0"; ":0" and "unix:0" are this machine's socket.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : display.left(colon);
    return !host.isEmpty() && host != QLatin1String("unix") && !host.startsWith(QLatin1Char('/'));
}

void spareDescriptors() {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
    rlimit files{};
    // The game itself holds some twenty at most (the display, the sound
    // server, the event loop's wakeups); well above that, one is always free.
    const bool fewFiles = getrlimit(RLIMIT_NOFILE, &files) == 0 &&
                          files.rlim_cur != RLIM_INFINITY &&
                          files.rlim_cur < kSharedMemoryDescriptors;
    if (fewFiles || displayOverNetwork(env("DISPLAY")))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

}  // namespace host::qt
