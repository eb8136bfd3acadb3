#include "startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host::qt {

namespace {

// Qt draws into images of the screen's format, and has none below 15 bits.
constexpr int kMinScreenDepth = 15;
constexpr double kMinScale = 0.1, kMaxScale = 10;
// A display server that has not let the toolkit in by then never will: the
// slowest working links (X over ssh) answer within a second or two.
constexpr std::chrono::seconds kAnswerTime{10};
// Start-up says a few lines at most; a flood of them is not worth keeping.
constexpr std::size_t kHeldLimit = 200;

void say(const QString& line) {
    std::fprintf(stderr, "tamborel: %s\n", line.toLocal8Bit().constData());
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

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

[[noreturn]] void sayAndEnd(const QStringList& lines) {
    for (const QString& line : lines) say(line);
    std::fflush(stderr);
    _exit(1);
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

// The platform plugins the toolkit has loaded, by their files' names, from
// the process's own map: it logs nothing before it waits on its display.
QStringList loadedPlatformPlugins() {
    QStringList plugins;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return plugins;
    char* line = nullptr;
    std::size_t size = 0;
    while (getline(&line, &size, maps) > 0) {
        const char* at = std::strstr(line, "/platforms/libq");
        if (!at) continue;
        const QString plugin = QString::fromLocal8Bit(at + std::strlen("/platforms/")).trimmed();
        if (!plugins.contains(plugin)) plugins.append(plugin);
    }
    std::free(line);
    std::fclose(maps);
    return plugins;
}

// What to say when the display server took no notice of the toolkit in time.
QStringList notAnswering() {
    // With a list of platforms ("xcb;wayland"), the one waiting is not known.
    const QStringList plugins = loadedPlatformPlugins();
    const QString plugin = plugins.size() == 1 ? plugins.front() : QString();
    const QString wait = QStringLiteral("did not answer within %1 s").arg(kAnswerTime.count());
    if (plugin.startsWith(QLatin1String("libqxcb"))) {
        return {QStringLiteral("the display %1 %2").arg(quoted(env("DISPLAY")), wait),
                QStringLiteral("check that its X server is not stopped and the link to it is up "
                               "(DISPLAY, ssh forwarding)")};
    }
    if (plugin.startsWith(QLatin1String("libqwayland"))) {
        const QString wayland = env("WAYLAND_DISPLAY");
        return {QStringLiteral("the Wayland compositor %1 %2")
                    .arg(quoted(wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland), wait),
                QStringLiteral("check that the compositor there is not stopped (WAYLAND_DISPLAY), "
                               "or set QT_QPA_PLATFORM=xcb")};
    }
    return {QStringLiteral("the display server %1").arg(wait),
            QStringLiteral("check that it is not stopped (DISPLAY, WAYLAND_DISPLAY, "
                           "QT_QPA_PLATFORM)")};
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
    return ok && factor >= kMinScale && factor <= kMaxScale;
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
                        .arg(kMinScale)
                        .arg(kMaxScale));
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
                .arg(kMinScale)
                .arg(kMaxScale)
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
}

char* programName(int argc, char** argv) {
    static char fallback[] = "tamborel";
    return argc > 0 && argv[0] && *argv[0] ? argv[0] : fallback;
}

// The toolkit's opening of its display, against the clock: a server that
// takes the connection and never answers (X forwarded over a dead link, a
// stopped compositor) would keep it waiting forever, without a word.
struct StartupGuard::Deadline {
    std::mutex mutex;
    std::condition_variable opened;
    bool done = false;
    std::thread thread;

    void run() {
        std::unique_lock lock(mutex);
        if (opened.wait_for(lock, kAnswerTime, [this] { return done; })) return;
        for (const QString& line : notAnswering()) say(line);
        std::fflush(stderr);
        _exit(1);
    }
};

StartupGuard::StartupGuard() : m_deadline(std::make_unique<Deadline>()) {
    {
        std::lock_guard lock(watch().mutex);
        watch().holding = true;
        watch().previous = qInstallMessageHandler(startupHandler);
    }
    routeWaylandLog();
    routeGlibLog();
    try {
        m_deadline->thread = std::thread([d = m_deadline.get()] { d->run(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit goes without the deadline.
    }
}

StartupGuard::~StartupGuard() {
    stopDeadline();
    if (!m_active) return;
    // Start-up went wrong in a way already explained: the held lines are noise.
    std::lock_guard lock(watch().mutex);
    watch().held.clear();
    watch().holding = false;
}

void StartupGuard::stopDeadline() {
    if (!m_deadline->thread.joinable()) return;
    {
        std::lock_guard lock(m_deadline->mutex);
        m_deadline->done = true;
    }
    m_deadline->opened.notify_one();
    m_deadline->thread.join();
}

bool StartupGuard::screenUsable() {
    // The QApplication is made: its display has answered.
    stopDeadline();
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
    stopDeadline();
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
