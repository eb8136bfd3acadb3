/*
 * Turns what can be learned about a failed or stalled start into sentences for the player, and
 * leaves the printing to its callers. The facts come from the environment, the process's limits,
 * its memory map and the signs gathered from earlier log lines. A failed start is matched against
 * causes in a fixed order, where the first match wins. A stalled one is described by the platform
 * plugin found in memory, which picks both the display's name and the advice. Environment and map
 * are read afresh on each call, so the wording follows the state at that moment.
 */
#include "explanations.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "env.h"
#include "say.h"

namespace host::qt {

namespace {

// A soft limit, for the hint that names it.
QString limit(int resource) {
    rlimit l{};
    // An unlimited resource and a failed query both give "?", so the hint never shows the huge
    // number that stands for infinity.
    if (getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return QStringLiteral("?");
    return QString::number(l.rlim_cur);
}

// The installed platforms, from Qt's fatal message ("... are: a, b, c.").
QString installedPlatforms(const QString& fatal) {
    // Captures up to the end of the line: "platform plugins are: offscreen, xcb." gives
    // "offscreen, xcb" once the full stop is cut. Without a match the result is empty, which
    // failedStartLines takes as no list to show.
    static const QRegularExpression re(QStringLiteral("platform plugins are: ([^\\n]*)"));
    QString list = re.match(fatal).captured(1).trimmed();
    if (list.endsWith(QLatin1Char('.'))) list.chop(1);
    return list;
}

QString waylandName() {
    const QString wayland = env("WAYLAND_DISPLAY");
    // With the variable unset, Wayland clients try the socket wayland-0, so that is the name to
    // report.
    return quoted(wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland);
}

// The platform plugins the toolkit has loaded, by their files' names, from
// the process's own map: it logs nothing before it waits on its display.
QStringList loadedPlatformPlugins() {
    QStringList plugins;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return plugins;
    // getline allocates this buffer, and grows and reuses it for later lines, so it is freed once,
    // after the loop.
    char* line = nullptr;
    std::size_t size = 0;
    while (getline(&line, &size, maps) > 0) {
        const char* at = std::strstr(line, "/platforms/libq");
        if (!at) continue;
        // A path ending in "/platforms/libqxcb.so" gives "libqxcb.so"; trimming removes the
        // newline getline keeps.
        const QString plugin = QString::fromLocal8Bit(at + std::strlen("/platforms/")).trimmed();
        // A library is mapped in several segments, each with its own line, so repeats are dropped;
        // otherwise one plugin would look like several to waitingKind.
        if (!plugins.contains(plugin)) plugins.append(plugin);
    }
    std::free(line);
    std::fclose(maps);
    return plugins;
}

// The display system behind the wait; Unknown covers no plugin, several, or one for another
// platform.
enum class Kind { X, Wayland, Unknown };

Kind waitingKind() {
    // With a list of platforms ("xcb;wayland"), the one waiting is not known.
    const QStringList plugins = loadedPlatformPlugins();
    const QString plugin = plugins.size() == 1 ? plugins.front() : QString();
    if (plugin.startsWith(QLatin1String("libqxcb"))) return Kind::X;
    // A prefix is enough, as the Wayland plugin comes under several file names, such as
    // libqwayland-egl.so and libqwayland-generic.so.
    if (plugin.startsWith(QLatin1String("libqwayland"))) return Kind::Wayland;
    return Kind::Unknown;
}

}  // namespace

bool descriptorsUsedUp() {
    // Duplicating standard error asks for a new descriptor without needing a file to open. The
    // copy is closed at once, so the probe uses nothing up. If descriptor 2 is itself closed, the
    // error is EBADF and the answer is false.
    const int fd = fcntl(2, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == EMFILE;
}

QStringList descriptorsLines(int free, int needed) {
    // The defaults take the first wording. With 3 free, a limit of 20 and 6 needed, the second
    // reads "3 of the 20 descriptors allowed are free, and the game needs 6".
    const QString first =
        free == 0 ? QStringLiteral("cannot open a file: all %1 descriptors allowed are in use")
                        .arg(limit(RLIMIT_NOFILE))
                  : QStringLiteral(
                        "cannot start: %1 of the %2 descriptors allowed are free, "
                        "and the game needs %3")
                        .arg(free)
                        .arg(limit(RLIMIT_NOFILE))
                        .arg(needed);
    return {first, QStringLiteral("raise the limit on open files (ulimit -n) to play")};
}

QStringList threadLines(const QString& why) {
    return {QStringLiteral("cannot start a thread (%1)").arg(why),
            QStringLiteral("raise the limit on this user's processes (ulimit -u, now %1) to play")
                .arg(limit(RLIMIT_NPROC))};
}

QStringList failedStartLines(const HeldMessages::Signs& signs, const QString& fatal) {
    const QString display = env("DISPLAY");
    const QString wayland = env("WAYLAND_DISPLAY");
    const QString platform = env("QT_QPA_PLATFORM");
    // Comes before the signs, which a lack of descriptors can make misleading. It probes the
    // present state, so it has to run while the descriptors are still taken.
    if (descriptorsUsedUp()) return descriptorsLines();
    // X was tried with a display named, so that name is the thing to check. The case without a
    // name waits until after the Wayland test: if the compositor failed and DISPLAY is merely
    // unset, the compositor is reported.
    if (signs.xcbNoDisplay && !display.isEmpty()) {
        return {QStringLiteral("cannot open display %1").arg(quoted(display)),
                QStringLiteral("check that an X server runs there and lets this user in "
                               "(DISPLAY, XAUTHORITY)")};
    }
    if (signs.failed.startsWith(QLatin1String("wayland"))) {
        return {QStringLiteral("cannot connect to the Wayland compositor %1").arg(waylandName()),
                QStringLiteral("check that a compositor runs there (WAYLAND_DISPLAY, "
                               "XDG_RUNTIME_DIR), or set QT_QPA_PLATFORM=xcb")};
    }
    // DISPLAY is empty here, since a set one has returned above. The advice depends on whether a
    // Wayland session seems to be present.
    if (signs.xcbNoDisplay) {
        return {QStringLiteral("cannot open a display: DISPLAY is not set"),
                wayland.isEmpty()
                    ? QStringLiteral("start the game in a desktop session, or set DISPLAY to a "
                                     "running X server")
                    : QStringLiteral("WAYLAND_DISPLAY is set, but X was tried: set DISPLAY for "
                                     "Xwayland, or QT_QPA_PLATFORM=wayland")};
    }
    // Where the platform's name came from.
    QString where = QStringLiteral("check QT_QPA_PLATFORM");
    // With no platform asked for, the player has no setting of that name to correct, so the hint
    // points at the session type instead.
    if (platform.isEmpty())
        where = QStringLiteral("check XDG_SESSION_TYPE, or set QT_QPA_PLATFORM");
    // A plugin that was found but would not start takes precedence over a missing one when both
    // were noted.
    if (!signs.failed.isEmpty()) {
        return {QStringLiteral("cannot start the platform %1").arg(quoted(signs.failed)),
                where + QStringLiteral(" and what that platform needs")};
    }
    if (!signs.notFound.isEmpty()) {
        const QString installed = installedPlatforms(fatal);
        return {QStringLiteral("the platform %1 is not installed").arg(quoted(signs.notFound)),
                installed.isEmpty() ? where
                                    : where + QStringLiteral(" (installed: %1)").arg(installed)};
    }
    // No sign matched, so both variables are shown as they are. Passing the two values to one arg
    // call fills both places in a single pass, so a "%2" inside DISPLAY stays as text.
    return {
        QStringLiteral("no display or platform could be opened (DISPLAY=%1, QT_QPA_PLATFORM=%2)")
            .arg(quoted(display), quoted(platform)),
        QStringLiteral("check DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM")};
}

QString displayName() {
    // Looked up on each call rather than remembered, because the plugin may not be loaded yet when
    // an earlier line is made.
    switch (waitingKind()) {
        case Kind::X:
            return QStringLiteral("the display %1").arg(quoted(env("DISPLAY")));
        case Kind::Wayland:
            return QStringLiteral("the Wayland compositor %1").arg(waylandName());
        case Kind::Unknown:
            break;
    }
    return QStringLiteral("the display server");
}

QString waitingLine(int seconds) {
    return QStringLiteral(
               "waiting for %1: no answer for %2 s, and the game cannot open its "
               "window without it")
        .arg(displayName())
        .arg(seconds);
}

QString answeredLine(int seconds) {
    return QStringLiteral("%1 answered again after %2 s").arg(displayName()).arg(seconds);
}

QStringList silentLines(int seconds) {
    const QString seen =
        QStringLiteral("no answer from %1 for %2 s").arg(displayName()).arg(seconds);
    // The same lookup that named the display now picks the advice: with libqxcb.so loaded and 60
    // seconds of silence, the first line names DISPLAY's value and the second speaks of the X
    // server and its link.
    switch (waitingKind()) {
        case Kind::X:
            return {seen,
                    QStringLiteral("check that its X server is not stopped and the link to it "
                                   "is up (DISPLAY, ssh forwarding)")};
        case Kind::Wayland:
            return {seen, QStringLiteral("check that the compositor there is not stopped "
                                         "(WAYLAND_DISPLAY), or set QT_QPA_PLATFORM=xcb")};
        case Kind::Unknown:
            break;
    }
    // Without a single recognised plugin, the advice lists each variable that could have led to
    // the silent display.
    return {seen, QStringLiteral("check that it is not stopped (DISPLAY, WAYLAND_DISPLAY, "
                                 "QT_QPA_PLATFORM)")};
}

}  // namespace host::qt
