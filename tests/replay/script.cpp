/*
 * Reads a scenario script line by line, plays it on a board with a scripted platform and a manual
 * clock, and writes events as lines of text. run feeds each line to a Runner, whose command looks
 * the name up in a table and calls the matching method. That method checks its arguments, then
 * queues a reply for a later dialog, writes a board field, or sends an event through the host.
 * What the board does in response comes back through the platform's onEvent callback to print. A
 * Malformed thrown anywhere in parsing ends the run at that line.
 */
#include "script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"

namespace replay {

namespace {

using host::ScriptEvent;

// A malformed line: what is wrong with it, for "replay: line N: WHAT".
struct Malformed {
    // Holds no line number: the parsers don't know it, and run puts it in front.
    std::string what;
};

// A TEXT in the script's own quoting, so that output can be pasted back.
void putText(std::string& line, std::string_view text) {
    // The inverse of parseText: a"b becomes "a\"b". Bytes without an escape of their own, other
    // control bytes among them, pass through unchanged.
    line += '"';
    for (const char c : text) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '"':
                line += "\\\"";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                line += c;
        }
    }
    line += '"';
}

// A piece of a bad line for an error message: quoted, cut short, and with
// every byte that a terminal would not show written as \xHH.
std::string shown(std::string_view word) {
    // Limits the bytes taken from the word, not the length of the result, since one byte can grow
    // to four characters.
    constexpr std::size_t kShownBytes = 40;
    std::string s = "\"";
    for (std::size_t k = 0; k < word.size() && k < kShownBytes; ++k) {
        // Where char is signed, byte 0xE9 would be negative and print as FFFFFFE9; as unsigned it
        // gives \xE9.
        const auto c = static_cast<unsigned char>(word[k]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    // The dots go inside the closing quote and appear from the 41st byte on.
    if (word.size() > kShownBytes) s += "...";
    return s + '"';
}

void putNumber(std::string& line, float v) {
    char buf[40];
    // Nine significant digits are enough to read the same float back. Whole positions stay short,
    // 7140 as "7140", while 0.1 shows as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    line += buf;
}

// TEXT: a double-quoted string with the escapes \\ \" \r \n \t; it must end
// the line.
std::string parseText(std::string_view s) {
    if (s.empty() || s.front() != '"') throw Malformed{"expected a TEXT in double quotes"};
    std::string text;
    for (std::size_t k = 1; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '"') {
            // A closing quote must be the last byte of the line, so an unescaped quote inside the
            // text is reported here with whatever follows it.
            if (k + 1 != s.size())
                throw Malformed{"unexpected " + shown(s.substr(k + 1)) + " after the TEXT"};
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // Steps onto the escaped character. If the backslash was the last byte there is none, and
        // the loop ends in the unterminated error below.
        if (++k == s.size()) break;
        switch (s[k]) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'r':
                text += '\r';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            default: {
                // shown gives three characters for a printable byte, the byte between two quotes,
                // so \q is reported as it was typed. A longer result is a \xHH form, which the
                // second message names as a byte.
                const std::string c = shown(s.substr(k, 1));
                if (c.size() == 3) throw Malformed{"bad escape \\" + c.substr(1, 1) + " in TEXT"};
                throw Malformed{"bad escape: byte " + c + " after a backslash in TEXT"};
            }
        }
    }
    throw Malformed{"unterminated TEXT"};
}

bool allDigits(std::string_view s) {
    // Refusing the empty string is what makes "-", ".5" and "5." errors in the callers, which pass
    // the parts around the sign and the dot.
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// An integer in lo ... hi: an optional minus sign and decimal digits.
long long parseInteger(std::string_view s, long long lo, long long hi) {
    // The sign is taken off just for the digit check; from_chars below reads it from s itself. A
    // plus sign fails the check.
    const std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
    if (!allDigits(digits)) throw Malformed{shown(s) + " is not an integer"};
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too long for long long sets ec, and so gets the same message as one outside lo ...
    // hi.
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        throw Malformed{shown(s) + " is out of range " + std::to_string(lo) + " ... " +
                        std::to_string(hi)};
    return v;
}

// A position in twips: an optional minus sign, digits, an optional fraction;
// rounded once to single precision, and finite.
float parsePosition(std::string_view s) {
    const std::string_view body = !s.empty() && s.front() == '-' ? s.substr(1) : s;
    const std::size_t dot = body.find('.');
    // Without a dot, substr(0, npos) is the whole body. With one, both sides need digits.
    // Exponents, "inf" and "nan" fail here, before either conversion could accept them.
    if (!allDigits(body.substr(0, dot)) ||
        (dot != std::string_view::npos && !allDigits(body.substr(dot + 1))))
        throw Malformed{shown(s) + " is not a decimal number"};
    float v = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    const bool outOfRange = ec == std::errc::result_out_of_range;
    const bool whole = ec == std::errc() && end == s.data() + s.size();
#else
    // A libc++ without the floating-point from_chars (the browser build's):
    // strtof rounds the checked decimal text once, as from_chars does, and
    // flags the same overflow and underflow to zero.
    const std::string text(s);
    char* end = nullptr;
    // strtof sets errno on failure but does not clear it on success, so an old ERANGE would be
    // taken for this number's.
    errno = 0;
    v = std::strtof(text.c_str(), &end);
    // ERANGE may also come with a tiny nonzero result, which is kept; just zero and infinity count
    // as out of range.
    const bool outOfRange = errno == ERANGE && (v == 0 || std::isinf(v));
    const bool whole = end == text.c_str() + text.size();
#endif
    // Comes before the test of whole, which is false as well after a range error and would give
    // the wrong message.
    if (outOfRange) throw Malformed{shown(s) + " is out of the single-precision range"};
    if (!whole) throw Malformed{shown(s) + " is not a decimal number"};
    return v;
}

bool parseFlag(std::string_view s) {
    if (s == "0") return false;
    if (s == "1") return true;
    throw Malformed{shown(s) + " is not 0 or 1"};
}

// "brick.12" with prefix "brick." and count 27 gives 12; nullopt when the
// name has another prefix.
std::optional<int> indexed(std::string_view name, std::string_view prefix, int count) {
    // nullopt lets the caller try its next kind of name. Once the prefix fits, a bad index throws
    // instead, so the message can give the valid range.
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view k = name.substr(prefix.size());
    // Comparing with the printed number accepts one spelling per index: "brick.7" fits, "brick.07"
    // does not.
    for (int v = 0; v < count; ++v)
        if (k == std::to_string(v)) return v;
    // Drops the prefix's final dot for the message: no brick "27" (0 ... 26).
    throw Malformed{"no " + std::string(prefix.substr(0, prefix.size() - 1)) + " " + shown(k) +
                    " (0 ... " + std::to_string(count - 1) + ")"};
}

// "timer1" ... "timer6" give 1 ... 6.
std::optional<int> timerNumber(std::string_view name) {
    if (name.size() == 6 && name.substr(0, 5) == "timer" && name[5] >= '1' && name[5] <= '6')
        return name[5] - '0';
    return std::nullopt;
}

// Words separated by single blanks; an empty word means a stray blank.
std::vector<std::string_view> words(std::string_view line) {
    // The pieces are views into the line, so they must not outlive it.
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t blank = line.find(' ');
        out.push_back(line.substr(0, blank));
        // Catches a doubled blank, and one at either end: "tick " splits into "tick" and an empty
        // rest, which arrives here as an empty line.
        if (out.back().empty()) throw Malformed{"stray blank: words are separated by one blank"};
        if (blank == std::string_view::npos) return out;
        line.remove_prefix(blank + 1);
    }
}

struct Handler {
    const char* name;
    void (Form1::*member)();
};
// The names that call accepts. Each must be a Form1 method without parameters; the mouse handlers
// take arguments and are reached through move and button.
constexpr Handler kHandlers[] = {
    {"Timer1_Timer", &Form1::Timer1_Timer},     {"Timer2_Timer", &Form1::Timer2_Timer},
    {"Timer3_Timer", &Form1::Timer3_Timer},     {"Timer4_Timer", &Form1::Timer4_Timer},
    {"Timer5_Timer", &Form1::Timer5_Timer},     {"Timer6_Timer", &Form1::Timer6_Timer},
    {"Command1_Click", &Form1::Command1_Click}, {"mnures_Click", &Form1::mnures_Click},
    {"ResetForServe", &Form1::ResetForServe},   {"mnuex_Click", &Form1::mnuex_Click},
};

// One run: the board on its own scripted host and manual clock.
class Runner {
public:
    explicit Runner(std::ostream& out) : m_out(out) {
        m_platform.keepLog = false;
        // Set before the board is shown, so that events raised by its loading are printed too.
        m_platform.onEvent = [this](const ScriptEvent& e) { print(e); };
        // Shown from within a dispatch, because that is where an End or a run-time error stops
        // unwinding.
        m_host.dispatch([this] { m_board.Show(); });
    }

    bool stopped() const { return m_host.ended(); }

    // Runs one non-blank, non-comment line; throws Malformed before running
    // anything of a bad one.
    void command(std::string_view line) {
        // A line that starts with a blank has an empty name and is refused as an unknown command.
        const std::size_t blank = line.find(' ');
        const std::string_view name = line.substr(0, blank);
        const Command* command = nullptr;
        for (const Command& c : kCommands) {
            if (name == c.name) {
                command = &c;
                break;
            }
        }
        if (!command) throw Malformed{"unknown command " + shown(name)};

        Args a{name, std::nullopt, {}};
        // rest stays unset without a blank but is an empty string after a trailing one, so "tick"
        // and "tick " differ.
        if (blank != std::string_view::npos) a.rest = line.substr(blank + 1);
        // Only answer and set take their rest as it stands; the others, words.
        if (!command->wholeRest && a.rest) a.words = words(*a.rest);
        (this->*command->run)(a);
    }

private:
    struct Args {
        std::string_view name;
        std::optional<std::string_view> rest;  // all after the first blank
        std::vector<std::string_view> words;   // the rest in words
        // The message knows just two wordings, so n must be 0 or 1.
        void arity(std::size_t n) const {
            if (words.size() != n)
                throw Malformed{std::string(name) + " takes " +
                                (n == 0 ? "no argument" : "one argument")};
        }
    };
    struct Command {
        const char* name;
        // True hands over the rest unsplit, since a TEXT may hold blanks, even several in a row.
        bool wholeRest;
        void (Runner::*run)(const Args&);
    };

    void answer(const Args& a) {
        if (!a.rest) throw Malformed{"answer needs a TEXT"};
        // Queued, not typed into an open box: a dialog opens and closes within one command, before
        // the next line is read. The answer therefore has to stand above the line that leads to
        // the prompt.
        m_platform.answers.push_back(parseText(*a.rest));
    }
    void set(const Args& a) {
        if (!a.rest) throw Malformed{"set needs a name and a value"};
        set(*a.rest);
    }
    void press(const Args& a) {
        a.arity(0);
        // Goes through the button's onClick, and so covers its connection to a handler as well;
        // "call Command1_Click" runs the method directly.
        m_host.dispatch(m_board.Command1.onClick);
    }
    void cancel(const Args& a) {
        a.arity(0);
        // An empty optional is a cancelled prompt, distinct from the empty text that answer ""
        // queues.
        m_platform.answers.push_back(std::nullopt);
    }
    void tick(const Args& a) {
        // No argument means one period. Two or more words go to arity just for its error message.
        if (a.words.size() > 1) a.arity(1);
        const long long n = a.words.empty() ? 1 : parseInteger(a.words[0], 1, kMaxTicks);
        m_clock.advance(n);
    }
    void move(const Args& a) {
        a.arity(1);
        // Kept after the move, because a later button command releases the button at this same
        // place.
        m_pointerX = parsePosition(a.words[0]);
        m_host.dispatch([this] {
            m_board.Form_MouseMove(host::Int16(0), host::Int16(0), m_pointerX, kPointerY);
        });
    }
    void button(const Args& a) {
        a.arity(1);
        const std::string_view b = a.words[0];
        if (b != "1" && b != "2" && b != "4") throw Malformed{shown(b) + " is not 1, 2 or 4"};
        // The check above leaves exactly one digit, so the first character is the whole value.
        const host::Int16 button(b[0] - '0');
        m_host.dispatch([this, button] {
            m_board.Form_MouseUp(button, host::Int16(0), m_pointerX, kPointerY);
        });
    }
    void choose(const Args& a) {
        a.arity(1);
        // The choice is queued for a menu that a later line opens. Entries are given by their
        // captions, read from the board at this moment, and an empty string stands for no entry.
        const std::string_view c = a.words[0];
        if (c == "reset") {
            m_platform.choices.push_back(m_board.mnures.Caption);
        } else if (c == "exit") {
            m_platform.choices.push_back(m_board.mnuex.Caption);
        } else if (c == "none") {
            m_platform.choices.push_back("");
        } else {
            throw Malformed{shown(c) + " is not reset, exit or none"};
        }
    }
    void call(const Args& a) {
        a.arity(1);
        for (const Handler& h : kHandlers) {
            if (a.words[0] == h.name) {
                // Run through dispatch like a real event, so an End or a run-time error in the
                // handler is dealt with by the host and does not escape to run.
                m_host.dispatch([this, &h] { (m_board.*h.member)(); });
                return;
            }
        }
        throw Malformed{"no handler " + shown(a.words[0]) + " to call"};
    }
    void state(const Args& a) {
        a.arity(0);
        printState();
    }

    static constexpr float kPointerY = 5000.0f;

    // `set NAME VALUE`, written as the handlers write it.
    void set(std::string_view rest) {
        // Splits at the first blank alone, so a TEXT value keeps its own.
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) throw Malformed{"set needs a name and a value"};
        const std::string_view name = rest.substr(0, blank);
        const std::string_view value = rest.substr(blank + 1);
        Form1& b = m_board;

        if (name == "ud" || name == "level") {
            (name == "ud" ? b.ud : b.level) = parseText(value);
            return;
        }
        if (name == "ball.left") {
            b.Shape2.Left = parsePosition(value);
        } else if (name == "ball.top") {
            b.Shape2.Top = parsePosition(value);
        } else if (name == "paddle.left") {
            b.Command1.Left = parsePosition(value);
        } else if (name == "s" || name == "t" || name == "sp" || name == "i" || name == "j") {
            host::Int16& v = name == "s"    ? b.s
                             : name == "t"  ? b.t
                             : name == "sp" ? b.sp
                             : name == "i"  ? b.i
                                            : b.j;
            // The range is checked before the write: an Int16 given 40000 throws
            // host::RuntimeError, which run does not catch outside a dispatch.
            v = parseInteger(value, -32768, 32767);
        } else if (const auto k = timerNumber(name)) {
            host::Timer* timers[] = {&b.Timer1, &b.Timer2, &b.Timer3,
                                     &b.Timer4, &b.Timer5, &b.Timer6};
            // Timer numbers start at 1, the array at 0. Writing 1 to a running timer keeps its
            // next tick; to restart the interval a script sets 0 first, then 1.
            timers[*k - 1]->Enabled = parseFlag(value);
        } else if (const auto k = indexed(name, "brick.", 27)) {
            b.Shape1(*k).Visible = parseFlag(value);
        } else if (const auto k = indexed(name, "marker.", 3)) {
            b.Shape3(*k).Visible = parseFlag(value);
        } else {
            // Reached when no name or prefix fits; brick.27 has already thrown in indexed with its
            // own message.
            throw Malformed{"no item " + shown(name) + " to set"};
        }
    }

    void print(const ScriptEvent& e) {
        std::string line;
        switch (e.type) {
            case ScriptEvent::Type::Attach:
                // Attaching a form is no event of play, so it leaves no line in the output.
                return;
            case ScriptEvent::Type::Beep:
                line = "beep";
                break;
            case ScriptEvent::Type::Popup:
                line = "popup";
                break;
            case ScriptEvent::Type::MsgBox:
                line = "msgbox title=";
                putText(line, e.title);
                line += e.icon == host::MsgIcon::Error ? " icon=error" : " icon=information";
                line += " text=";
                putText(line, e.text);
                break;
            case ScriptEvent::Type::InputBox:
                line = "inputbox title=";
                putText(line, e.title);
                line += " prompt=";
                putText(line, e.text);
                line += " default=";
                putText(line, e.defaultText);
                line += " -> ";
                if (e.answer)
                    putText(line, *e.answer);
                else
                    line += "cancel";
                break;
            case ScriptEvent::Type::Error:
                // The host ends the program right after; that end is this error's.
                m_failed = true;
                // The message is written without quotes, unlike dialog texts.
                line = "error " + e.text;
                break;
            case ScriptEvent::Type::End:
                if (m_failed) return;
                line = "end";
                break;
        }
        m_out << line << '\n';
    }

    static constexpr Command kCommands[] = {
        {"press", false, &Runner::press},   {"answer", true, &Runner::answer},
        {"cancel", false, &Runner::cancel}, {"tick", false, &Runner::tick},
        {"move", false, &Runner::move},     {"button", false, &Runner::button},
        {"choose", false, &Runner::choose}, {"set", true, &Runner::set},
        {"call", false, &Runner::call},     {"state", false, &Runner::state},
    };

    void printState() { m_out << stateLine(m_board) << '\n'; }

    std::ostream& m_out;
    // Declaration order matters from here: the host takes references to the platform and the
    // clock, and the board comes from the host. Members are destroyed in reverse, so the host goes
    // before what it refers to.
    host::ScriptedPlatform m_platform;
    host::ManualClock m_clock;
    host::Host m_host{m_platform, m_clock};
    Form1& m_board = m_host.form<Form1>();
    bool m_failed = false;
    float m_pointerX = 0;
};

// Reads one line without its line feed, but never more than kMaxLineBytes + 1
// bytes of it: the caller reports a longer one. False at the end of input.
bool readLine(std::streambuf* in, std::string& line) {
    line.clear();
    if (!in) return false;
    bool any = false;
    for (;;) {
        // Reads from the buffer directly, so the end is recognised by this return value and not by
        // the stream's state flags.
        const auto c = in->sbumpc();
        // any tells a last line without a line feed from the real end: "a" and "a\n" both give one
        // line. A carriage return stays in the line.
        if (c == std::char_traits<char>::eof()) return any;
        any = true;
        if (c == '\n') return true;
        line += std::char_traits<char>::to_char_type(c);
        // Leaves the remainder unread, which is fine as run stops at such a line.
        if (static_cast<long long>(line.size()) > kMaxLineBytes) return true;
    }
}

// Blank lines (nothing or only blanks) and comments.
bool skipped(std::string_view line) {
    // The first test also covers the empty line, for which front() would be undefined. A # after
    // leading blanks does not make a comment.
    return line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#';
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string line;
    putText(line, text);
    return line;
}

// Writes the whole state in a fixed order, with flags as digits by position: timers=100011 means
// that timers 1, 5 and 6 are on. In bricks= and markers= the first digit belongs to index 0.
std::string stateLine(const Form1& b) {
    std::string line = "state ball=";
    putNumber(line, b.Shape2.Left);
    line += ',';
    putNumber(line, b.Shape2.Top);
    line += " paddle=";
    putNumber(line, b.Command1.Left);
    line += ',';
    putNumber(line, b.Command1.Top);
    line += " timers=";
    for (const host::Timer* t : {&b.Timer1, &b.Timer2, &b.Timer3, &b.Timer4, &b.Timer5, &b.Timer6})
        line += t->Enabled ? '1' : '0';
    line += " ud=";
    putText(line, b.ud);
    const std::pair<const char*, const host::Int16*> ints[] = {
        {" i=", &b.i}, {" j=", &b.j}, {" s=", &b.s}, {" t=", &b.t}, {" sp=", &b.sp}};
    // Each label brings its own leading blank and equals sign.
    for (const auto& [label, v] : ints) line += label + std::to_string(int(*v));
    line += " level=";
    putText(line, b.level);
    line += " caption=";
    putText(line, b.Command1.Caption.get());
    line += " score=";
    putText(line, b.Label2.Caption.get());
    line += " bricks=";
    for (const host::Shape& brick : b.Shape1) line += brick.Visible ? '1' : '0';
    line += " markers=";
    for (const host::Shape& marker : b.Shape3) line += marker.Visible ? '1' : '0';
    return line;
}

int run(std::istream& script, std::ostream& out, std::ostream& err) {
    Runner runner(out);
    std::string line;
    // stopped is asked before each read, so lines after the program's end are neither run nor
    // checked. Blank lines and comments count towards number, which keeps it equal to the line in
    // the script.
    for (long long number = 1; !runner.stopped() && readLine(script.rdbuf(), line); ++number) {
        try {
            // Tested before skipped, so an overlong comment is an error too.
            if (static_cast<long long>(line.size()) > kMaxLineBytes)
                throw Malformed{"longer than " + std::to_string(kMaxLineBytes) + " bytes"};
            if (!skipped(line)) runner.command(line);
        } catch (const Malformed& m) {
            // Puts the events so far ahead of the error when both streams go to one terminal.
            out.flush();
            err << "replay: line " << number << ": " << m.what << '\n';
            return kMalformed;
        }
    }
    // Also returned when a run-time error ended the program: the script was well formed, and the
    // error is a line in the output.
    return kOk;
}

int run(std::string_view script, std::ostream& out, std::ostream& err) {
    // Braces are needed: with parentheses this line would declare a function named in.
    std::istringstream in{std::string(script)};
    return run(in, out, err);
}

}  // namespace replay
