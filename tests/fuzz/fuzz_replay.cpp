// libFuzzer on the replay tool's script reader and runner: any bytes give a
// run or one line-numbered error, never a crash, a hang or a leak, and the
// same bytes give the same output every time.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "script.h"

namespace {

// Periods of play that one input may ask for. A stuck ball keeps every timer
// busy, so a script of ten-million-tick lines runs for minutes by design:
// such inputs teach the reader nothing and are left out.
constexpr long long kTickBudget = 20000;

long long ticksAsked(std::string_view script) {
    long long total = 0;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        if (line.substr(0, 5) != "tick ") continue;
        long long n = 0;
        for (const char c : line.substr(5)) {
            if (c < '0' || c > '9') break;
            n = n * 10 + (c - '0');
            if (n > kTickBudget) return n;
        }
        total += n;
        if (total > kTickBudget) return total;
    }
    return total;
}

long long lineCount(std::string_view script) {
    long long lines = 0;
    for (const char c : script) lines += c == '\n';
    return lines + (!script.empty() && script.back() != '\n');
}

bool known(std::string_view line) {
    for (std::string_view start :
         {"beep", "popup", "inputbox title=", "msgbox title=", "state ball=", "end", "error "}) {
        if (line.substr(0, start.size()) == start) return true;
    }
    return false;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    if (ticksAsked(script) > kTickBudget) return -1;

    std::ostringstream out, err;
    const int status = replay::run(script, out, err);
    const std::string output = out.str(), error = err.str();

    check(status == replay::kOk || status == replay::kMalformed);
    if (status == replay::kOk) {
        check(error.empty());
    } else {
        // One line: "replay: line N: WHAT", N a line of the input.
        constexpr std::string_view kStart = "replay: line ";
        check(error.substr(0, kStart.size()) == kStart);
        check(error.back() == '\n' && error.find('\n') == error.size() - 1);
        const std::size_t colon = error.find(": ", kStart.size());
        check(colon != std::string::npos && colon > kStart.size() && colon + 3 < error.size());
        long long n = 0;
        for (std::size_t k = kStart.size(); k < colon; ++k) {
            check(error[k] >= '0' && error[k] <= '9');
            n = n * 10 + (error[k] - '0');
        }
        check(n >= 1 && n <= lineCount(script));
    }
    // Every output line is an event line; the end or an error only last.
    std::string_view rest = output;
    check(rest.empty() || rest.back() == '\n');
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        check(known(line));
        if (line == "end" || line.substr(0, 6) == "error ") check(rest.empty());
    }

    // Nothing is kept between runs.
    std::ostringstream out2, err2;
    check(replay::run(script, out2, err2) == status);
    check(out2.str() == output && err2.str() == error);
    return 0;
}
