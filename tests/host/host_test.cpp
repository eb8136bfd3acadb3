// The host core: the scheduler's timing rules, 16-bit integers, End and
// run-time errors unwinding to the dispatch boundary, forms' lifecycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/host.h"
#include "platforms/scripted/scripted.h"

namespace {

using host::ScriptEvent;

// Three timers that write their names into a log when they tick; a test may
// give any of them extra work.
class Clockwork : public host::Form {
public:
    explicit Clockwork(host::Host& host) : Form(host) {
        const char* names[] = {"A", "B", "C"};
        host::Timer* timers[] = {&A, &B, &C};
        for (int k = 0; k < 3; ++k) {
            timers[k]->Interval = 4 >> k;  // 4, 2, 1 ms: all below the period
            timers[k]->onTimer = [this, k, names] {
                log += names[k];
                if (work[k]) work[k]();
            };
            add(*timers[k], names[k]);
        }
        go.Caption = "Go";
        go.onClick = [this] { log += "chosen "; };
        add(menu, "menu");
        addEntry(menu, go);
    }
    void Form_Load() override { ++loads; }
    void Form_Unload(host::Int16&) override {
        log += "unload ";
        End();
    }

    host::Timer A, B, C;
    host::Menu menu;
    host::MenuEntry go;
    std::function<void()> work[3];
    std::string log;
    int loads = 0;

    void msgBox() { MsgBox("hello", host::MsgIcon::Information, "t"); }
    [[noreturn]] void end() { End(); }
};

struct Rig {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    Clockwork& form = host.form<Clockwork>();

    void tick(long long n = 1) { clock.advance(n); }
};

TEST(Scheduler, DueTimersTickOncePerPeriodInCreationOrder) {
    Rig r;
    r.form.C.Enabled = true;
    r.form.A.Enabled = true;
    r.form.B.Enabled = true;
    r.tick(3);
    EXPECT_EQ(r.form.log, "ABCABCABC");
}

TEST(Scheduler, TimingRules) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> run;
        const char* log;
    };
    const Case cases[] = {
        {"an earlier handler's disable stops a later timer in the same period",
         [](Rig& r) {
             r.form.work[0] = [&r] { r.form.C.Enabled = false; };
             r.form.A.Enabled = r.form.C.Enabled = true;
             r.tick(2);
         },
         "AA"},
        {"a timer switched on during a period first ticks in the next",
         [](Rig& r) {
             r.form.work[0] = [&r] { r.form.C.Enabled = true; };
             r.form.A.Enabled = true;
             r.tick(2);
         },
         "AAC"},
        {"writing true to a running timer keeps its next tick",
         [](Rig& r) {
             r.form.A.Interval = 45;  // three periods
             r.form.A.Enabled = true;
             r.tick(2);
             r.form.A.Enabled = true;
             r.tick(1);
         },
         "A"},
        {"off and on again restarts the interval",
         [](Rig& r) {
             r.form.A.Interval = 45;
             r.form.A.Enabled = true;
             r.tick(2);
             r.form.A.Enabled = false;
             r.form.A.Enabled = true;
             r.tick(1);
         },
         ""},
        {"a timer due in the period that a dialog interrupted still ticks",
         [](Rig& r) {
             r.form.work[0] = [&r] {
                 if (r.form.log == "A") r.form.msgBox();
             };
             // The player takes five periods to dismiss the box.
             r.platform.onEvent = [&r](const ScriptEvent& e) {
                 if (e.type == ScriptEvent::Type::MsgBox) r.tick(5);
             };
             r.form.A.Enabled = r.form.B.Enabled = true;
             r.tick(1);
         },
         "AB"},
    };
    for (const Case& c : cases) {
        Rig r;
        c.run(r);
        EXPECT_EQ(r.form.log, c.log) << c.name;
    }
}

TEST(Scheduler, DialogTimeIsNotMadeUpAfterwards) {
    Rig r;
    r.form.work[0] = [&r] {
        if (r.form.log == "A") r.form.msgBox();
    };
    r.platform.onEvent = [&r](const ScriptEvent& e) {
        if (e.type == ScriptEvent::Type::MsgBox) r.tick(5);
    };
    r.form.A.Enabled = r.form.B.Enabled = true;
    r.tick(1);  // A opens the box, five periods pass, then B takes its tick
    EXPECT_EQ(r.form.log, "AB");
    r.tick(1);  // the five periods' ticks are dropped, not made up
    EXPECT_EQ(r.form.log, "ABAB");
}

// A form with many timers, created from inside a tick, as the splash's
// countdown creates the board.
class Crowd : public host::Form {
public:
    explicit Crowd(host::Host& host) : Form(host) {
        for (host::Timer& t : timers) add(t, "T");
    }
    host::Timer timers[40];
};

TEST(Scheduler, AFormCreatedDuringAPeriodJoinsFromTheNext) {
    Rig r;
    r.form.work[0] = [&r] { r.host.form<Crowd>().timers[0].Enabled = true; };
    r.form.A.Enabled = r.form.C.Enabled = true;
    int crowdTicks = 0;
    r.form.work[2] = [&] {
        if (r.host.findForm<Crowd>() && r.host.findForm<Crowd>()->timers[0].onTimer == nullptr)
            r.host.findForm<Crowd>()->timers[0].onTimer = [&crowdTicks] { ++crowdTicks; };
    };
    r.tick(1);
    EXPECT_EQ(r.form.log, "AC");
    EXPECT_EQ(crowdTicks, 0);
    r.tick(1);
    EXPECT_EQ(crowdTicks, 1);
}

TEST(Scheduler, IdleClockIsNeverWoken) {
    Rig r;
    EXPECT_EQ(r.clock.wakeMs(), -1);
    r.form.B.Enabled = true;
    EXPECT_EQ(r.clock.wakeMs(), host::kCommonPeriodMs);
    r.tick(4);
    EXPECT_EQ(r.clock.wakeMs(), 5 * host::kCommonPeriodMs);
    r.form.B.Enabled = false;
    EXPECT_EQ(r.clock.wakeMs(), -1);
}

TEST(Scheduler, LongIntervalsDoNotDrift) {
    Rig r;
    r.form.A.Interval = 1000;
    r.form.A.Enabled = true;
    // 100 s and a period: 1000 is no multiple of 15, yet exactly 100 ticks.
    r.tick(100000 / host::kCommonPeriodMs + 1);
    EXPECT_EQ(r.form.log.size(), 100u);
}

TEST(Int16, ResultsOutsideSixteenBitsOverflow) {
    using host::Int16;
    EXPECT_EQ(Int16(32766) + 1, 32767);
    EXPECT_EQ(Int16(-32767) - 1, -32768);
    EXPECT_EQ(Int16(100) + Int16(-250), -150);
    EXPECT_THROW(Int16(32767) + 1, host::RuntimeError);
    EXPECT_THROW(Int16(-32768) - 1, host::RuntimeError);
    EXPECT_THROW(Int16(30000) + Int16(30000), host::RuntimeError);
    Int16 v;
    EXPECT_THROW(v = 40000, host::RuntimeError);
    EXPECT_EQ(v, 0) << "a failed write leaves the old value";
    EXPECT_EQ(host::Str(Int16(0)), " 0");
    EXPECT_EQ(host::Str(Int16(-5)), "-5");
    EXPECT_EQ(host::CStr(Int16(270)), "270");
}

TEST(Dispatch, EndUnwindsThroughNestedCallsAndStopsEverything) {
    Rig r;
    std::string trail;
    auto inner = [&] {
        trail += "inner ";
        r.form.end();
        trail += "after-end ";
    };
    r.form.work[0] = [&] {
        inner();
        trail += "after-inner ";
    };
    r.form.A.Enabled = r.form.B.Enabled = true;
    r.tick(3);
    EXPECT_EQ(trail, "inner ");
    EXPECT_EQ(r.form.log, "A") << "B never ticks after the End";
    EXPECT_TRUE(r.host.ended());
    EXPECT_EQ(r.platform.status(), 0);
    EXPECT_EQ(r.platform.count(ScriptEvent::Type::End), 1);
    r.host.dispatch([&] { trail += "later"; });
    EXPECT_EQ(trail, "inner ");
    EXPECT_EQ(r.clock.wakeMs(), -1);
}

TEST(Dispatch, RunTimeErrorsShowTheirMessageAndEndWithStatusOne) {
    struct Case {
        const char* message;
        std::function<void()> fault;
    };
    host::ControlArray<host::Shape, 3> shapes;
    const Case cases[] = {
        {"Run-time error: Overflow",
         [] {
             host::Int16 s(32760);
             s = s + 10;
         }},
        {"Run-time error: Subscript out of range", [&] { shapes(3).Visible = false; }},
        {"Run-time error: Subscript out of range", [&] { shapes(-1).Visible = false; }},
    };
    for (const Case& c : cases) {
        Rig r;
        bool after = false;
        r.host.dispatch([&] {
            c.fault();
            after = true;
        });
        EXPECT_FALSE(after);
        ASSERT_EQ(r.platform.count(ScriptEvent::Type::Error), 1);
        EXPECT_EQ(r.platform.log[0].text, c.message);
        EXPECT_TRUE(r.host.ended());
        EXPECT_EQ(r.platform.status(), 1);
    }
}

TEST(Dispatch, HandlersRunOneAtATime) {
    Rig r;
    std::string trail;
    r.host.dispatch([&] {
        trail += "outer ";
        r.host.dispatch([&] { trail += "nested "; });  // e.g. from a nested event loop
    });
    EXPECT_EQ(trail, "outer ");
}

// A close of the form while a handler waits on the player: the dialog or menu
// is shut, the handler goes no further (nothing after it, no second dialog,
// no chosen entry), and then the form's Form_Unload ends the program, with
// status 0; or with 1 when it was the run-time error box.
TEST(Dispatch, ACloseWhileAHandlerWaitsEndsItThere) {
    using Type = ScriptEvent::Type;
    struct Case {
        const char* name;
        Type waitsIn;
        std::function<void(Rig&)> handler;
        int status;
        const char* log;
    };
    const Case cases[] = {
        {"message box", Type::MsgBox, [](Rig& r) { r.form.msgBox(); }, 0, "unload "},
        {"prompt, whose empty answer would be refused", Type::InputBox,
         [](Rig& r) {
             if (r.host.inputBox("Enter", "t", "E").empty()) r.form.msgBox();
         },
         0, "unload "},
        {"menu, whose entry was chosen", Type::Popup,
         [](Rig& r) {
             r.platform.choices.push_back("Go");
             r.host.popupMenu(r.form.menu);
         },
         0, "unload "},
        {"run-time error box", Type::Error, [](Rig&) { host::Int16(32767) + 1; }, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.form.B.Enabled = true;
        r.platform.onEvent = [&](const ScriptEvent& e) {
            if (e.type != c.waitsIn) return;
            r.host.close(r.form);
            r.host.close(r.form);  // a second click on the close button
            r.host.dispatch([&r] { r.form.log += "dropped "; });
            EXPECT_FALSE(r.host.ended()) << "not before the handler has unwound";
        };
        r.host.dispatch([&] {
            c.handler(r);
            r.form.log += "handler-goes-on ";
            r.form.msgBox();
        });
        r.tick(3);
        EXPECT_EQ(r.form.log, c.log) << "no tick, nothing after the wait, one unload";
        EXPECT_EQ(r.platform.log.size(), 2u) << "the one wait, then the end";
        EXPECT_EQ(r.platform.log.back().type, Type::End);
        EXPECT_EQ(r.platform.status(), c.status);
        EXPECT_FALSE(r.host.busy());
    }

    // With no handler running, a close is carried out at once; after the end, not at all.
    Rig idle;
    idle.host.close(idle.form);
    idle.host.close(idle.form);
    EXPECT_EQ(idle.form.log, "unload ");
    EXPECT_EQ(idle.platform.count(ScriptEvent::Type::End), 1);
}

// The game-end message opens inside a tick: closed there, no later timer of
// that period ticks, nor any after.
TEST(Dispatch, ACloseDuringADialogOfATickStopsThePeriod) {
    Rig r;
    r.form.work[0] = [&r] { r.form.msgBox(); };
    r.platform.onEvent = [&r](const ScriptEvent& e) {
        if (e.type == ScriptEvent::Type::MsgBox) r.host.close(r.form);
    };
    r.form.A.Enabled = r.form.B.Enabled = r.form.C.Enabled = true;
    r.tick(3);
    EXPECT_EQ(r.form.log, "Aunload ");
    EXPECT_EQ(r.platform.status(), 0);
    EXPECT_EQ(r.clock.wakeMs(), -1);
}

// A close that reaches the host while a handler runs outside any dialog (from
// a nested event loop of the toolkit's) waits for it, and no dialog of that
// handler opens any more.
TEST(Dispatch, ACloseDuringAHandlerKeepsItsLaterDialogsShut) {
    Rig r;
    r.host.dispatch([&] {
        r.form.log += "handler ";
        r.host.close(r.form);
        r.form.log += "goes-on ";
        r.form.msgBox();
        r.form.log += "after-dialog ";
    });
    EXPECT_EQ(r.form.log, "handler goes-on unload ");
    EXPECT_EQ(r.platform.count(ScriptEvent::Type::MsgBox), 0);
    EXPECT_EQ(r.platform.status(), 0);
}

TEST(Form, FirstShowLoadsOnceAndHideKeepsTimers) {
    Rig r;
    r.host.dispatch([&] { r.form.Show(); });
    r.host.dispatch([&] { r.form.Show(); });
    EXPECT_EQ(r.form.loads, 1);
    EXPECT_EQ(r.platform.count(ScriptEvent::Type::Attach), 1);
    r.form.A.Enabled = true;
    r.host.dispatch([&] { r.form.Hide(); });
    EXPECT_FALSE(r.form.visible());
    r.tick(2);
    EXPECT_EQ(r.form.log, "AA");
}

// A form's view that writes down what it hears.
struct ViewLog : host::FormView {
    std::string log;
    void controlChanging(host::Control& c, host::Prop p) override { note("-", c, p); }
    void controlChanged(host::Control& c, host::Prop p) override { note("+", c, p); }
    void showForm() override { log += "show "; }
    void hideForm() override { log += "hide "; }
    void note(const char* when, const host::Control& c, host::Prop p) {
        log += when + c.name() + std::to_string(static_cast<int>(p)) + " ";
    }
};

class Sheet : public host::Form {
public:
    explicit Sheet(host::Host& host) : Form(host) {
        add(ball, "ball");
        tick.Interval = 15;
        tick.onTimer = [this] { ++ticks; };
        add(tick, "tick");
    }
    host::Shape ball;
    host::Timer tick;
    int ticks = 0;
};

TEST(Form, ItsViewHearsEachChangeUntilItIsGone) {
    Rig r;
    Sheet& sheet = r.host.form<Sheet>();
    ViewLog view;
    sheet.setView(&view);
    sheet.ball.Left = 0;  // equal: no change to tell
    sheet.ball.Left = 120;
    sheet.tick.Enabled = true;
    EXPECT_EQ(view.log, "-ball0 +ball0 -tick4 +tick4 ");
    r.tick(1);
    EXPECT_EQ(sheet.ticks, 1) << "the scheduler heard the switch as well";

    sheet.setView(nullptr);
    sheet.ball.Top = 90;
    sheet.tick.Enabled = false;
    EXPECT_EQ(view.log, "-ball0 +ball0 -tick4 +tick4 ") << "a view gone hears nothing";
    r.tick(1);
    EXPECT_EQ(sheet.ticks, 1);
}

TEST(Property, ReadsBackTheLastWriteWithoutClamping) {
    host::Shape shape;
    shape.Left = -1e6f;
    shape.Top = 98765.5f;
    EXPECT_EQ(shape.Left, -1e6f);
    EXPECT_EQ(shape.Top, 98765.5f);
    host::Label label;
    label.Caption = "x";
    EXPECT_EQ(label.Caption.get(), "x");
}

}  // namespace
