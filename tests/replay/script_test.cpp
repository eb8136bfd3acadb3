// The script runner on bad and hostile input, and run after run: what the
// scenario files cannot show well.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script.h"

namespace {

// Feeds whole scripts to the replay runner as strings and judges it by three things: the exit
// status, the event lines and the error text. Each test goes through one helper that gives a run
// its own pair of streams, so results can be compared between runs and between threads. The tests
// cover the wording and line number of errors, what has run by the time a line is refused, the
// limits on line length and tick count, raw bytes, and whether one run can leave traces in
// another.
struct Result {
    int status;
    std::string out, err;
};

// The view carries the string's length, so a script with NUL bytes in it reaches the runner whole.
Result replayText(const std::string& script) {
    std::ostringstream out, err;
    const int status = replay::run(std::string_view(script), out, err);
    return {status, out.str(), err.str()};
}

TEST(Script, MalformedLinesNameTheirLineAndStopThere) {
    struct Case {
        std::string script;
        // Held without the "replay: " prefix and the closing line feed, which the check below
        // adds.
        std::string err;
    };
    const Case cases[] = {
        {"frobnicate", "line 1: unknown command \"frobnicate\""},
        {"# a comment\n\nPRESS", "line 3: unknown command \"PRESS\""},
        {"press\r", "line 1: unknown command \"press\\x0D\""},
        {"press now", "line 1: press takes no argument"},
        {"bogus  now", "line 1: unknown command \"bogus\""},
        {"state 1", "line 1: state takes no argument"},
        {"tick  2", "line 1: stray blank: words are separated by one blank"},
        {"tick 2 ", "line 1: stray blank: words are separated by one blank"},
        {" state", "line 1: unknown command \"\""},
        {"tick 0", "line 1: \"0\" is out of range 1 ... 10000000"},
        {"tick 10000001", "line 1: \"10000001\" is out of range 1 ... 10000000"},
        {"tick 99999999999999999999999",
         "line 1: \"99999999999999999999999\" is out of range "
         "1 ... 10000000"},
        {"tick -1", "line 1: \"-1\" is out of range 1 ... 10000000"},
        {"tick 1.5", "line 1: \"1.5\" is not an integer"},
        {"tick 2 3", "line 1: tick takes one argument"},
        {"move", "line 1: move takes one argument"},
        {"move 1e3", "line 1: \"1e3\" is not a decimal number"},
        {"move inf", "line 1: \"inf\" is not a decimal number"},
        {"move .5", "line 1: \".5\" is not a decimal number"},
        {"move 5.", "line 1: \"5.\" is not a decimal number"},
        {"move +5", "line 1: \"+5\" is not a decimal number"},
        {"move 1" + std::string(39, '0'),
         "line 1: \"1000000000000000000000000000000000000000\" is out of the single-precision "
         "range"},
        {"button 3", "line 1: \"3\" is not 1, 2 or 4"},
        {"choose Reset", "line 1: \"Reset\" is not reset, exit or none"},
        {"call Form_Load", "line 1: no handler \"Form_Load\" to call"},
        {"answer", "line 1: answer needs a TEXT"},
        {"answer E", "line 1: expected a TEXT in double quotes"},
        {"answer \"E", "line 1: unterminated TEXT"},
        {"answer \"E\\\"", "line 1: unterminated TEXT"},
        {"answer \"E\\", "line 1: unterminated TEXT"},
        {"answer \"\\e\"", "line 1: bad escape \\e in TEXT"},
        {"answer \"\\\x01\"", "line 1: bad escape: byte \"\\x01\" after a backslash in TEXT"},
        {"answer \"E\" x", "line 1: unexpected \" x\" after the TEXT"},
        {"cancel \"E\"", "line 1: cancel takes no argument"},
        {"set", "line 1: set needs a name and a value"},
        {"set s", "line 1: set needs a name and a value"},
        {"set score 10", "line 1: no item \"score\" to set"},
        {"set s 32768", "line 1: \"32768\" is out of range -32768 ... 32767"},
        {"set t -32769", "line 1: \"-32769\" is out of range -32768 ... 32767"},
        {"set timer7 1", "line 1: no item \"timer7\" to set"},
        {"set timer1 2", "line 1: \"2\" is not 0 or 1"},
        {"set brick.27 0", "line 1: no brick \"27\" (0 ... 26)"},
        {"set brick.01 0", "line 1: no brick \"01\" (0 ... 26)"},
        {"set marker.3 0", "line 1: no marker \"3\" (0 ... 2)"},
        {"set ud u", "line 1: expected a TEXT in double quotes"},
        {"set ball.left 12 34", "line 1: \"12 34\" is not a decimal number"},
    };
    for (const Case& c : cases) {
        const Result r = replayText(c.script);
        EXPECT_EQ(r.status, replay::kMalformed) << c.script;
        EXPECT_EQ(r.err, "replay: " + c.err + "\n") << c.script;
        // Empty output also means that showing and loading the board prints nothing by itself.
        EXPECT_EQ(r.out, "") << c.script;
    }
}

TEST(Script, WhatCameBeforeABadLineHasRun) {
    const Result r = replayText("answer \"h\"\npress\nset ud \"d\"\nstate\nbogus\nstate\n");
    EXPECT_EQ(r.status, replay::kMalformed);
    EXPECT_EQ(r.err, "replay: line 5: unknown command \"bogus\"\n");
    EXPECT_NE(r.out.find(" ud=\"d\" "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" sp=200 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("state", r.out.find("state") + 1), std::string::npos)
        << "one state line only";
}

TEST(Script, HostileBytes) {
    // A line of megabytes is refused once its first bytes are read, and
    // nothing of it runs; a line of exactly the limit is read whole.
    const std::string longest(replay::kMaxLineBytes, '#');
    // 16777216 bytes of '#' form one comment line; its line feed is not counted, so the limit is
    // met but not passed.
    EXPECT_EQ(replayText(longest + "\nstate").status, replay::kOk);
    const Result huge =
        replayText("state\n" + std::string(replay::kMaxLineBytes + 1, 'x') + "\nstate");
    EXPECT_EQ(huge.status, replay::kMalformed);
    EXPECT_EQ(huge.err, "replay: line 2: longer than 16777216 bytes\n");

    // An answer of a hundred thousand characters is a long line, not a bad one.
    const Result paste = replayText("answer \"" + std::string(100000, 'e') + "\"\npress\nstate");
    EXPECT_EQ(paste.status, replay::kOk);
    EXPECT_NE(paste.out.find("msgbox title=\"Error\""), std::string::npos);

    // The length is given because the literal starts with a NUL: three raw bytes, a blank and
    // "press" make 9. The error names just the word before the blank.
    const Result binary = replayText(std::string("\0\xff\x01 press", 9));
    EXPECT_EQ(binary.status, replay::kMalformed);
    EXPECT_EQ(binary.err, "replay: line 1: unknown command \"\\x00\\xFF\\x01\"\n");

    // Inside a TEXT every byte stands for itself and comes back as it went in.
    const Result text = replayText(std::string("answer \"\0\xff\"\npress", 17));
    EXPECT_EQ(text.status, replay::kOk);
    // Event lines carry the bytes raw, whereas the error text above spells them as \x00 and \xFF.
    // Both literals here need their lengths, 17 and 8, to get past the NUL.
    EXPECT_NE(text.out.find(std::string("-> \"\0\xff\"\n", 8)), std::string::npos);

    // An error message shows only the start of a long word.
    const Result word = replayText(std::string(4000, 'w'));
    // 4000 characters are cut to the first 40 and three dots.
    EXPECT_EQ(word.err, "replay: line 1: unknown command \"" + std::string(40, 'w') + "...\"\n");
}

TEST(Script, LargestTickCountRunsOnAnIdleBoard) {
    // Exactly kMaxTicks, the last count accepted. With no press before it the ball stays where it
    // was.
    const Result r = replayText("tick 10000000\nstate");
    EXPECT_EQ(r.status, replay::kOk);
    // rfind from position 0 is a prefix test: the state line must be the first output, so the ten
    // million ticks printed nothing.
    EXPECT_EQ(r.out.rfind("state ball=6840,9360 ", 0), 0u);
}

TEST(Script, RunsShareNothing) {
    const std::string script =
        "answer \"m\"\npress\ntick 40\nset s 100\nset brick.3 0\nstate\nchoose exit\nbutton 2";
    const Result first = replayText(script);
    ASSERT_EQ(first.status, replay::kOk);
    // Makes sure the script got as far as the end of the program; otherwise two equally truncated
    // outputs would compare equal.
    ASSERT_NE(first.out.find("\nend\n"), std::string::npos);
    EXPECT_EQ(replayText(script).out, first.out) << "a second run starts from a fresh board";

    // Runs on several threads at once, as a fuzzer may do.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    threads.reserve(mismatches.size());
    for (int& bad : mismatches)
        threads.emplace_back([&] {
            // Each thread adds to its own element of mismatches and only reads script and first,
            // so no lock is needed. The vector is never resized, which keeps the references good.
            for (int k = 0; k < 20; ++k) bad += replayText(script).out != first.out;
        });
    // The counters may be read only after the joins; before that the threads could still be
    // writing them.
    for (std::thread& t : threads) t.join();
    for (const int bad : mismatches) EXPECT_EQ(bad, 0);
}

}  // namespace
