#pragma once

// The scenario script runner behind tamborel-replay: a script of one command a
// line drives the board on the scripted host and the manual clock, and every
// event of the board prints one line. The command and output formats are
// documented in tests/replay/README.md.
//
// Reentrant: every call builds its own host, clock and board, and nothing is
// kept between calls, so runs may happen one after another or on several
// threads at once. Any input is safe: a line is read up to kMaxLineBytes and
// no further, every count and number is range-checked before it is used, and
// a bad line is reported with its number instead of being run.

#include <iosfwd>
#include <string>
#include <string_view>

class Form1;

namespace replay {

// Exit statuses of run().
constexpr int kOk = 0;         // the script ran to its end, or the program ended
constexpr int kMalformed = 2;  // a malformed line; everything before it has run

// The longest line read, without its line feed; a longer one is malformed.
// Room for an answer as long as any paste a player could make.
constexpr long long kMaxLineBytes = 16LL << 20;
// The largest count `tick N` accepts.
constexpr long long kMaxTicks = 10'000'000;

// Runs `script` against a fresh board, shown and loaded as at start-up. Event
// lines go to `out` as they happen; a malformed line writes
// "replay: line N: WHAT" to `err`. Stops after the program ends (`end`) or a
// run-time error (`error MESSAGE`).
int run(std::istream& script, std::ostream& out, std::ostream& err);
int run(std::string_view script, std::ostream& out, std::ostream& err);

// TEXT in the script's own quoting, with its escapes, so that it reads back.
std::string quoted(std::string_view text);
// The board's `state` line, as the `state` command prints it.
std::string stateLine(const Form1& board);

}  // namespace replay
