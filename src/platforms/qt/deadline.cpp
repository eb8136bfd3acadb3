#include "deadline.h"

#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "env.h"
#include "say.h"

namespace host::qt {

namespace {

// A display server that has not let the toolkit in by then never will: the
// slowest working links (X over ssh) answer within a second or two.
constexpr std::chrono::seconds kAnswerTime{10};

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

}  // namespace

DisplayDeadline::DisplayDeadline() {
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit goes without the deadline.
    }
}

DisplayDeadline::~DisplayDeadline() {
    stop();
}

void DisplayDeadline::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_opened.notify_one();
    m_thread.join();
}

void DisplayDeadline::run() {
    std::unique_lock lock(m_mutex);
    if (m_opened.wait_for(lock, kAnswerTime, [this] { return m_done; })) return;
    sayAndEnd(notAnswering());
}

}  // namespace host::qt
