// bench-xprobe: the X side of the real-program benchmark.
//
//   bench-xprobe launch PROGRAM [ARGS...]
//     Starts the program and prints "PID MS CPU_MS FRAME_MS" once its first
//     window is mapped and painted: MS from just before the fork to the map
//     (-1 if none is mapped within 20 s), CPU_MS the CPU time its threads had
//     used at the map, FRAME_MS from the fork to the first screen grab of the
//     window that already shows its final content (grabbed for 300 ms after
//     the map). Then waits for the program and exits with its status. The map
//     is seen as a MapNotify on the root window, so there is no polling delay
//     in MS; FRAME_MS is as fine as one grab (well under a millisecond).
//
//   bench-xprobe handover PID SECONDS
//     For a program at rest that opens its board-sized window on a timer
//     tick: waits up to SECONDS for the tick (the first CPU time the program
//     uses, polled every 0.2 ms), then for the board's window to be mapped and
//     to show its final content. Prints "map_ms=MS frame_ms=MS" from the tick
//     (-1 where it did not come).
//
//   bench-xprobe track LEFT TOP SECONDS
//     Keeps the board's paddle under the ball for SECONDS: reads the rows just
//     above the paddle from the screen, finds the ball's red, and warps the
//     pointer so that the paddle (whose left edge follows pointer x - 700
//     twips) is centred under it. LEFT, TOP: the board's client origin on the
//     screen. A lost ball, or a game-end message, is answered as a player
//     would: press the paddle again, dismiss the message, serve on medium.
//     Each warp that should move the paddle is timed until the paddle shows
//     at its new place on the screen. Prints "moves=N reserves=N
//     latency_ms=A,B,...".
//
//   bench-xprobe lose LEFT TOP SECONDS
//     Steers the paddle away from the ball until it is lost and back on its
//     serve spot; prints "lost_ms=MS" (-1 if that took over SECONDS).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kBoardWidth = 928;  // the board's window, in pixels

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// CPU time of all the process's threads so far, in ms.
double cpuMs(pid_t pid) {
    double ns = 0;
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double run = 0;
        if (in >> run) ns += run;
    }
    return ns / 1e6;
}

// Screen grabs of one area of the root window, through shared memory where
// the server has it.
class Grabber {
public:
    Grabber(Display* d, int width, int height) : m_d(d), m_width(width), m_height(height) {
        if (!XShmQueryExtension(d)) return;
        const int screen = DefaultScreen(d);
        m_image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                                  nullptr, &m_shm, width, height);
        if (!m_image) return;
        m_shm.shmid = shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * m_image->height,
                             IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        // Removed now, freed once both sides have detached.
        const bool attached = XShmAttach(d, &m_shm);
        XSync(d, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(m_shm.shmaddr);
            XDestroyImage(m_image);
            m_image = nullptr;
        }
    }
    ~Grabber() {
        if (!m_image) return;
        XShmDetach(m_d, &m_shm);
        XSync(m_d, False);
        shmdt(m_shm.shmaddr);
        XDestroyImage(m_image);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // A hash of the area's pixels at x, y on the screen.
    unsigned long long grab(int x, int y) {
        XImage* img = m_image;
        if (img) {
            XShmGetImage(m_d, DefaultRootWindow(m_d), img, x, y, AllPlanes);
        } else {
            img =
                XGetImage(m_d, DefaultRootWindow(m_d), x, y, m_width, m_height, AllPlanes, ZPixmap);
            if (!img) return 0;
        }
        unsigned long long h = 1469598103934665603ULL;
        const int words = m_width * img->bits_per_pixel / 64;
        for (int row = 0; row < m_height; ++row) {
            const char* line = img->data + static_cast<long>(row) * img->bytes_per_line;
            for (int k = 0; k < words; ++k) {
                unsigned long long w;
                std::memcpy(&w, line + std::ptrdiff_t(8) * k, 8);
                h = (h ^ w) * 1099511628211ULL;
                h ^= h >> 29;
            }
        }
        if (img != m_image) XDestroyImage(img);
        return h;
    }

private:
    Display* m_d;
    int m_width, m_height;
    XShmSegmentInfo m_shm{};
    XImage* m_image = nullptr;
};

// Grabs a window's area on the screen for windowMs and returns when (on the
// nowMs clock) it first showed what it showed at the end.
double firstFinalFrame(Display* d, Window w, double windowMs) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth)) return -1;
    Grabber grabber(d, static_cast<int>(width), static_cast<int>(height));
    std::vector<std::pair<double, unsigned long long>> grabs;
    const double end = nowMs() + windowMs;
    while (nowMs() < end) {
        const double t = nowMs();
        grabs.emplace_back(t, grabber.grab(x, y));
        // Leaves the server free to take the program's own requests.
        timespec ts{0, 300000};
        nanosleep(&ts, nullptr);
    }
    if (grabs.empty()) return -1;
    size_t first = grabs.size() - 1;
    while (first > 0 && grabs[first - 1].second == grabs.back().second) --first;
    return grabs[first].first;
}

// The display, or null with a message; watching the root window for maps if
// asked to, from before the call returns.
Display* openDisplay(bool watchMaps) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-xprobe: cannot open the display\n");
        return nullptr;
    }
    if (watchMaps) {
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
    }
    return d;
}

// The first window mapped among the events already received (of this width,
// if width is not 0), or 0. Reads the pending events only: never waits.
Window nextMap(Display* d, int width) {
    Window mapped = 0;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        XWindowAttributes a;
        if (e.type != MapNotify || mapped) continue;
        if (width == 0 || (XGetWindowAttributes(d, e.xmap.window, &a) && a.width == width))
            mapped = e.xmap.window;
    }
    return mapped;
}

int launch(char** argv) {
    Display* d = openDisplay(true);
    if (!d) return 2;
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        close(ConnectionNumber(d));
        execvp(argv[0], argv);
        std::fprintf(stderr, "bench-xprobe: cannot run %s\n", argv[0]);
        _exit(127);
    }
    double mapped = -1;
    Window window = 0;
    while (nowMs() - start < 20000) {
        if ((window = nextMap(d, 0))) {
            mapped = nowMs() - start;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("%d -1 -1 -1\n", static_cast<int>(pid));
            return 1;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
    }
    const double cpu = cpuMs(pid);
    const double frame = mapped < 0 ? -1 : firstFinalFrame(d, window, 300) - start;
    std::printf("%d %.1f %.1f %.1f\n", static_cast<int>(pid), mapped, cpu, frame);
    std::fflush(stdout);
    XCloseDisplay(d);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int handover(pid_t pid, double seconds) {
    Display* d = openDisplay(true);
    if (!d) return 2;
    const double idle = cpuMs(pid);
    const double end = nowMs() + seconds * 1000;
    double tick = -1;
    while (nowMs() < end) {
        if (cpuMs(pid) != idle) {
            tick = nowMs();
            break;
        }
        timespec ts{0, 200000};
        nanosleep(&ts, nullptr);
    }
    double mapped = -1, frame = -1;
    Window window = 0;
    while (tick >= 0 && nowMs() - tick < 2000) {
        if ((window = nextMap(d, kBoardWidth))) {
            mapped = nowMs() - tick;
            break;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
    }
    if (mapped >= 0) frame = firstFinalFrame(d, window, 500) - tick;
    std::printf("map_ms=%.1f frame_ms=%.1f\n", mapped, frame);
    XCloseDisplay(d);
    return mapped >= 0 ? 0 : 1;
}

// The board in pixels, window-relative.
constexpr int kStripTop = 560;     // rows read: the ball's last approach ...
constexpr int kStripBottom = 646;  // ... stopping short of the paddle's top at 648
constexpr int kServeLeft = 456, kServeTop = 624;
constexpr int kPointerY = 500;  // over the board, clear of every child widget
constexpr int kPaddleX = 468, kPaddleY = 656;
constexpr int kPaddleRow = 649;    // the paddle's second row: its face, clear of the focus frame
constexpr int kPaddleOffset = 47;  // its left edge is pointer x - 700 twips
constexpr int kPaddleReach = 866;  // beyond it the paddle stays put

// The paddle's left edge on the screen: the first run of its red at least 30
// pixels long (longer than the ball), or -1000.
int paddleLeft(Display* d, int left, int top) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), left, top + kPaddleRow, kBoardWidth, 1,
                            AllPlanes, ZPixmap);
    if (!img) return -1000;
    int found = -1000, run = 0;
    for (int x = 0; x < img->width && found < 0; ++x) {
        const unsigned long p = XGetPixel(img, x, 0);
        const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        run = r >= 0x90 && g <= 0x90 && b <= 0x90 ? run + 1 : 0;
        if (run == 30) found = x - 29;
    }
    XDestroyImage(img);
    return found;
}

// Time from a pointer warp to the paddle seen at its new place (-1 if it did
// not get there within 100 ms).
double paddleLatency(Display* d, int left, int top, int pointer) {
    const double start = nowMs();
    const int expected = pointer - kPaddleOffset;
    while (nowMs() - start < 100) {
        if (std::abs(paddleLeft(d, left, top) - expected) <= 1) return nowMs() - start;
        timespec ts{0, 100000};
        nanosleep(&ts, nullptr);
    }
    return -1;
}

struct Ball {
    bool seen = false;
    int left = 0, top = 0;
};

Ball findBall(Display* d, int left, int top) {
    Ball b;
    XImage* img = XGetImage(d, DefaultRootWindow(d), left, top + kStripTop, kBoardWidth,
                            kStripBottom - kStripTop, AllPlanes, ZPixmap);
    if (!img) return b;
    int minX = kBoardWidth, minY = kStripBottom;
    for (int y = 0; y < img->height; ++y) {
        for (int x = 0; x < img->width; ++x) {
            if ((XGetPixel(img, x, y) & 0xffffff) != 0xff0000) continue;
            if (x < minX) minX = x;
            if (y < minY) minY = y;
        }
    }
    XDestroyImage(img);
    if (minX < kBoardWidth) {
        // The outermost pixels are antialiased: the pure red starts one in.
        b.seen = true;
        b.left = minX - 1;
        b.top = kStripTop + minY - 1;
    }
    return b;
}

void xdotool(const std::string& args) {
    const std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "bench-xprobe: %s failed\n", cmd.c_str());
}

int track(int left, int top, double seconds) {
    Display* d = openDisplay(false);
    if (!d) return 2;
    const std::string paddle =
        std::to_string(left + kPaddleX) + " " + std::to_string(top + kPaddleY);
    auto serve = [&](bool dismissFirst) {
        if (dismissFirst) {
            xdotool("key Return");
            sleepMs(300);
        }
        xdotool("mousemove " + paddle + " click 1");
        sleepMs(300);
        // Only the first ball of a game asks for the level; elsewhere these
        // keys land on the paddle, where neither does anything.
        xdotool("type m");
        xdotool("key Return");
    };

    const double end = nowMs() + seconds * 1000;
    int pointer = -1000, moves = 0, reserves = 0;
    double still = -1, lastSeen = nowMs();
    std::vector<double> latencies;
    while (nowMs() < end) {
        const Ball b = findBall(d, left, top);
        const double t = nowMs();
        if (b.seen) {
            lastSeen = t;
            const bool atServe = b.left == kServeLeft && b.top == kServeTop;
            if (!atServe) {
                still = -1;
            } else if (still < 0) {
                still = t;
            } else if (t - still > 500) {
                // Lost and put back on its spot: serve the next one.
                ++reserves;
                serve(false);
                still = -1;
                lastSeen = nowMs();
            }
            if (!atServe && std::abs(b.left - pointer) > 16) {
                pointer = b.left;
                XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, left + pointer,
                             top + kPointerY);
                XFlush(d);
                ++moves;
                if (pointer < kPaddleReach) {
                    const double ms = paddleLatency(d, left, top, pointer);
                    if (ms >= 0) latencies.push_back(ms);
                }
            }
        } else if (t - lastSeen > 5000) {
            // A ball comes down at least every two seconds: a message is up.
            ++reserves;
            serve(true);
            lastSeen = nowMs();
        }
        sleepMs(5);
    }
    std::printf("moves=%d reserves=%d latency_ms=", moves, reserves);
    for (size_t k = 0; k < latencies.size(); ++k) std::printf("%s%.2f", k ? "," : "", latencies[k]);
    std::printf("\n");
    XCloseDisplay(d);
    return 0;
}

int lose(int left, int top, double seconds) {
    Display* d = openDisplay(false);
    if (!d) return 2;
    const double start = nowMs();
    int pointer = -1;
    double still = -1;
    while (nowMs() - start < seconds * 1000) {
        const Ball b = findBall(d, left, top);
        const double t = nowMs();
        const bool atServe = b.seen && b.left == kServeLeft && b.top == kServeTop;
        if (atServe) {
            if (still < 0) still = t;
            if (t - still > 500) {
                std::printf("lost_ms=%.0f\n", still - start);
                XCloseDisplay(d);
                return 0;
            }
        } else {
            still = -1;
        }
        // The paddle on the far side of the board from the ball.
        const int away = b.seen && b.left < kBoardWidth / 2 ? kBoardWidth - 30 : 30;
        if (!atServe && away != pointer) {
            pointer = away;
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, left + pointer,
                         top + kPointerY);
            XFlush(d);
        }
        sleepMs(5);
    }
    std::printf("lost_ms=-1\n");
    XCloseDisplay(d);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "launch") == 0) return launch(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "handover") == 0)
        return handover(static_cast<pid_t>(std::atoi(argv[2])), std::atof(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "track") == 0)
        return track(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "lose") == 0)
        return lose(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr,
                 "usage: bench-xprobe launch PROGRAM [ARGS...]\n"
                 "       bench-xprobe handover PID SECONDS\n"
                 "       bench-xprobe track LEFT TOP SECONDS\n"
                 "       bench-xprobe lose LEFT TOP SECONDS\n");
    return 2;
}
