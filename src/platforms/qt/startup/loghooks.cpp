#include "loghooks.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <QRegularExpression>
#include <QtGlobal>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "env.h"
#include "explanations.h"
#include "heldmessages.h"
#include "say.h"

namespace host::qt {

namespace {

QtMessageHandler g_previous = nullptr;  // where messages go once the toolkit has started

QString pluginName(const QString& text) {
    static const QRegularExpression re(QStringLiteral("platform plugin \"([^\"]*)\""));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Qt says this on every start without the variable, and goes on in a folder
// of its own under /tmp; the game keeps nothing there.
bool runtimeDirNotice(const QString& text) {
    return text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static const QRegularExpression noThread(
        QStringLiteral("^QThread::start: Thread creation error \\((.*)\\)"));
    if (const QRegularExpressionMatch m = noThread.match(text); m.hasMatch()) {
        sayAndEnd(threadLines(m.captured(1)));
    }
    // The same for a file it could not open for want of a descriptor: a
    // plugin, a picture, a face silently missing.
    static const QString noDescriptor = QString::fromLocal8Bit(std::strerror(EMFILE));
    if (text.contains(noDescriptor)) sayAndEnd(descriptorsLines());
    if (runtimeDirNotice(text)) return;
    HeldMessages& held = HeldMessages::instance();
    if (!held.holding()) {
        if (g_previous) g_previous(type, context, text);
        return;
    }
    // Qt would abort after this handler returns.
    if (type == QtFatalMsg) sayAndEnd(failedStartLines(held.signs(), text));
    const QByteArray category(context.category ? context.category : "");
    if (category == "qt.qpa.plugin") {
        const QString name = pluginName(text);
        if (text.contains(QLatin1String("Could not find")))
            held.note([&](HeldMessages::Signs& s) { s.notFound = name; });
        if (text.contains(QLatin1String("Could not load"))) {
            held.note([&](HeldMessages::Signs& s) { s.failed = name; });
            // What that platform said on its way down, this line included.
            held.dropHeld();
            return;
        }
    } else if (category == "qt.qpa.xcb" &&
               text.startsWith(QLatin1String("could not connect to display"))) {
        held.note([](HeldMessages::Signs& s) { s.xcbNoDisplay = true; });
    }
    if (!held.hold({type, QByteArray(context.file), QByteArray(context.function), category,
                    context.line, text}) &&
        g_previous) {
        g_previous(type, context, text);
    }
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
    QString text = QString::fromLocal8Bit(line);
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!HeldMessages::instance().hold({QtWarningMsg, {}, {}, {}, 0, text}))
        std::fputs(line, stderr);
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

void installLogHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_previous = qInstallMessageHandler(handler);
        routeWaylandLog();
        // GLib allows its writer to be set once per process.
        routeGlibLog();
    });
}

}  // namespace host::qt
