#include "hygiene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>

#include <cerrno>

#include "env.h"
#include "say.h"

namespace host::qt {

namespace {

// The range of QT_SCALE_FACTOR, and of each screen's factor times it.
constexpr double kMinScaleFactor = 0.1, kMaxScaleFactor = 10;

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

bool scaleUsable(const QString& value, double times) {
    // Read as Qt reads it. Zero leaves no window and a negative factor asks for
    // a huge one; far outside this range the board is a speck or a wall.
    bool ok = false;
    const double factor = value.toDouble(&ok) * times;
    return ok && factor >= kMinScaleFactor && factor <= kMaxScaleFactor;
}

bool screenScalesUsable(const QString& value, double global) {
    // Qt's forms: "1.5", "2;1" (screens in order), "DP-1=1.5;HDMI-1=2" (by name).
    for (const QString& entry : value.split(QLatin1Char(';'))) {
        if (entry.trimmed().isEmpty()) continue;  // "2;": Qt skips it too
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        if (!scaleUsable(equals < 0 ? entry : entry.mid(equals + 1), global)) return false;
    }
    return true;
}

void checkEnvironment() {
    double global = 1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const QString scale = env("QT_SCALE_FACTOR");
        if (scaleUsable(scale)) {
            global = scale.toDouble();
        } else {
            if (!scale.trimmed().isEmpty())
                say(QStringLiteral("ignoring QT_SCALE_FACTOR=%1: the game takes a scale from %2 "
                                   "to %3")
                        .arg(quoted(scale))
                        .arg(kMinScaleFactor)
                        .arg(kMaxScaleFactor));
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    // KDE's X11 session sets this one; Qt multiplies each screen's factor by
    // the global one, so their product is what must be in range.
    const QString screens = env("QT_SCREEN_SCALE_FACTORS");
    if (!screenScalesUsable(screens, global)) {
        say(QStringLiteral("ignoring QT_SCREEN_SCALE_FACTORS=%1: the game takes a scale from %2 "
                           "to %3 on each screen%4")
                .arg(quoted(screens))
                .arg(kMinScaleFactor)
                .arg(kMaxScaleFactor)
                .arg(global == 1 ? QString()
                                 : QStringLiteral(", QT_SCALE_FACTOR=%1 included").arg(global)));
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
    }
    // Without a session bus, libdbus starts one for Qt's accessibility bridge
    // (dbus-launch --autolaunch), and that bus outlives the game by design. A
    // desktop whose screen reader could use the bridge has a bus of its own:
    // named in the environment, or the user's bus under XDG_RUNTIME_DIR.
    if (env("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        struct stat bus {};
        if (runtime.isEmpty() || stat((runtime + "/bus").constData(), &bus) != 0 ||
            !S_ISSOCK(bus.st_mode))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    const QString order = platformOrder(env("QT_QPA_PLATFORM"), env("XDG_SESSION_TYPE"),
                                        env("DISPLAY"), env("XDG_CURRENT_DESKTOP"));
    if (!order.isEmpty()) qputenv("QT_QPA_PLATFORM", order.toLatin1());
}

QString platformOrder(const QString& platform, const QString& sessionType, const QString& display,
                      const QString& desktop) {
    if (!platform.isEmpty() || sessionType != QLatin1String("wayland") || display.isEmpty())
        return {};
    // A list of names, "KDE" on Plasma; X stays the fallback there, for a
    // system without Qt's Wayland plugin.
    if (desktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return QStringLiteral("wayland;xcb");
    // Wayland stays the fallback, for a session whose Xwayland has gone.
    return QStringLiteral("xcb;wayland");
}

char* programName(int argc, char** argv) {
    static char fallback[] = "tamborel";
    return argc > 0 && argv[0] && *argv[0] ? argv[0] : fallback;
}

}  // namespace host::qt
