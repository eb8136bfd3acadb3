// bench-rules: the board's rules on the scripted host and the manual clock.
//
//   bench-rules [Google Benchmark flags]  one period of play, in ns
//   bench-rules --allocs N                heap allocations per period, by kind
//   bench-rules --callgrind N             N periods between callgrind's start
//                                         and stop requests (run it under
//                                         valgrind --tool=callgrind
//                                         --instr-atstart=no)
//
// A period of play is what the clock runs every 15 ms while a ball is in
// play: the enabled mover, Timer5 and Timer6. The paddle is kept under the
// ball, so balls are not lost; when the board is cleared the next game is
// served, so the long-run figure includes hits and game ends at the rate that
// play brings them.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "counting_new.h"
#include "game.h"

namespace {

struct Play {
    Game g;
    long long serves = 0;

    Play() {
        g.platform.keepLog = false;
        serve();
    }

    void serve() {
        // Only the first ball of a game asks for the level.
        if (g.board.t == 0) g.platform.answers.push_back("m");
        g.press();
        ++serves;
    }

    // One period, with the paddle put under the ball as a player would move
    // it, and the next ball served once the board has been cleared.
    void period() {
        Form1& b = g.board;
        if (b.Shape2.Top > 8500.0f) b.Command1.Left = b.Shape2.Left - 700.0f;
        g.tick();
        if (!b.Timer6.Enabled) serve();
    }
};

void BM_PlayPeriod(benchmark::State& state) {
    Play play;
    for (int k = 0; k < 1000; ++k) play.period();
    const long long allocations = g_allocations;
    for (auto _ : state) {
        play.period();
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_period"] = benchmark::Counter(
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations()));
    state.counters["serves"] = static_cast<double>(play.serves);
}
BENCHMARK(BM_PlayPeriod);

// A period with the ball in the open: nothing hit, no serve, no game end.
void BM_OpenPeriod(benchmark::State& state) {
    Play play;
    Form1& b = play.g.board;
    for (host::Shape& brick : b.Shape1) brick.Visible = false;
    b.Shape1(0).Visible = true;  // one far brick left keeps the board from being clear
    b.Shape1(0).Left = -100000;
    for (auto _ : state) {
        // Back to mid-board before the ball reaches a wall or the paddle.
        if (b.Shape2.Top < 3000.0f || b.Shape2.Top > 8000.0f || b.Shape2.Left < 1000.0f ||
            b.Shape2.Left > 12000.0f) {
            b.Shape2.Left = 6840;
            b.Shape2.Top = 7000;
        }
        play.g.tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenPeriod);

// Allocations per period, split by what the period did.
int reportAllocations(long long periods) {
    Play play;
    Form1& b = play.g.board;
    for (int k = 0; k < 1000; ++k) play.period();
    long long count[3] = {}, allocs[3] = {};
    for (long long k = 0; k < periods; ++k) {
        const int score = b.s;
        const long long serves = play.serves;
        const long long before = g_allocations;
        play.period();
        const int kind = play.serves != serves ? 2 : b.s != score ? 1 : 0;
        ++count[kind];
        allocs[kind] += g_allocations - before;
    }
    const char* names[] = {"open", "hit", "serve"};
    for (int k = 0; k < 3; ++k) {
        std::printf("%s periods=%lld allocations=%lld per_period=%.3f\n", names[k], count[k],
                    allocs[k], count[k] ? static_cast<double>(allocs[k]) / count[k] : 0.0);
    }
    return 0;
}

int runForCallgrind(long long periods) {
    Play play;
    for (int k = 0; k < 1000; ++k) play.period();
    CALLGRIND_START_INSTRUMENTATION;
    for (long long k = 0; k < periods; ++k) play.period();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("periods=%lld serves=%lld\n", periods, play.serves);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--allocs") == 0)
        return reportAllocations(std::atoll(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--callgrind") == 0)
        return runForCallgrind(std::atoll(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
