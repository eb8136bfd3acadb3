// bench-period: one period of play, in ns, timed over a run of periods with
// the paddle kept under the ball, as bench-rules plays it, but with nothing
// but the standard library: the same source runs natively and, built by
// emscripten, on node (V8, the engine of chromium), so the two figures
// compare the rules' cost in the browser with the native one.
//
//   bench-period [PERIODS]   (default 2000000; prints "ns_per_period N")
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game.h"

int main(int argc, char** argv) {
    const long long periods = argc > 1 ? std::atoll(argv[1]) : 2'000'000;
    if (periods <= 0) {
        std::fprintf(stderr, "usage: bench-period [PERIODS]\n");
        return 2;
    }
    Game g;
    g.platform.keepLog = false;
    Form1& b = g.board;
    long long serves = 0;
    const auto serve = [&] {
        if (b.t == 0) g.platform.answers.push_back("m");
        g.press();
        ++serves;
    };
    const auto period = [&] {
        if (b.Shape2.Top > 8500.0f) b.Command1.Left = b.Shape2.Left - 700.0f;
        g.tick();
        if (!b.Timer6.Enabled) serve();
    };
    serve();
    for (int k = 0; k < 10000; ++k) period();
    const auto start = std::chrono::steady_clock::now();
    for (long long k = 0; k < periods; ++k) period();
    const auto ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("ns_per_period %.1f\nserves %lld\n", ns / static_cast<double>(periods), serves);
    return 0;
}
