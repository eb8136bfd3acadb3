#include "descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>

namespace host::qt {

namespace {
// The lowest limit on open files at which the shared memory is used.
constexpr rlim_t kSharedMemoryDescriptors = 64;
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

void spareDescriptors() {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return;
    // The game itself holds some twenty at most (the display, the sound
    // server, the event loop's wakeups); well above that, one is always free.
    if (files.rlim_cur < kSharedMemoryDescriptors)
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

}  // namespace host::qt
