#include "beep.h"

#include <canberra.h>
#include <dlfcn.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace host::qt {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A little longer than freedesktop's bell (0.14 s): bells started closer
// together mix into one.
constexpr milliseconds kBell{160};
// A lost ball's four and a few brick hits; more than that would lag the game.
constexpr std::size_t kQueueLimit = 8;
// A beep that could not start this long after it was asked for (the server
// stalled) belongs to a moment of play that is gone.
constexpr milliseconds kStale{2000};
// How long the end of the program waits for the worker to let go of the library.
constexpr milliseconds kLetGo{100};

std::atomic<int> g_stranded{0};

// The sound library, loaded by the worker for its first beep: linked to the
// program, it and the five libraries it brings would be loaded at every start.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_set_driver) setDriver = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    // Kept loaded to the end: a context may outlive the worker (see strandedWorkers).
    bool load() {
        void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        const auto find = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return find(create, "ca_context_create") && find(setDriver, "ca_context_set_driver") &&
               find(changeProps, "ca_context_change_props") && find(open, "ca_context_open") &&
               find(play, "ca_context_play") && find(destroy, "ca_context_destroy");
    }
};

ca_context* openContext(const Canberra& ca, const std::string& name, const std::string& id) {
    ca_context* context = nullptr;
    if (ca.create(&context) != CA_SUCCESS) return nullptr;
    // Not ALSA: without a sound server its driver floods stderr.
    ca.setDriver(context, "pulse");
    ca.changeProps(context, CA_PROP_APPLICATION_NAME, name.c_str(), CA_PROP_APPLICATION_ID,
                   id.c_str(), nullptr);
    if (ca.open(context) != CA_SUCCESS) {
        ca.destroy(context);
        return nullptr;
    }
    return context;
}

}  // namespace

struct Beeper::Shared {
    std::mutex mutex;
    std::condition_variable wake;               // a beep was queued, or stop
    std::condition_variable finished;           // the worker has let go of the library
    std::deque<SteadyClock::time_point> queue;  // when each waiting beep was asked for
    bool stop = false;
    bool done = false;
    QObject* relay = nullptr;  // null once the Beeper is gone
    std::string name, id;      // the application, as the sound server shows it

    void run();
};

// The worker: owns the sound library's context from its lazy opening to its end.
void Beeper::Shared::run() {
    Canberra ca;
    ca_context* context = nullptr;
    bool opened = false;
    SteadyClock::time_point nextFree;  // when the last bell started has finished
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || !queue.empty(); });
        if (stop) break;
        const SteadyClock::time_point start = std::max(queue.front(), nextFree);
        if (wake.wait_until(lock, start, [this] { return stop; })) break;
        const SteadyClock::time_point asked = queue.front();
        queue.pop_front();
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - asked > kStale) continue;
        nextFree = now + kBell;

        lock.unlock();
        if (!opened) {
            opened = true;
            if (ca.load()) context = openContext(ca, name, id);
        }
        const bool played =
            context && ca.play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                               "Beep", nullptr) == CA_SUCCESS;
        lock.lock();
        // The toolkit is not ours to call from here.
        if (!played && relay)
            QMetaObject::invokeMethod(
                relay, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
    lock.unlock();
    if (context) ca.destroy(context);
    lock.lock();
    done = true;
    finished.notify_all();
}

Beeper::Beeper(std::string name, std::string id) : m_shared(std::make_shared<Shared>()) {
    m_shared->relay = &m_relay;
    m_shared->name = std::move(name);
    m_shared->id = std::move(id);
}

Beeper::~Beeper() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->relay = nullptr;
    m_shared->wake.notify_all();
    if (!m_worker.joinable()) return;
    const bool done = m_shared->finished.wait_for(lock, kLetGo, [this] { return m_shared->done; });
    lock.unlock();
    if (done) {
        m_worker.join();
    } else {
        // It keeps the shared state alive, and finishes if the server ever answers.
        m_worker.detach();
        ++g_stranded;
    }
}

void Beeper::beep() {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->queue.size() >= kQueueLimit) return;
    m_shared->queue.push_back(SteadyClock::now());
    // The first beep starts the worker, so a game that never beeps has none.
    if (!m_worker.joinable()) {
        try {
            m_worker = std::thread([shared = m_shared] { shared->run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the toolkit's beep never waits on a server.
            m_shared->queue.clear();
            QApplication::beep();
            return;
        }
    }
    m_shared->wake.notify_one();
}

int Beeper::strandedWorkers() {
    return g_stranded.load();
}

}  // namespace host::qt
