// bench-xprobe: the X side of the real-program benchmark.
//
//   bench-xprobe launch PROGRAM [ARGS...]
//     Starts the program and prints "PID MS CPU_MS" once its first window is
//     mapped: MS from just before the fork (-1 if none is mapped within
//     20 s), CPU_MS the CPU time its threads had used by then. Then waits for
//     it and exits with its status. The map is seen as a MapNotify on the
//     root window, so there is no polling delay in the figure.
//
//   bench-xprobe track LEFT TOP SECONDS
//     Keeps the board's paddle under the ball for SECONDS: reads the rows just
//     above the paddle from the screen, finds the ball's red, and warps the
//     pointer so that the paddle (whose left edge follows pointer x - 700
//     twips) is centred under it. LEFT, TOP: the board's client origin on the
//     screen. A lost ball, or a game-end message, is answered as a player
//     would: press the paddle again, dismiss the message, serve on medium.
//     Prints "moves=N reserves=N".
//
//   bench-xprobe lose LEFT TOP SECONDS
//     Steers the paddle away from the ball until it is lost and back on its
//     serve spot; prints "lost_ms=MS" (-1 if that took over SECONDS).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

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

int launch(char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-xprobe: cannot open the display\n");
        return 2;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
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
    while (mapped < 0 && nowMs() - start < 20000) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && mapped < 0) mapped = nowMs() - start;
        }
        if (mapped >= 0) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("%d -1 -1\n", static_cast<int>(pid));
            return 1;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
    }
    std::printf("%d %.1f %.1f\n", static_cast<int>(pid), mapped, cpuMs(pid));
    std::fflush(stdout);
    XCloseDisplay(d);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The board in pixels, window-relative.
constexpr int kBoardWidth = 928;
constexpr int kStripTop = 560;     // rows read: the ball's last approach ...
constexpr int kStripBottom = 646;  // ... stopping short of the paddle's top at 648
constexpr int kServeLeft = 456, kServeTop = 624;
constexpr int kPointerY = 500;  // over the board, clear of every child widget
constexpr int kPaddleX = 468, kPaddleY = 656;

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
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-xprobe: cannot open the display\n");
        return 2;
    }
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
            }
        } else if (t - lastSeen > 5000) {
            // A ball comes down at least every two seconds: a message is up.
            ++reserves;
            serve(true);
            lastSeen = nowMs();
        }
        sleepMs(5);
    }
    std::printf("moves=%d reserves=%d\n", moves, reserves);
    XCloseDisplay(d);
    return 0;
}

int lose(int left, int top, double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-xprobe: cannot open the display\n");
        return 2;
    }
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
    if (argc == 5 && std::strcmp(argv[1], "track") == 0)
        return track(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "lose") == 0)
        return lose(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr,
                 "usage: bench-xprobe launch PROGRAM [ARGS...]\n"
                 "       bench-xprobe track LEFT TOP SECONDS\n"
                 "       bench-xprobe lose LEFT TOP SECONDS\n");
    return 2;
}
