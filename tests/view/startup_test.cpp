// The start-up guard without a display: what it holds, drops and passes on of
// the toolkit's messages, how it explains a start that Qt ends, and when the
// display's silence is told and ends the start.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platforms/qt/startup/deadline.h"
#include "platforms/qt/startup/startup.h"

namespace {

using host::qt::Silence;
using host::qt::StartupGuard;

// What reaches the handler that was in place before the guard's first start.
QStringList& passed() {
    // Made on first use and shared by the capturing handler and the tests, which empty it through
    // captureFromNowOn().
    static QStringList lines;
    return lines;
}

// One string compares in a single check and prints readably when it fails: two lines become "first
// | second", and an empty list becomes an empty string.
std::string shown(const QStringList& lines) {
    return lines.join(QLatin1String(" | ")).toStdString();
}

// Message type and category are ignored, so the tests compare only the texts and their order.
void capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    passed().append(text);
}

// Installed before any guard, which keeps it as where messages go after start.
void captureFromNowOn() {
    // The initialiser runs on the first call only. Later calls merely empty the list and do not
    // install the handler over whatever is in place by then.
    static const bool installed = [] {
        qInstallMessageHandler(capture);
        return true;
    }();
    (void)installed;
    passed().clear();
}

struct Said {
    const char* category;  // null: the default one
    const char* text;
};

// Sends one message through Qt's own logging macros, so that it reaches the installed handler as a
// toolkit message would. The text goes through "%s", so a percent sign in it is not read as a
// format.
void log(const Said& said) {
    if (!said.category) {
        qWarning("%s", said.text);
        return;
    }
    // The name is known only at run time, so the category is a local object. qCWarning calls its
    // argument, and a QLoggingCategory called this way returns itself. It need only live until the
    // message has been handled.
    const QLoggingCategory category(said.category);
    qCWarning(category, "%s", said.text);
}

// Used from two sides: dropped when a later platform starts, and turned into an explanation when
// none does.
const char* const kWaylandFailed =
    "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.";

TEST(StartupGuard, HoldsDropsAndPassesOnTheToolkitsLines) {
    struct Case {
        const char* name;
        std::vector<Said> during;  // said while the toolkit starts
        bool starts;               // started() is called
        QStringList shown;         // what reaches the player, in order
    };
    const Case cases[] = {
        {"held, then passed on in order",
         {{nullptr, "first"}, {"qt.qpa.xcb", "second"}},
         true,
         {"first", "second"}},
        {"a failed platform's lines dropped, the next one's kept",
         {{"qt.qpa.wayland", "Failed to create wl_display (No such file or directory)"},
          {"qt.qpa.plugin", kWaylandFailed},
          {"qt.qpa.xcb", "from the platform that started"}},
         true,
         {"from the platform that started"}},
        {"Qt's fallback for a missing runtime folder is not news",
         {{nullptr, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'"}},
         true,
         {}},
        {"a start that failed shows none of them",
         {{nullptr, "first"}, {"qt.qpa.xcb", "second"}},
         false,
         {}},
    };
    for (const Case& c : cases) {
        captureFromNowOn();
        {
            // The guard's scope ends before the final comparison, so lines its destructor let
            // through would be seen as well. That matters most for the failed start, where
            // started() is never called and the list must still be empty.
            StartupGuard guard;
            for (const Said& said : c.during) log(said);
            EXPECT_TRUE(passed().isEmpty()) << c.name << ": shown before the start";
            if (c.starts) guard.started();
        }
        EXPECT_EQ(shown(passed()), shown(c.shown)) << c.name;
    }
}

TEST(StartupGuard, AfterTheStartLinesPassAtOnce) {
    captureFromNowOn();
    StartupGuard guard;
    guard.started();
    qWarning("during play");
    // Dropped after the start too, so the list below holds one line and not two.
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    EXPECT_EQ(shown(passed()), "during play");
}

TEST(StartupGuardDeathTest, ExplainsWhatEndsTheStart) {
    // In this style the child runs the test binary anew up to the statement under test, rather
    // than going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::vector<Said> said;  // the last one fatal where `fatal`
        bool fatal;
        bool afterStart;  // said once the toolkit has started
        const char* shown;
    };
    // The expected texts are regular expressions matched against the child's standard error, hence
    // the escaped parentheses. A leading ^ means nothing was printed before the explanation; the $
    // in the first case means nothing follows it.
    const Case cases[] = {
        {"a platform not installed, with those that are",
         {{"qt.qpa.plugin", "Could not find the Qt platform plugin \"tamborel-none\" in \"\""},
          {nullptr,
           "This application failed to start because no Qt platform plugin could be "
           "initialized.\n\nAvailable platform plugins are: offscreen, xcb."}},
         true,
         false,
         "tamborel: the platform \"tamborel-none\" is not installed\n"
         "tamborel: check QT_QPA_PLATFORM \\(installed: offscreen, xcb\\)\n$"},
        {"no X server at the display",
         {{"qt.qpa.xcb", "could not connect to display :7"},
          {nullptr,
           "This application failed to start because no Qt platform plugin could be "
           "initialized."}},
         true,
         false,
         "^tamborel: cannot open display \":7\"\n"},
        {"Wayland tried and failed, nothing after it",
         {{"qt.qpa.plugin", kWaylandFailed},
          {nullptr,
           "This application failed to start because no Qt platform plugin could be "
           "initialized."}},
         true,
         false,
         "^tamborel: cannot connect to the Wayland compositor \"tamborel-none\"\n"},
        {"no thread, even in play",
         {{nullptr, "QThread::start: Thread creation error (Resource temporarily unavailable)"}},
         false,
         true,
         "^tamborel: cannot start a thread \\(Resource temporarily unavailable\\)\n"
         "tamborel: raise the limit on this user's processes \\(ulimit -u"},
        {"no descriptor, even in play",
         {{nullptr, "QFile: cannot open /x: Too many open files"}},
         false,
         true,
         "^tamborel: cannot open a file: all [0-9?]+ descriptors allowed are in use\n"},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process, so the environment it sets and the handler its
        // guard installs never reach the other cases. The names set here come back in the expected
        // texts, such as ":7" for the display. The guard must end the child with status 1; getting
        // as far as the exit with 0 fails the case.
        EXPECT_EXIT(
            {
                setenv("DISPLAY", ":7", 1);
                setenv("QT_QPA_PLATFORM", "tamborel-none", 1);
                setenv("WAYLAND_DISPLAY", "tamborel-none", 1);
                StartupGuard guard;
                if (c.afterStart) guard.started();
                for (std::size_t k = 0; k < c.said.size(); ++k) {
                    // Only the last message of a fatal case goes through qFatal. With two
                    // messages, k = 0 is logged as a warning and k = 1 is fatal. In the cases that
                    // are not fatal, the warning alone has to end the program.
                    if (c.fatal && k + 1 == c.said.size())
                        qFatal("%s", c.said[k].text);
                    else
                        log(c.said[k]);
                }
                std::exit(0);
            },
            testing::ExitedWithCode(1), c.shown)
            << c.name;
    }
}

TEST(Silence, CountsFromTheLastAnswerNotFromTheStart) {
    using Due = Silence::Due;
    // One sample and the report expected for it. The seconds are whole ones, rounded down, since
    // the last answer before this sample, even when the sample is itself an answer: one at 9.9
    // after one at 0.3 reports 9, from 9.6.
    struct Step {
        double at;  // seconds since the start
        bool answered;
        Due due;
        int seconds;
    };
    // The steps of a case share one Silence and build on each other, so their order matters. In
    // the last case the answer at 50 moves the count: 109.9 is 59.9 s of silence and still only
    // warns, while 110 makes it 60 and ends the start.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each case begins at 0; only the listed samples are taken.
    const Case cases[] = {
        {"a slow link answers every few tenths: never a word",
         {{0.3, true, Due::Nothing, 0},
          {9.9, true, Due::Nothing, 9},
          {19.8, true, Due::Nothing, 9},
          {29.7, true, Due::Nothing, 9}}},
        {"silent from the start: told at 10 s, once, and ended at 60 s",
         {{9.9, false, Due::Nothing, 9},
          {10, false, Due::Warn, 10},
          {30, false, Due::Nothing, 30},
          {59.9, false, Due::Nothing, 59},
          {60, false, Due::End, 60}}},
        {"grabbed for 15 s: told, then told it answered, and a new silence counts anew",
         {{10.2, false, Due::Warn, 10},
          {15.1, true, Due::Answered, 15},
          {25, false, Due::Nothing, 9},
          {25.2, false, Due::Warn, 10},
          {26, true, Due::Answered, 10},
          {27, true, Due::Nothing, 1}}},
        {"answers that stop late in a long start: the minute counts from the last",
         {{50, true, Due::Nothing, 50}, {109.9, false, Due::Warn, 59}, {110, false, Due::End, 60}}},
    };
    // Any fixed point would do, since only differences from it count. The times are handed in, so
    // a minute of silence takes no waiting.
    const Silence::Clock::time_point start{};
    for (const Case& c : cases) {
        Silence silence(start);
        for (const Step& step : c.steps) {
            // The cast turns fractional seconds into the clock's own ticks, without which the sum
            // would be a different time_point type. It cuts off rather than rounds, so steps meant
            // to land right on a limit use whole seconds, such as 10 and 60.
            const auto now = start + std::chrono::duration_cast<Silence::Clock::duration>(
                                         std::chrono::duration<double>(step.at));
            const Silence::Report report = silence.sample(now, step.answered);
            EXPECT_EQ(report.due, step.due) << c.name << ", at " << step.at << " s";
            EXPECT_EQ(report.seconds, step.seconds) << c.name << ", at " << step.at << " s";
        }
    }
}

}  // namespace
