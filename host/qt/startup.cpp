#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace host::qt {

namespace {

// Qt draws into images of the screen's format, and has none below 15 bits.
constexpr int kMinScreenDepth = 15;
constexpr double kMinScale = 0.1, kMaxScale = 10;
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
};

Watch& watch() {
    static Watch w;
    return w;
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

void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watch& w = watch();
    std::unique_lock lock(w.mutex);
    if (type == QtFatalMsg) {
        for (const QString& line : explain(w, text)) say(line);
        std::fflush(stderr);
        // Qt would abort after this handler returns.
        _exit(1);
    }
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

void checkEnvironment() {
    // Read as Qt reads it. Zero leaves no window and a negative factor asks for
    // a huge one; far outside this range the board is a speck or a wall.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return;
    const QString scale = env("QT_SCALE_FACTOR");
    bool ok = false;
    const double factor = scale.toDouble(&ok);
    if (ok && factor >= kMinScale && factor <= kMaxScale) return;
    if (!scale.trimmed().isEmpty())
        say(QStringLiteral("ignoring QT_SCALE_FACTOR=%1: the game takes a scale from %2 to %3")
                .arg(quoted(scale))
                .arg(kMinScale)
                .arg(kMaxScale));
    qunsetenv("QT_SCALE_FACTOR");
}

char* programName(int argc, char** argv) {
    static char fallback[] = "tamborel";
    return argc > 0 && argv[0] && *argv[0] ? argv[0] : fallback;
}

StartupGuard::StartupGuard() : m_previous(qInstallMessageHandler(startupHandler)) {}

StartupGuard::~StartupGuard() {
    if (!m_active) return;
    // Start-up went wrong in a way already explained: the held lines are noise.
    qInstallMessageHandler(m_previous);
    std::lock_guard lock(watch().mutex);
    watch().held.clear();
}

bool StartupGuard::screenUsable() const {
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
    qInstallMessageHandler(m_previous);
    std::vector<Held> held;
    {
        std::lock_guard lock(watch().mutex);
        held.swap(watch().held);
    }
    for (const Held& h : held) {
        const QMessageLogContext context(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                         h.function.isEmpty() ? nullptr : h.function.constData(),
                                         h.category.isEmpty() ? nullptr : h.category.constData());
        qt_message_output(h.type, context, h.text);
    }
}

}  // namespace host::qt
