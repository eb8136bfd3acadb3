// The splash: its countdown, the hand-over to the board, and its layout.
#include <gtest/gtest.h>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"
#include "splash/frmsplash.h"

namespace {

using host::ScriptEvent;

// Starts the program at its splash and gives the tests the clock, the splash and the board, which
// is null until it is first shown. The members must keep this order: the host takes the platform
// and the clock, and the splash exists only once the host has started it. Tests move time with
// toSecond, which counts from the start and not from the last call, so its argument must not go
// down within a test.
struct StartUp {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    frmSplash& splash = (host.start<frmSplash>(), *host.findForm<frmSplash>());

    // Advances to just past the n-th second since start.
    void toSecond(int n) {
        // The clock advances in common periods, so the milliseconds still to go are divided by the
        // length of one. The LL keeps the product out of int range limits.
        clock.advance((host::periodStartAfterMs(n * 1000LL) - clock.nowMs()) /
                      host::kCommonPeriodMs);
    }
    Form1* board() const { return host.findForm<Form1>(); }
};

// The timer fires once a second, so ticks equals the seconds passed. The board must still be null
// at five, which shows that it is not built early and hidden.
TEST(Splash, FiveTicksCountAndTheSixthHandsOver) {
    StartUp s;
    EXPECT_TRUE(s.splash.visible());
    EXPECT_TRUE(s.splash.Timer1.Enabled);
    EXPECT_EQ(s.splash.Timer1.Interval, 1000);
    s.toSecond(5);
    EXPECT_EQ(s.splash.ticks, 5);
    EXPECT_EQ(s.board(), nullptr) << "the board is created on its first show";
    EXPECT_TRUE(s.splash.visible());
    s.toSecond(6);
    ASSERT_NE(s.board(), nullptr);
    EXPECT_TRUE(s.board()->visible());
    EXPECT_TRUE(s.board()->loaded());
    EXPECT_FALSE(s.splash.visible());
    EXPECT_EQ(s.splash.ticks, 6);
    EXPECT_EQ(s.board()->Command1.Caption.get(), "START") << "Form_Load ran";
}

TEST(Splash, AClickHandsOverAtOnceAndTheSixthTickOnlyBringsTheBoardForward) {
    StartUp s;
    s.toSecond(2);
    // The click hands over without counting as a tick, so ticks stays at 2.
    s.host.dispatch(s.splash.Frame1.onClick);
    ASSERT_NE(s.board(), nullptr);
    EXPECT_TRUE(s.board()->visible());
    EXPECT_FALSE(s.splash.visible());
    EXPECT_EQ(s.splash.ticks, 2);

    Form1& board = *s.board();
    s.platform.answers.push_back("e");
    s.host.dispatch(board.Command1.onClick);
    // The countdown reaches its sixth tick with the board already up. A second board would raise
    // the attach count to 3, and a reset would put t back to 0 and show marker 0 again.
    s.toSecond(6);
    EXPECT_EQ(s.platform.count(ScriptEvent::Type::Attach), 2) << "splash and board, once each";
    EXPECT_EQ(board.t, 1) << "the game in progress goes on";
    EXPECT_FALSE(board.Shape3(0).Visible);
    EXPECT_FALSE(s.splash.visible());
}

TEST(Splash, LeftRunningForHoursItNeitherOverflowsNorHandsOverTwice) {
    StartUp s;
    // 40000 seconds are more than eleven hours and lie past 32767, the largest signed 16-bit
    // number, so a count that went on each second would leave that range.
    s.toSecond(40000);
    EXPECT_FALSE(s.host.ended());
    EXPECT_EQ(s.platform.count(ScriptEvent::Type::Error), 0);
    EXPECT_EQ(s.platform.count(ScriptEvent::Type::Attach), 2);
    EXPECT_FALSE(s.splash.Timer1.Enabled) << "the countdown is over";
    EXPECT_EQ(s.clock.wakeMs(), -1) << "nothing wakes the program at rest";
    EXPECT_TRUE(s.board()->visible());
}

TEST(Splash, Layout) {
    StartUp s;
    frmSplash& f = s.splash;
    EXPECT_EQ(f.Caption, "");
    EXPECT_FALSE(f.TitleBar);
    EXPECT_FALSE(f.ShowInTaskbar);
    EXPECT_EQ(f.BorderStyle, host::BorderStyle::FixedDialog);
    EXPECT_EQ(f.StartUpPosition, host::StartPosition::CenterScreen);
    EXPECT_EQ(f.ClientWidth, 7290);
    EXPECT_EQ(f.ClientHeight, 4170);
    EXPECT_EQ(f.Frame1.Left, 120);
    EXPECT_EQ(f.Frame1.Width, 7080);
    EXPECT_EQ(f.Frame1.Height, 4050);
    EXPECT_EQ(f.imgLogo.Width, 1935);
    EXPECT_EQ(f.imgLogo.Height, 2145);
    EXPECT_TRUE(f.imgLogo.Stretch);
    EXPECT_EQ(f.imgLogo.container(), &f.Frame1);
    EXPECT_EQ(f.lblCompanyProduct.Caption.get(), "Ruva Ze Vuderiz");
    EXPECT_EQ(f.lblProductName.Caption.get(), "Tamborel");
    EXPECT_EQ(f.lblVersion.Caption.get(), "Version: 6.0");
    EXPECT_EQ(f.lblProductName.Font.family, "Blackadder ITC");
    EXPECT_TRUE(f.lblProductName.Font.bold && f.lblProductName.Font.italic);
    EXPECT_EQ(f.lblVersion.Alignment, host::Alignment::Right);
    // Labels inside the frame are placed relative to it, so the container matters as much as the
    // position. The name tells which label failed.
    for (const host::Label* l :
         {&f.lblLicenseTo, &f.lblCompanyProduct, &f.lblProductName, &f.lblPlatform, &f.lblVersion,
          &f.lblCopyright, &f.lblCompany, &f.lblWarning})
        EXPECT_EQ(l->container(), &f.Frame1) << l->name();
}

}  // namespace
