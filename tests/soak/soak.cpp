// tamborel-soak: long random play on the scripted host and the manual clock.
// Every action is one a player or a broken script could take; after each one,
// and around every timer tick, the board's invariants are checked. A violation
// prints the seed, the step and a replay script that reproduces it.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"

#include "script.h"

namespace {

using host::ScriptEvent;
using replay::quoted;
using replay::stateLine;

// splitmix64: the same stream from the same seed with every compiler and
// library, which the standard distributions do not promise.
class Rng {
public:
    // Any seed will do, 0 included, because next adds to the state before mixing it.
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // The added constant is odd, so the state takes all 2^64 values before it repeats. The
    // products wrap modulo 2^64, which is defined for unsigned numbers.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo ... hi, both included.
    long long range(long long lo, long long hi) {
        // lo must not be above hi: with lo = hi + 1 the divisor would be 0. For 0 ... 99 the
        // remainder of a division by 100 is added to 0.
        return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // chance(30) is true for the draws 0 to 29. One number is drawn whatever the percentage, so
    // changing it does not shift the stream at this point.
    bool chance(int percent) { return range(0, 99) < percent; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[range(0, N - 1)];
    }

private:
    std::uint64_t m_state;
};

// A position as a script line takes it: plain decimal digits, never an
// exponent, and enough of them to give back the same float.
std::string decimal(float v) {
    char buf[80];
    // Tries one more decimal each time until the text reads back as v. For -255.5 no decimals give
    // a whole number, which differs, and one decimal gives "-255.5", which ends the loop. A whole
    // number such as 16000 ends it at once.
    for (int digits = 0; digits <= 45; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
        float back = 0;
        std::from_chars(buf, buf + std::strlen(buf), back, std::chars_format::fixed);
        if (back == v) break;
    }
    return buf;
}

// One run of the program: a new one starts whenever the last one ended.
struct Program {
    // The order of these members matters: the host takes the platform and the clock, so they are
    // built before it and destroyed after it.
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    Form1& board = host.form<Form1>();
};

// The board's own serve spots: the board tests hold them to the layout.
constexpr float kServeBallLeft = Form1::kBallServeLeft, kServeBallTop = Form1::kBallServeTop;
constexpr float kServePaddleLeft = Form1::kPaddleServeLeft,
                kServePaddleTop = Form1::kPaddleServeTop;
// A script line longer than this is not read back by the replay tool.
constexpr std::size_t kScriptLineBytes = 4000;
// The replay log is cut here: a mid-game checkpoint of the whole state
// replaces what came before.
constexpr std::size_t kCheckpointLines = 400;
// Violations after this many print one line each, without script or state.
constexpr int kFullReports = 3;

// Must agree with what the board accepts, since afterAction expects the program to end on anything
// else.
bool validAnswer(const std::string& a) {
    return a == "e" || a == "E" || a == "m" || a == "M" || a == "h" || a == "H";
}

// The four movers as bits 0 ... 3, so the result also serves as a yes or no: zero means that none
// is on.
int movers(const Form1& b) {
    return (b.Timer1.Enabled ? 1 : 0) | (b.Timer2.Enabled ? 2 : 0) | (b.Timer3.Enabled ? 4 : 0) |
           (b.Timer4.Enabled ? 8 : 0);
}

// Timer1 ... Timer6 as bits 0 ... 5.
int timers(const Form1& b) {
    return movers(b) | (b.Timer5.Enabled ? 16 : 0) | (b.Timer6.Enabled ? 32 : 0);
}

// Brick k is bit k. The 27 bits fit an int, and masks taken at different times can be compared to
// see which bricks went or came back.
int hiddenMask(const Form1& b) {
    int mask = 0, bit = 1;
    for (const host::Shape& brick : b.Shape1) {
        if (!brick.Visible) mask |= bit;
        bit <<= 1;
    }
    return mask;
}

int bits(int mask) {
    // popcount takes unsigned types only. No mask here uses the sign bit.
    return std::popcount(static_cast<unsigned>(mask));
}

// One line of the replay log, kept as data and written out only for a report.
struct Line {
    enum Kind : std::uint8_t { Press, Answer, Cancel, Move, Button, Choose, Tick };
    // Not explicit, so that a braced list such as {Line::Tick, n} can be handed straight to
    // record.
    Line(Kind kind, long long n = 0, float x = 0, float y = 0, std::string text = {})
        : kind(kind), n(n), x(x), y(y), text(std::move(text)) {}
    Kind kind;
    long long n;       // Tick: periods; Button: the button; Choose: reset, exit, none
    float x, y;        // Move
    std::string text;  // Answer
};

std::string answerLine(const std::string& text) {
    if (text.size() <= kScriptLineBytes) {
        std::string line = "answer " + quoted(text);
        if (line.size() <= kScriptLineBytes) return line;
    }
    // Refused either way; the replay tool reads no line this long.
    return "# an answer of " + std::to_string(text.size()) +
           " bytes, too long for a script line, stands as a shorter one\nanswer " +
           quoted(std::string(1000, 'E'));
}

std::string format(const Line& line) {
    switch (line.kind) {
        case Line::Press:
            return "press";
        case Line::Answer:
            return answerLine(line.text);
        case Line::Cancel:
            return "cancel";
        case Line::Move:
            // The replay tool moves at Y 5000; the board never reads Y.
            return (line.y == 5000.0f ? "" : "# Y " + decimal(line.y) + " below\n") + "move " +
                   decimal(line.x);
        case Line::Button:
            return "button " + std::to_string(line.n);
        case Line::Choose:
            // queueChoice records 0, 1 and 2 for these three.
            return line.n == 0 ? "choose reset" : line.n == 1 ? "choose exit" : "choose none";
        case Line::Tick:
            return line.n == 1 ? "tick" : "tick " + std::to_string(line.n);
    }
    return {};
}

// Totals over the whole run, kept across programs. The checks do not read them, so a counter can
// be added or dropped without changing what counts as a violation.
struct Stats {
    long long programs = 0, presets = 0, prompts = 0, refused = 0, cancels = 0;
    long long exits = 0, resets = 0, popups = 0, gameOvers = 0, clears = 0, lost = 0;
    long long hits = 0, periods = 0, hugeMoves = 0, megabyteAnswers = 0, checkedReplays = 0;
};

// Plays one Program at a time, chosen action by chosen action. An action is recorded first and
// then carried out. While it runs, the platform's events reach onEvent and the timer ticks pass
// through onTick, and both hand what they find to fail. When the action is over, afterAction
// checks the board at rest, reports, and then keeps the program, cuts its log or replaces it.
class Soak {
public:
    Soak(std::uint64_t seed, long long steps, bool checkReplay)
        : m_rng(seed), m_seed(seed), m_steps(steps), m_checkReplay(checkReplay) {}

    long long run() {
        newProgram();
        for (m_step = 1; m_step <= m_steps; ++m_step) step();
        // The last stretch of the log may be short of the checkpoint length and would otherwise go
        // unreplayed.
        if (m_checkReplay) replaySegment();
        return m_violations;
    }
    const Stats& stats() const { return m_stats; }

private:
    // The reference holds until newProgram replaces m_p, so it must not be kept across steps.
    Form1& board() { return m_p->board; }

    // --- the run ---------------------------------------------------------

    void newProgram() {
        // Destroys the program before it, along with its board, timers and queues.
        m_p = std::make_unique<Program>();
        ++m_stats.programs;
        // A long run would pile up events without end. They are looked at one by one in onEvent
        // instead.
        m_p->platform.keepLog = false;
        m_p->platform.onEvent = [this](const ScriptEvent& e) { onEvent(e); };
        m_p->host.dispatch([this] { board().Show(); });
        host::Timer* timers[] = {&board().Timer1, &board().Timer2, &board().Timer3,
                                 &board().Timer4, &board().Timer5, &board().Timer6};
        for (int k = 0; k < 6; ++k) {
            // The board's own handler is copied into the wrapper, together with k, because the
            // assignment below overwrites the place it came from.
            std::function<void()> original = timers[k]->onTimer;
            timers[k]->onTimer = [this, k, original] { onTick(k + 1, original); };
        }
        m_prefix.clear();
        m_log.clear();
        m_midGame = false;
        m_preset = 0;
        m_inTick = 0;
        m_advancing = false;
        // No real period is negative, so the first tick is sure to open a new one in onTick.
        m_period = -1;
        m_periodMask = m_periodTicked = 0;
        if (m_rng.chance(30)) preset();
        // Put in front because preset may already have added its set lines, and the script should
        // begin with the seed.
        m_prefix.insert(m_prefix.begin(),
                        "# tamborel-soak seed " + std::to_string(m_seed) + ": a new program");
        check("at the start");
    }

    // A board part-way through a game, as its handlers could have left it
    // between two balls: fewer bricks, so that clearing the board comes up.
    void preset() {
        ++m_stats.presets;
        Form1& b = board();
        // A brick stays with keep chances in 27. With 27 no draw reaches keep and none is hidden,
        // with 9 about a third of them stay.
        const int keep = static_cast<int>(m_rng.range(1, 27));
        for (int k = 0; k < 27; ++k) {
            if (m_rng.range(0, 26) >= keep) {
                b.Shape1(k).Visible = false;
                // Remembers that this brick is hidden without having been scored, so that check
                // can leave it out of the sum.
                m_preset |= 1 << k;
                m_prefix.push_back("set brick." + std::to_string(k) + " 0");
            }
        }
        if (m_rng.chance(50)) {
            // Scored as if play had hidden them; a script cannot set the label.
            b.s = 10LL * bits(m_preset);
            b.Label2.Caption = host::CStr(b.s);
            m_prefix.push_back("set s " + std::to_string(int(b.s)));
            m_prefix.push_back("# the score label read " + quoted(b.Label2.Caption.get()));
            m_preset = 0;
            // A replay of this script will show another label, so replaySegment must leave it out
            // of the comparison.
            m_midGame = true;
        }
        // With t at 1 or more the next press opens no prompt, so the step and the level have to be
        // in place already. Levels 0, 1 and 2 give 100, 150 and 200, in line with e, m and h.
        if (m_rng.chance(50)) {
            const int t = static_cast<int>(m_rng.range(1, 3));
            const char* levels[] = {"e", "m", "h"};
            const int level = static_cast<int>(m_rng.range(0, 2));
            b.t = t;
            b.sp = 100 + 50 * level;
            b.level = levels[level];
            b.ud = m_rng.chance(50) ? "u" : "d";
            // The first t markers must be hidden, or check would find them at odds with t.
            for (int k = 0; k < t; ++k) {
                b.Shape3(k).Visible = false;
                m_prefix.push_back("set marker." + std::to_string(k) + " 0");
            }
            m_prefix.push_back("set t " + std::to_string(t));
            m_prefix.push_back("set sp " + std::to_string(int(b.sp)));
            m_prefix.push_back("set level " + quoted(b.level));
            m_prefix.push_back("set ud " + quoted(b.ud));
        }
    }

    void step() {
        // What was found and seen belongs to one step, so both start empty.
        m_pending.clear();
        m_seen = {};
        // Counted in periods, so that fail can say how far into the step something happened.
        m_actionStart = m_p->clock.nowMs() / host::kCommonPeriodMs;
        // Each bound is the sum of the weights so far: a press has 100 in 1000, an answer 65 and a
        // cancel 5. To change one weight, all the bounds after it have to move too.
        const long long roll = m_rng.range(0, 999);
        // The weights below add up to 1000.
        if (roll < 100) {
            press();
        } else if (roll < 165) {
            answer();
        } else if (roll < 170) {
            queueAnswer(std::nullopt);
        } else if (roll < 250) {
            wildMove();
        } else if (roll < 400) {
            followMove(900);
        } else if (roll < 460) {
            rightClick();
        } else if (roll < 470) {
            queueChoice();
        } else if (roll < 490) {
            button(m_rng.chance(50) ? 1 : 4);
        } else if (roll < 820) {
            ticks(1);
        } else if (roll < 930) {
            ticks(m_rng.range(2, 40));
        } else if (roll < 940) {
            ticks(m_rng.range(100, 3000));
        } else {
            rally();
        }
        afterAction();
    }

    // The order here matters. The report and the replay need the old program and its log, so they
    // come before newProgram and checkpoint, which throw these away. A program with a violation is
    // dropped even if it still runs, so that one broken state is not reported again at the steps
    // that follow.
    void afterAction() {
        host::ScriptedPlatform& pf = m_p->platform;
        const bool ended = pf.ended();
        // A program may end with status 0 after Exit or a refused answer. Anything else is a
        // violation.
        if (ended) {
            if (pf.status() != 0)
                fail("the program ended with status " + std::to_string(pf.status()));
            if (!m_seen.exitChosen && !m_seen.refusedShown)
                fail("the program ended with no Exit and no refused answer");
            if (m_seen.exitChosen) ++m_stats.exits;
        } else {
            if (m_seen.answered && !validAnswer(*m_seen.answered))
                fail("a refused answer did not end the program");
            check("after the action");
            checkIdle();
        }
        if (!m_pending.empty()) report();
        // Replays at each point where the log is about to be dropped, so that the stretches join
        // up without a gap.
        if (m_checkReplay && (ended || !m_pending.empty() || m_log.size() > kCheckpointLines))
            replaySegment();
        if (ended || !m_pending.empty()) {
            newProgram();
        } else if (m_log.size() > kCheckpointLines) {
            checkpoint();
        }
    }

    // --- actions -----------------------------------------------------------

    void press() {
        // Recorded before the dispatch, so that the script includes the action even when it is the
        // one that goes wrong.
        record({Line::Press});
        m_p->host.dispatch(board().Command1.onClick);
    }

    void answer() {
        static const char* const kValid[] = {"e", "E", "m", "M", "h", "H"};
        // Texts near to a valid answer: padded, doubled, with invisible or combining characters,
        // and with bytes that are not valid UTF-8. The two with a zero byte give their length,
        // because a plain literal would stop at that byte.
        static const std::string kRefused[] = {
            "",
            "easy",
            "E ",
            " e",
            "ee",
            "x",
            "0",
            "\t",
            "e\r",
            "e\n",
            "\r\n",
            std::string("\0e", 2),
            std::string("e\0", 2),
            "\x01",
            "\x7f",
            "\x1b[2J",
            "\u202Ee",  // right-to-left override before the letter
            "\u202E",
            "\u05D0",
            "\u0647\u0631",  // Hebrew, Arabic
            "\uFF25",        // fullwidth E
            "e\u0301",       // e with a combining accent
            "\uFEFFe",
            "e\u200B",
            "\xff",
            "\xc3",
            "\xc1\xa5",
            "\xed\xa0\x80",
        };
        std::string text;
        const long long kind = m_rng.range(0, 99);
        // Of 1000 answers about 800 are valid, 130 come from the list, 50 are random bytes, 19 are
        // long runs of E and one is a megabyte. Most must be valid, since a refused one ends the
        // program.
        if (kind < 80) {
            text = m_rng.pick(kValid);
        } else if (kind < 93) {
            text = m_rng.pick(kRefused);
        } else if (kind < 98) {
            const long long n = m_rng.range(1, 40);
            // May happen to give a single valid letter. That does no harm, as validAnswer judges
            // the text itself and not the branch it came from.
            for (long long k = 0; k < n; ++k) text += static_cast<char>(m_rng.range(0, 255));
        } else if (kind < 99 || m_rng.chance(90)) {
            text.assign(static_cast<std::size_t>(m_rng.range(100, 3000)), 'E');
        } else {
            // A megabyte pasted into the box.
            ++m_stats.megabyteAnswers;
            // Built on first use and then kept, so that later draws copy it without building it
            // again.
            static const std::string megabyte = [] {
                std::string m;
                while (m.size() < (1u << 20)) m += "easy EASY \u202E\xd7\x90 ";
                return m;
            }();
            text = megabyte;
        }
        queueAnswer(std::move(text));
    }

    void queueAnswer(std::optional<std::string> text) {
        auto& answers = m_p->platform.answers;
        // Keeps at most three answers waiting. A full queue turns the action into a tick, so the
        // step still does something.
        if (answers.size() >= 3) return ticks(1);
        // The log takes its copy first, because the next line moves the text away.
        record(text ? Line{Line::Answer, 0, 0, 0, *text} : Line{Line::Cancel});
        answers.push_back(std::move(text));
    }

    void wildMove() {
        float x;
        // Half of the moves fall in and around the window, three in ten hit the edges of the
        // accepted range, and two in ten are far outside it.
        const long long kind = m_rng.range(0, 9);
        if (kind < 5) {
            x = static_cast<float>(m_rng.range(-2000, 16000));
        } else if (kind < 8) {
            // The paddle follows for x strictly between -256 and 13000, so these lie on both sides
            // of each bound and on it.
            static const float kEdges[] = {-256.5f,  -256,  -255.5f,  -255, 12999,
                                           12999.5f, 13000, 13000.5f, 13001};
            x = m_rng.pick(kEdges);
        } else {
            ++m_stats.hugeMoves;
            // The LL is needed: shifting an int by 40 is undefined.
            x = static_cast<float>(m_rng.range(-(1LL << 40), 1LL << 40));
        }
        const float y =
            m_rng.chance(70) ? 5000.0f : static_cast<float>(m_rng.range(-1 << 30, 1 << 30));
        move(x, y);
    }

    // The pointer where the ball is, give or take: the paddle catches it often
    // enough for long rallies and cleared boards.
    void followMove(int spread) {
        // The paddle's Left becomes x - 700, so the ball lies 720 to the right of it, give or take
        // the spread. A ball is caught from -120 to 1560, and 720 is the middle. A spread of 500
        // gives 220 to 1220, inside that range, and 900 gives -180 to 1620, so some of these miss.
        const float x =
            board().Shape2.Left - 20.0f + static_cast<float>(m_rng.range(-spread, spread));
        move(x, 5000.0f);
    }

    void move(float x, float y) {
        // The replay tool moves at Y 5000; the board never reads Y.
        record({Line::Move, 0, x, y});
        m_p->host.dispatch([&] { board().Form_MouseMove(host::Int16(0), host::Int16(0), x, y); });
    }

    void queueChoice() {
        auto& choices = m_p->platform.choices;
        if (choices.size() >= 3) return ticks(1);
        // Five in ten choose Reset, one chooses Exit and four choose nothing. Exit is kept rare
        // because it ends the program.
        const long long kind = m_rng.range(0, 9);
        if (kind < 5) {
            record({Line::Choose, 0});
            // Taken from the board's own menu, so a changed caption is followed here.
            choices.push_back(board().mnures.Caption);
        } else if (kind < 6) {
            record({Line::Choose, 1});
            choices.push_back(board().mnuex.Caption);
        } else {
            record({Line::Choose, 2});
            choices.push_back("");
        }
    }

    void rightClick() {
        // The choice goes in first because the popup takes it while the release is handled. In the
        // other cases the menu gets a choice left from earlier, if there is one.
        if (m_rng.chance(80)) queueChoice();
        button(2);
    }

    void button(int b) {
        record({Line::Button, b});
        m_p->host.dispatch(
            [&] { board().Form_MouseUp(host::Int16(b), host::Int16(0), 0.0f, 0.0f); });
    }

    // The clock moves on by n periods. With every interval at or below the
    // common period, each of them runs every timer that was on as it began,
    // until the ball leaves play.
    void ticks(long long n) {
        record({Line::Tick, n});
        // Read before the clock moves, since the ball may be lost on the way and leave the timers
        // off.
        const bool before = timers(board()) != 0;
        m_periodsRun = 0;
        // Lets onTick tell a tick caused by the clock from one that comes at any other time.
        m_advancing = true;
        m_p->clock.advance(n);
        m_advancing = false;
        if (m_p->platform.ended()) return;
        // Closes the last period. The ones before it were closed by the first tick of the next.
        endPeriod();
        // Timers that are still on mean that the ball was in play throughout, so all n periods
        // must have run. If it was lost on the way, fewer are right.
        if (timers(board()) != 0 && m_periodsRun != n)
            fail("tick " + std::to_string(n) + " ran " + std::to_string(m_periodsRun) +
                 " periods of play");
        if (before && m_periodsRun == 0) fail("a tick with a ball in play ran no timer");
    }

    // Every timer that was on as the period began ticked in it.
    void endPeriod() {
        // With Timer1, Timer5 and Timer6 on, the mask is 1 + 16 + 32 = 49, and the ticks must add
        // up to 49 as well.
        if (m_periodTicked != m_periodMask)
            fail("timers " + std::to_string(m_periodMask) + " were on as a period began, " +
                 std::to_string(m_periodTicked) + " ticked");
        // With both at zero, a further call finds them equal and reports nothing.
        m_periodMask = m_periodTicked = 0;
    }

    // A stretch of single ticks with the pointer following the ball.
    void rally() {
        const long long n = m_rng.range(20, 160);
        for (long long k = 0; k < n && !m_p->platform.ended(); ++k) {
            // The tick comes before the move, so the pointer goes to where the ball is now and the
            // paddle is in place for the next tick.
            ticks(1);
            if (m_p->platform.ended()) break;
            followMove(500);
            check("in a rally");
        }
    }

    // --- what the host reports ---------------------------------------------

    void onEvent(const ScriptEvent& e) {
        switch (e.type) {
            case ScriptEvent::Type::Beep:
                ++m_tickBeeps;
                // m_inTick is the number of the timer whose handler is running, or 0.
                if (m_inTick != 6) fail("a beep outside a Timer6 tick");
                break;
            case ScriptEvent::Type::MsgBox:
                if (e.title == "Error" && e.text == "Invalid Option") {
                    m_seen.refusedShown = true;
                    ++m_stats.refused;
                } else if (e.title == "Game Over") {
                    // onTick compares this count before and after a handler to see whether that
                    // tick ended the game.
                    ++m_gameOvers;
                    ++m_stats.gameOvers;
                    // Works because the message is shown before Reset puts s back to 0. Str adds
                    // the second blank.
                    const std::string text = "CONGRATS!!!\rYour Score is: " + host::Str(board().s);
                    if (e.text != text) fail("the game-end message reads " + quoted(e.text));
                } else {
                    fail("an unexpected message " + quoted(e.title) + " " + quoted(e.text));
                }
                break;
            case ScriptEvent::Type::InputBox: {
                ++m_stats.prompts;
                const Form1& b = board();
                // A prompt belongs to the first serve of a game, when nothing moves yet.
                if (b.t != 0 || movers(b) || b.Timer5.Enabled || b.Timer6.Enabled)
                    fail("the difficulty prompt opened with t " + std::to_string(int(b.t)) +
                         " or a timer running");
                if (!e.answer) ++m_stats.cancels;
                // A cancel is held as an empty answer, which is refused as well, so afterAction
                // expects the same end for both.
                m_seen.answered = e.answer.value_or("");
                break;
            }
            case ScriptEvent::Type::Popup: {
                ++m_stats.popups;
                // The event arrives while the choice is still at the front of the queue, so this
                // is the one about to be taken.
                const auto& choices = m_p->platform.choices;
                if (!choices.empty() && choices.front() == board().mnuex.Caption)
                    m_seen.exitChosen = true;
                if (!choices.empty() && choices.front() == board().mnures.Caption) ++m_stats.resets;
                break;
            }
            case ScriptEvent::Type::Error:
                fail("run-time error: " + e.text);
                break;
            case ScriptEvent::Type::Attach:
            case ScriptEvent::Type::End:
                break;
        }
    }

    // Wraps every tick of the board's timers.
    void onTick(int k, const std::function<void()>& original) {
        Form1& b = board();
        if (m_p->platform.modalOpen()) fail("Timer" + std::to_string(k) + " ticked in a dialog");
        if (m_inTick) fail("Timer" + std::to_string(k) + " ticked inside another tick");
        if (!m_advancing) fail("Timer" + std::to_string(k) + " ticked while the clock stood");
        const long long period = m_p->clock.nowMs() / host::kCommonPeriodMs;
        // The first tick of a new period closes the old one and notes which timers are on. No
        // handler has run in this period yet, so the mask is the state at its start.
        if (period != m_period) {
            endPeriod();
            m_period = period;
            m_periodMask = timers(b);
            ++m_periodsRun;
            ++m_stats.periods;
        }
        const int bit = 1 << (k - 1);
        // Timers tick in the order of their numbers, once a period. After Timer1 and Timer5 the
        // sum is 17, so a second Timer5 tick, with bit 16, is caught, and so is one that comes
        // after Timer6, when the sum is 32 or more.
        if (!(m_periodMask & bit) || m_periodTicked >= bit)
            fail("Timer" + std::to_string(k) + " ticked off its turn: timers " +
                 std::to_string(m_periodMask) + " on, " + std::to_string(m_periodTicked) +
                 " ticked");
        m_periodTicked |= bit;
        const int moversBefore = movers(b);
        const bool sideWall =
            (b.Shape2.Left > 13320.0f || b.Shape2.Left < -240.0f) && (b.ud == "u" || b.ud == "d");
        const int hiddenBefore = hiddenMask(b);
        // Uses the same catch range as the board: from 120 left of the paddle's Left to 1560 right
        // of it, once the ball is below 9360. It is worked out now because a loss moves both back
        // to their serve spots.
        const bool lost = b.Shape2.Top > 9360.0f && (b.Shape2.Left < b.Command1.Left - 120.0f ||
                                                     b.Shape2.Left > b.Command1.Left + 1560.0f);
        const long long gameOversBefore = m_gameOvers;
        m_tickBeeps = 0;
        // End and run-time errors unwind from the handler past the checks below.
        struct Leave {
            int& inTick;
            ~Leave() { inTick = 0; }
        } leave{m_inTick};
        // Cleared by the guard when this method is left, so that failures found by the checks
        // further down still name the timer.
        m_inTick = k;
        original();

        if (k == 5) {
            // A press during play can leave two movers on, and they stay until a rule fires. So a
            // count other than one is wrong only after a tick in which one did.
            const int after = movers(b);
            // A rule that fired wrote all four movers; a side wall always fires.
            if ((after != moversBefore || sideWall) && bits(after) != 1)
                fail("a Timer5 tick in which a rule fired left " + std::to_string(bits(after)) +
                     " movers on");
            if (b.i != 27) fail("i is " + std::to_string(int(b.i)) + " after a Timer5 tick");
        } else if (k == 6) {
            const bool gameOver = m_gameOvers > gameOversBefore;
            // A lost ball beeps four times and a brick once, so six beeps with a loss mean two
            // bricks.
            const int hits = m_tickBeeps - (lost ? 4 : 0);
            m_stats.hits += hits;
            if (lost) ++m_stats.lost;
            if (hits < 0) fail("a lost ball gave " + std::to_string(m_tickBeeps) + " beeps");
            if (gameOver) {
                ++m_stats.clears;
                // The board is already refilled here, so the bricks are counted from before: with
                // 25 hidden, two hits must have ended the game.
                if (bits(hiddenBefore) + hits != 27)
                    fail("the board-clear message came with bricks left");
                // The game end resets the board through Reset, whose loops end at 3.
                if (b.i != 3) fail("i is " + std::to_string(int(b.i)) + " after a board clear");
                if (b.t != 0 || hiddenMask(b) != 0 || b.Timer5.Enabled)
                    fail("the board was not reset after its clear");
            } else {
                // Bricks may only go, never come back, during a tick, and each one that goes gives
                // one beep.
                const int hiddenAfter = hiddenMask(b);
                if ((hiddenAfter & hiddenBefore) != hiddenBefore ||
                    bits(hiddenAfter) - bits(hiddenBefore) != hits)
                    fail(std::to_string(hits) + " brick beeps for " +
                         std::to_string(bits(hiddenAfter) - bits(hiddenBefore)) + " hidden bricks");
                if (bits(hiddenAfter) == 27) fail("all bricks hidden and the game goes on");
                // Every visible brick that the ball reached is gone.
                for (const host::Shape& brick : b.Shape1) {
                    // The bounds are exclusive. For a brick at Left 1560 and Top 1440 the ball
                    // reaches it with Left between 1430 and 2890 and Top under 2160. After a loss
                    // the ball is back at Top 9360, where no brick is in reach.
                    if (brick.Visible && b.Shape2.Top < brick.Top + 720.0f &&
                        b.Shape2.Left > brick.Left - 130.0f && b.Shape2.Left < brick.Left + 1330.0f)
                        fail("a Timer6 tick left a brick that the ball reached");
                }
                if (b.i != 27) fail("i is " + std::to_string(int(b.i)) + " after a Timer6 tick");
                // Timer5 must be off exactly when the ball was lost, so equal values are wrong
                // both ways.
                if (lost == b.Timer5.Enabled)
                    fail(lost ? "a lost ball stays in play" : "a ball left play without loss");
            }
        } else {
            // A mover only moves the ball; the checks after Timer5 see where.
            if (movers(b) != moversBefore || !b.Timer5.Enabled || !b.Timer6.Enabled)
                fail("a mover tick switched a timer");
            return;
        }
        check(k == 5 ? "after a Timer5 tick" : "after a Timer6 tick");
    }

    // --- invariants --------------------------------------------------------

    // What holds between any two handlers.
    void check(const char* where) {
        const Form1& b = board();
        const auto bad = [&](const std::string& what) { fail(what + " " + where); };
        // Timer5 stands for a ball in play, and the other timers and captions are held against it.
        const bool inPlay = b.Timer5.Enabled;
        // t doubles as the number of hidden markers: with t = 1, marker 0 is hidden and 1 and 2
        // show.
        if (b.t < 0 || b.t > 3) bad("t is " + std::to_string(int(b.t)));
        for (int k = 0; k < 3; ++k)
            if (b.Shape3(k).Visible != (k >= b.t)) bad("the markers do not show 3 - t");
        if (b.Label2.Caption.get() != host::CStr(b.s))
            bad("the score label reads " + quoted(b.Label2.Caption.get()) + " for s " +
                std::to_string(int(b.s)));
        // Bricks come back only all together, by Reset: then the preset is gone.
        const int hidden = hiddenMask(b);
        // A preset brick that shows again means that Reset ran, and from then on all hidden bricks
        // count.
        if ((hidden & m_preset) != m_preset) m_preset = 0;
        // With 5 bricks hidden and 3 of them from the preset, s must be 20.
        if (b.s != 10 * bits(hidden & ~m_preset))
            bad("s is " + std::to_string(int(b.s)) + " with " +
                std::to_string(bits(hidden & ~m_preset)) + " bricks hidden since Reset");
        // Empty until the first serve, then one of the two letters.
        if (b.ud != "" && b.ud != "u" && b.ud != "d") bad("ud is " + quoted(b.ud));
        // A refused text does stay in level, but the program has ended by then and this check is
        // not made.
        if (!b.level.empty() && !validAnswer(b.level)) bad("level is " + quoted(b.level));
        if (inPlay) {
            if (!b.Timer6.Enabled) bad("Timer5 runs without Timer6");
            if (!movers(b)) bad("Timer5 runs with no mover");
            if (b.t < 1) bad("a ball in play with t 0");
            if (b.sp != 100 && b.sp != 150 && b.sp != 200)
                bad("a ball in play with sp " + std::to_string(int(b.sp)));
            if (!b.Command1.Caption.get().empty()) bad("the paddle is captioned in play");
            // The bounds are wider than the window on all sides, because a ball may pass an edge
            // before Timer5 turns it. They catch one that is never turned.
            const float x = b.Shape2.Left, y = b.Shape2.Top;
            if (!(x > -5000 && x < 20000 && y > -5000 && y < 15000))
                bad("the ball ran away to " + decimal(x) + "," + decimal(y));
        } else {
            if (movers(b) || b.Timer6.Enabled) bad("a timer runs with no ball in play");
            // Compared exactly, since the board assigns these constants and does not add up to
            // them.
            if (b.Shape2.Left != kServeBallLeft || b.Shape2.Top != kServeBallTop ||
                b.Command1.Left != kServePaddleLeft || b.Command1.Top != kServePaddleTop)
                bad("paddle or ball off their serve spots with no ball in play");
            if (b.Command1.Caption.get() != "START") bad("the paddle is not captioned START");
        }
    }

    // What holds once an action is over.
    void checkIdle() {
        const Form1& b = board();
        auto& p = *m_p;
        // i is 0 in a new program, 3 after Reset and 27 after a tick that went through the bricks.
        if (b.i != 0 && b.i != 3 && b.i != 27)
            fail("i is " + std::to_string(int(b.i)) + " between handlers");
        if (p.platform.modalOpen() || p.host.busy() || p.host.scheduler().suspended())
            fail("a dialog or handler outlived its action");
        // A wake-up must be set exactly while a timer is on: without it play would stop, and with
        // one too many an idle program would keep waking.
        const bool anyTimer = movers(b) || b.Timer5.Enabled || b.Timer6.Enabled;
        if (anyTimer != (p.clock.wakeMs() >= 0))
            fail(anyTimer ? "a running timer has no wake-up" : "the idle clock is still woken");
    }

    // --- reports and the replay log ------------------------------------------

    void fail(std::string what) {
        if (m_inTick)
            what += " (Timer" + std::to_string(m_inTick) + ", period " +
                    std::to_string(m_p->clock.nowMs() / host::kCommonPeriodMs - m_actionStart) +
                    " of the step)";
        m_pending.push_back(std::move(what));
    }

    void record(Line line) { m_log.push_back(std::move(line)); }

    // The closing state line makes the replay tool print the line that replaySegment compares.
    std::string script() const {
        std::string s;
        for (const auto& line : m_prefix) s += line + '\n';
        for (const auto& line : m_log) s += format(line) + '\n';
        return s + "state\n";
    }

    void report() {
        // Counts once for a step, however many checks failed in it. The first failure is printed,
        // as the others may follow from it.
        ++m_violations;
        std::cout << "soak: violation at step " << m_step << ", seed " << m_seed << ": "
                  << m_pending.front();
        if (m_pending.size() > 1) std::cout << " (and " << m_pending.size() - 1 << " more)";
        std::cout << '\n';
        if (m_violations > kFullReports) return;
        std::cout << "soak: replay script:\n" << script();
        std::cout << "soak: the state after that step: " << stateLine(board()) << '\n';
    }

    // The whole state as set lines, so that the log can start over mid-game.
    // Two things a script cannot set: the score label and the paddle caption.
    void checkpoint() {
        const Form1& b = board();
        // The old lines can go, because what follows describes the board from a fresh program on.
        // Values that a fresh program has anyway are left out to keep the script short.
        m_prefix.clear();
        m_log.clear();
        m_midGame = true;
        m_prefix.push_back("# tamborel-soak seed " + std::to_string(m_seed) + ", from step " +
                           std::to_string(m_step + 1) + "; the score label read " +
                           quoted(b.Label2.Caption.get()) + " and the paddle caption " +
                           quoted(b.Command1.Caption.get()));
        const auto set = [&](const std::string& what) { m_prefix.push_back("set " + what); };
        if (b.Shape2.Left != kServeBallLeft) set("ball.left " + decimal(b.Shape2.Left));
        if (b.Shape2.Top != kServeBallTop) set("ball.top " + decimal(b.Shape2.Top));
        if (b.Command1.Left != kServePaddleLeft) set("paddle.left " + decimal(b.Command1.Left));
        for (int k = 0; k < 27; ++k)
            if (!b.Shape1(k).Visible) set("brick." + std::to_string(k) + " 0");
        for (int k = 0; k < 3; ++k)
            if (!b.Shape3(k).Visible) set("marker." + std::to_string(k) + " 0");
        const std::pair<const char*, const host::Int16*> ints[] = {
            {"s", &b.s}, {"t", &b.t}, {"sp", &b.sp}, {"i", &b.i}, {"j", &b.j}};
        // The names must be the ones that the replay tool knows, and a zero needs no line.
        for (const auto& [name, v] : ints)
            if (*v != 0) set(std::string(name) + " " + std::to_string(int(*v)));
        if (!b.ud.empty()) set("ud " + quoted(b.ud));
        if (!b.level.empty()) set("level " + quoted(b.level));
        const host::Timer* timers[] = {&b.Timer1, &b.Timer2, &b.Timer3,
                                       &b.Timer4, &b.Timer5, &b.Timer6};
        for (int k = 0; k < 6; ++k)
            if (timers[k]->Enabled) set("timer" + std::to_string(k + 1) + " 1");
        // Answers and choices still waiting are part of the state. They are queued again in the
        // same order, or later prompts and menus would take the wrong ones.
        for (const auto& a : m_p->platform.answers)
            m_prefix.push_back(a ? answerLine(*a) : "cancel");
        for (const auto& c : m_p->platform.choices)
            m_prefix.push_back(c == b.mnures.Caption  ? "choose reset"
                               : c == b.mnuex.Caption ? "choose exit"
                                                      : "choose none");
    }

    // Runs the log so far through the replay tool's own runner and compares
    // where it ends with where the soak is: the scripts it prints must hold.
    void replaySegment() {
        ++m_stats.checkedReplays;
        std::ostringstream out, err;
        // The temporary script lives until the end of this statement, so the view is valid for the
        // whole run but must not be kept.
        const int status = replay::run(std::string_view(script()), out, err);
        std::string text = out.str();
        // Without this the search for the last line would find the final line break and give an
        // empty text.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::string expected = m_p->platform.ended() ? "end" : stateLine(board());
        // If there is a single line, rfind gives npos, and npos + 1 wraps to 0, which takes the
        // whole text.
        std::string got = text.substr(text.rfind('\n') + 1);
        if (m_midGame) {
            // Neither the paddle caption nor the score label can be set.
            for (std::string* line : {&expected, &got}) {
                const std::size_t from = line->find(" caption="), to = line->find(" bricks=");
                if (from != std::string::npos && to != std::string::npos)
                    line->erase(from, to - from);
            }
        }
        // A replay that ends elsewhere counts as a violation of its own, since a script that does
        // not reproduce the run is of no use in a report.
        if (status != 0 || got != expected) {
            ++m_violations;
            std::cout << "soak: the replay of steps up to " << m_step << " (seed " << m_seed
                      << ") ends elsewhere\n  soak:   " << expected << "\n  replay: " << got
                      << "\n  " << err.str() << '\n';
            if (m_violations <= kFullReports) std::cout << script();
        }
    }

    // What the events of the current step showed, for afterAction to judge. answered stays unset
    // if no prompt opened.
    struct Seen {
        bool refusedShown = false, exitChosen = false;
        std::optional<std::string> answered;
    };

    // All choices draw from this one stream, so adding, dropping or reordering a draw changes
    // everything after it for the same seed.
    Rng m_rng;
    std::uint64_t m_seed;
    long long m_steps;
    bool m_checkReplay;
    long long m_step = 0;
    long long m_violations = 0;
    std::unique_ptr<Program> m_p;
    // The lines that bring a fresh program to the point where m_log begins.
    std::vector<std::string> m_prefix;
    std::vector<Line> m_log;
    // True once the script starts from set lines that cannot carry the score label or the paddle
    // caption.
    bool m_midGame = false;
    std::vector<std::string> m_pending;
    Seen m_seen;
    int m_preset = 0;  // bricks hidden by the preset, not by play
    int m_inTick = 0;
    bool m_advancing = false;
    // m_period is the number of the current period, and m_periodsRun counts those with a tick in
    // this call of ticks.
    long long m_period = -1, m_periodsRun = 0;
    int m_periodMask = 0, m_periodTicked = 0;  // timers on as the period began; ticked
    int m_tickBeeps = 0;
    long long m_gameOvers = 0;
    long long m_actionStart = 0;
    Stats m_stats;
};

bool number(const char* s, unsigned long long& v) {
    const char* end = s + std::strlen(s);
    // The whole argument must be digits that fit: "12x" stops short of the end, a sign or an empty
    // text gives no number, and one that is too large gives a range error.
    const auto [p, ec] = std::from_chars(s, end, v);
    return ec == std::errc() && p == end && p != s;
}

int usage() {
    std::cerr << "usage: tamborel-soak [--seed N] [--steps M] [--stats] [--check-replay]\n";
    // Differs from the 1 for violations, so a calling script can tell a wrong command line from a
    // failed run.
    return 2;
}

int run(int argc, char** argv) {
    unsigned long long seed = 1, steps = 1'000'000;
    bool stats = false, checkReplay = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        // An option that needs a value but comes last fails this test and falls through to the
        // usage text.
        if (arg == "--seed" && k + 1 < argc) {
            if (!number(argv[++k], seed)) return usage();
        } else if (arg == "--steps" && k + 1 < argc) {
            // The cap keeps the count well inside a long long, to which it is converted below.
            if (!number(argv[++k], steps) || steps > (1ull << 40)) return usage();
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg == "--check-replay") {
            checkReplay = true;
        } else {
            return usage();
        }
    }
    Soak soak(seed, static_cast<long long>(steps), checkReplay);
    const long long violations = soak.run();
    if (stats) {
        const Stats& s = soak.stats();
        // Goes to the error stream, so that the output holds just the reports and the closing
        // line.
        std::cerr << "programs " << s.programs << ", presets " << s.presets << ", periods "
                  << s.periods << ", prompts " << s.prompts << ", refused " << s.refused
                  << ", cancels " << s.cancels << ", exits " << s.exits << ", popups " << s.popups
                  << ", resets " << s.resets << ", game ends " << s.gameOvers << ", clears "
                  << s.clears << ", lost " << s.lost << ", hits " << s.hits << ", huge moves "
                  << s.hugeMoves << ", megabyte answers " << s.megabyteAnswers
                  << ", replays checked " << s.checkedReplays << '\n';
    }
    std::cout << "soak: " << steps << " steps, seed " << seed << ", " << violations << " violations"
              << std::endl;
    return violations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The board's own errors end at the host's dispatch; anything else here is
    // the soak's, said in one line rather than by terminate.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // Shares status 1 with a run that found violations. The line on the error stream tells the
        // two apart.
        std::cerr << "tamborel-soak: " << e.what() << '\n';
        return 1;
    }
}
