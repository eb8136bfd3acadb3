#include "startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "deadline.h"
#include "env.h"
#include "say.h"

namespace host::qt {

namespace {

// Qt draws into images of the screen's format, and has none below 15 bits.
constexpr int kMinScreenDepth = 15;
// Start-up says a few lines at most; a flood of them is not worth keeping.
constexpr std::size_t kHeldLimit = 200;

// A toolkit message held during start-up, with copies of its context's strings
// (they may belong to a plugin that failed to load).
struct Held {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

// What the failed start-up said along the way, and what it held back.
struct Watch {
    std::mutex mutex;
    std::vector<Held> held;
    QString notFound;  // a platform plugin that is not installed
    QString failed;    // a platform plugin that was found but would not start
    bool xcbNoDisplay = false;
    bool holding = false;                 // the guard is alive: messages are held, not printed
    QtMessageHandler previous = nullptr;  // where messages go once the toolkit has started
};

Watch& watch() {
    // Never destroyed: the toolkit may still log from its own teardown at exit.
    static Watch& w = *new Watch;
    return w;
}

// A soft limit, for the hint that names it.
QString limit(int resource) {
    rlimit l{};
    if (getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return QStringLiteral("?");
    return QString::number(l.rlim_cur);
}

// Whether every descriptor the process may have is taken: the toolkit then
// fails in ways that name something else (a plugin "not installed").
bool descriptorsUsedUp() {
    const int fd = fcntl(2, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == EMFILE;
}

QStringList descriptorsLines() {
    return {QStringLiteral("cannot open a file: all %1 descriptors allowed are in use")
                .arg(limit(RLIMIT_NOFILE)),
            QStringLiteral("raise the limit on open files (ulimit -n) to play")};
}

QStringList threadLines(const QString& why) {
    return {QStringLiteral("cannot start a thread (%1)").arg(why),
            QStringLiteral("raise the limit on this user's processes (ulimit -u, now %1) to play")
                .arg(limit(RLIMIT_NPROC))};
}

QString pluginName(const QString& text) {
    static const QRegularExpression re(QStringLiteral("platform plugin \"([^\"]*)\""));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The installed platforms, from Qt's fatal message ("... are: a, b, c.").
QString installedPlatforms(const QString& fatal) {
    static const QRegularExpression re(QStringLiteral("platform plugins are: ([^\\n]*)"));
    QString list = re.match(fatal).captured(1).trimmed();
    if (list.endsWith(QLatin1Char('.'))) list.chop(1);
    return list;
}

// The one or two lines a player needs, in place of Qt's fatal message.
QStringList explain(const Watch& w, const QString& fatal) {
    const QString display = env("DISPLAY");
    const QString wayland = env("WAYLAND_DISPLAY");
    const QString platform = env("QT_QPA_PLATFORM");
    if (descriptorsUsedUp()) return descriptorsLines();
    if (w.xcbNoDisplay && !display.isEmpty()) {
        return {QStringLiteral("cannot open display %1").arg(quoted(display)),
                QStringLiteral("check that an X server runs there and lets this user in "
                               "(DISPLAY, XAUTHORITY)")};
    }
    if (w.failed.startsWith(QLatin1String("wayland"))) {
        return {QStringLiteral("cannot connect to the Wayland compositor %1")
                    .arg(quoted(wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland)),
                QStringLiteral("check that a compositor runs there (WAYLAND_DISPLAY, "
                               "XDG_RUNTIME_DIR), or set QT_QPA_PLATFORM=xcb")};
    }
    if (w.xcbNoDisplay) {
        return {QStringLiteral("cannot open a display: DISPLAY is not set"),
                wayland.isEmpty()
                    ? QStringLiteral("start the game in a desktop session, or set DISPLAY to a "
                                     "running X server")
                    : QStringLiteral("WAYLAND_DISPLAY is set, but X was tried: set DISPLAY for "
                                     "Xwayland, or QT_QPA_PLATFORM=wayland")};
    }
    // Where the platform's name came from.
    QString where = QStringLiteral("check QT_QPA_PLATFORM");
    if (platform.isEmpty())
        where = QStringLiteral("check XDG_SESSION_TYPE, or set QT_QPA_PLATFORM");
    if (!w.failed.isEmpty()) {
        return {QStringLiteral("cannot start the platform %1").arg(quoted(w.failed)),
                where + QStringLiteral(" and what that platform needs")};
    }
    if (!w.notFound.isEmpty()) {
        const QString installed = installedPlatforms(fatal);
        return {QStringLiteral("the platform %1 is not installed").arg(quoted(w.notFound)),
                installed.isEmpty() ? where
                                    : where + QStringLiteral(" (installed: %1)").arg(installed)};
    }
    return {
        QStringLiteral("no display or platform could be opened (DISPLAY=%1, QT_QPA_PLATFORM=%2)")
            .arg(quoted(display), quoted(platform)),
        QStringLiteral("check DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM")};
}

// Whether Qt may try its Wayland platform, from the variables it chooses by.
bool mayTryWayland() {
    const QString platform = env("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return platform.contains(QLatin1String("wayland"));
    return env("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// libwayland writes its own lines straight to stderr ("error: XDG_RUNTIME_DIR
// is invalid ..."). Through this handler they are held with the toolkit's
// during start-up, so that a failed start says only the game's lines.
void waylandLog(const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    if (!w.holding) {
        std::fputs(line, stderr);
        return;
    }
    QString text = QString::fromLocal8Bit(line);
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (w.held.size() < kHeldLimit) w.held.push_back({QtWarningMsg, {}, {}, {}, 0, text});
}

void routeWaylandLog() {
    if (!mayTryWayland()) return;
    // The same library the Wayland plugin loads next; kept loaded, so that
    // the handler stays in place for as long as the library is used.
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    using LogFunc = void (*)(const char*, va_list);
    const auto setHandler =
        reinterpret_cast<void (*)(LogFunc)>(dlsym(library, "wl_log_set_handler_client"));
    if (setHandler) setHandler(waylandLog);
}

// Installed for the program's whole life: during start-up it holds the
// toolkit's messages and explains a fatal one; throughout it ends the program
// where the toolkit could not start a thread, whose work would then never be
// done (the X event reader, the bus's thread): a hang otherwise.
void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watch& w = watch();
    std::unique_lock lock(w.mutex);
    static const QRegularExpression noThread(
        QStringLiteral("^QThread::start: Thread creation error \\((.*)\\)"));
    if (const QRegularExpressionMatch m = noThread.match(text); m.hasMatch()) {
        sayAndEnd(threadLines(m.captured(1)));
    }
    // The same for a file it could not open for want of a descriptor: a
    // plugin, a picture, a face silently missing.
    static const QString noDescriptor = QString::fromLocal8Bit(std::strerror(EMFILE));
    if (text.contains(noDescriptor)) sayAndEnd(descriptorsLines());
    if (!w.holding) {
        const QtMessageHandler previous = w.previous;
        lock.unlock();
        if (previous) previous(type, context, text);
        return;
    }
    // Qt would abort after this handler returns.
    if (type == QtFatalMsg) sayAndEnd(explain(w, text));
    const QByteArray category(context.category ? context.category : "");
    if (category == "qt.qpa.plugin") {
        const QString name = pluginName(text);
        if (text.contains(QLatin1String("Could not find"))) w.notFound = name;
        if (text.contains(QLatin1String("Could not load"))) w.failed = name;
    } else if (category == "qt.qpa.xcb" &&
               text.startsWith(QLatin1String("could not connect to display"))) {
        w.xcbNoDisplay = true;
    }
    if (w.held.size() < kHeldLimit)
        w.held.push_back({type, QByteArray(context.file), QByteArray(context.function), category,
                          context.line, text});
}

// GLib, under the toolkit's event loop, ends the process with a trap where it
// cannot go on ("Creating pipes for GWakeup: Too many open files"). Its log
// writer is taken for that one level, G_LOG_LEVEL_ERROR; everything else, a
// warning made fatal by G_DEBUG for a debugger included, goes to its own.
// The few declarations of GLib's stable interface, found in the GLib that Qt
// has already loaded.
struct GLogField {
    const char* key;
    const void* value;
    ssize_t length;
};
using GLogWriter = int (*)(int level, const GLogField* fields, std::size_t count, void* data);
constexpr int kGLogError = 1 << 2;
GLogWriter g_defaultWriter = nullptr;

int glibWriter(int level, const GLogField* fields, std::size_t count, void* data) {
    if (!(level & kGLogError)) return g_defaultWriter(level, fields, count, data);
    QString message;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "MESSAGE") != 0 || !fields[i].value) continue;
        const char* value = static_cast<const char*>(fields[i].value);
        message = fields[i].length < 0 ? QString::fromUtf8(value)
                                       : QString::fromUtf8(value, fields[i].length);
    }
    if (descriptorsUsedUp()) sayAndEnd(descriptorsLines());
    // A thread GLib could not make ("creating thread 'gmain': ... Resource
    // temporarily unavailable").
    static const QString noThread = QString::fromLocal8Bit(std::strerror(EAGAIN));
    if (message.contains(noThread)) sayAndEnd(threadLines(noThread));
    sayAndEnd({QStringLiteral("the toolkit cannot go on: %1").arg(message)});
}

void routeGlibLog() {
    using SetWriter = void (*)(GLogWriter, void*, void (*)(void*));
    const auto setWriter =
        reinterpret_cast<SetWriter>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
    g_defaultWriter = reinterpret_cast<GLogWriter>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
    if (setWriter && g_defaultWriter) setWriter(glibWriter, nullptr, nullptr);
}

}  // namespace

StartupGuard::StartupGuard() {
    {
        std::lock_guard lock(watch().mutex);
        watch().holding = true;
        watch().previous = qInstallMessageHandler(startupHandler);
    }
    routeWaylandLog();
    routeGlibLog();
    m_deadline = std::make_unique<DisplayDeadline>();
}

StartupGuard::~StartupGuard() {
    m_deadline.reset();
    if (!m_active) return;
    // Start-up went wrong in a way already explained: the held lines are noise.
    std::lock_guard lock(watch().mutex);
    watch().held.clear();
    watch().holding = false;
}

bool StartupGuard::screenUsable() {
    // The QApplication is made: its display has answered.
    m_deadline->stop();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString where =
        QGuiApplication::platformName() == QLatin1String("xcb")
            ? QStringLiteral("display %1").arg(quoted(env("DISPLAY")))
            : QStringLiteral("platform %1").arg(quoted(QGuiApplication::platformName()));
    if (!screen) {
        say(QStringLiteral("the %1 has no screen").arg(where));
        say(QStringLiteral("check that the display is set up and its screen is on"));
        return false;
    }
    if (screen->depth() < kMinScreenDepth) {
        say(QStringLiteral("the %1 has %2-bit colour; the game needs %3 bits or more")
                .arg(where)
                .arg(screen->depth())
                .arg(kMinScreenDepth));
        say(QStringLiteral("check the X server's colour depth (for Xvfb: -screen 0 1280x1024x24)"));
        return false;
    }
    return true;
}

void StartupGuard::started() {
    if (!m_active) return;
    m_active = false;
    m_deadline->stop();
    std::vector<Held> held;
    {
        std::lock_guard lock(watch().mutex);
        held.swap(watch().held);
        watch().holding = false;
    }
    for (const Held& h : held) {
        const QMessageLogContext context(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                         h.function.isEmpty() ? nullptr : h.function.constData(),
                                         h.category.isEmpty() ? nullptr : h.category.constData());
        qt_message_output(h.type, context, h.text);
    }
}

}  // namespace host::qt
