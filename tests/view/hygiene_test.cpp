// The variables as the environment check reads them: what Qt would take,
// whether the game can be drawn at it, the platform tried first. No
// application, no display.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "platforms/qt/startup/descriptors.h"
#include "platforms/qt/startup/explanations.h"
#include "platforms/qt/startup/platformorder.h"
#include "platforms/qt/startup/scalefactors.h"

namespace {

using host::qt::platformOrder;
using host::qt::scaleUsable;
using host::qt::screenScalesUsable;

struct Case {
    const char* value;
    double global;
    bool usable;
};

TEST(ScaleFactor, RangeAndForm) {
    const Case cases[] = {
        {"1.5", 1, true},
        {"10", 1, true},
        {"0.1", 1, true},
        {" 2 ", 1, true},
        {"0", 1, false},
        {"-1", 1, false},
        {"10.5", 1, false},
        {"1000", 1, false},
        {"0.05", 1, false},
        {"nan", 1, false},
        {"inf", 1, false},
        {"1,5", 1, false},
        {"", 1, false},
        {"two", 1, false},
        // Times another factor, as Qt multiplies a screen's by the global one.
        {"4", 2.5, true},
        {"4", 3, false},
        {"0.5", 0.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleUsable(QString::fromLatin1(c.value), c.global), c.usable)
            << '"' << c.value << "\" times " << c.global;
}

TEST(ScreenScaleFactors, EachEntryOfEachForm) {
    const Case cases[] = {
        // The forms desktops set: one factor, screens in order, screens by name.
        {"1.5", 1, true},
        {"2;1", 1, true},
        {"DP-1=1.5;HDMI-1=2", 1, true},
        {"2;", 1, true},     // an empty entry, skipped by Qt too
        {"", 1, true},       // set and empty: nothing to scale
        {"a=b=2", 1, true},  // the factor follows the last '='
        // One bad entry spoils the list: Qt would still use the others.
        {"1000", 1, false},
        {"2;0", 1, false},
        {"DP-1=1.5;HDMI-1=-2", 1, false},
        {"DP-1=", 1, false},
        {"DP-1", 1, false},
        {"1.5;two", 1, false},
        // Within range alone, out of it with the global factor.
        {"3", 4, false},
        {"DP-1=2", 5, true},
        {"DP-1=2", 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenScalesUsable(QString::fromLatin1(c.value), c.global), c.usable)
            << '"' << c.value << "\" with a global factor of " << c.global;
}

TEST(PlatformOrder, XFirstInAWaylandSessionWithXwayland) {
    struct Order {
        const char *platform, *session, *display, *desktop, *order;
    };
    const Order cases[] = {
        {"", "wayland", ":0", "", "xcb;wayland"},
        {"", "wayland", ":0", "GNOME", "xcb;wayland"},
        {"", "wayland", ":0", "ubuntu:GNOME", "xcb;wayland"},
        // Plasma: kwin's Xwayland blurs, its Wayland windows are sharp.
        {"", "wayland", ":0", "KDE", "wayland;xcb"},
        {"", "wayland", ":0", "foo:kde", "wayland;xcb"},
        {"", "wayland", ":0", "KDEX", "xcb;wayland"},
        // The player's own choice stands.
        {"wayland", "wayland", ":0", "", ""},
        {"xcb", "wayland", ":0", "KDE", ""},
        // No Xwayland, or no Wayland session: Qt's own choice.
        {"", "wayland", "", "KDE", ""},
        {"", "x11", ":0", "KDE", ""},
        {"", "", ":0", "", ""},
        {"", "tty", "", "", ""},
    };
    for (const Order& c : cases)
        EXPECT_EQ(platformOrder(QString::fromLatin1(c.platform), QString::fromLatin1(c.session),
                                QString::fromLatin1(c.display), QString::fromLatin1(c.desktop)),
                  QString::fromLatin1(c.order))
            << "QT_QPA_PLATFORM=" << c.platform << " XDG_SESSION_TYPE=" << c.session
            << " DISPLAY=" << c.display << " XDG_CURRENT_DESKTOP=" << c.desktop;
}

}  // namespace

namespace {

TEST(DisplayOverNetwork, AHostBeforeTheColon) {
    struct Display {
        const char* display;
        bool network;
    };
    const Display cases[] = {
        {":0", false},
        {":0.0", false},
        {"unix:0", false},
        {"", false},
        {"/tmp/.X11-unix/X0", false},
        {"localhost:10.0", true},  // ssh -X
        {"127.0.0.1:3", true},
        {"example.org:0", true},
        {"[::1]:0", true},
    };
    for (const Display& c : cases)
        EXPECT_EQ(host::qt::displayOverNetwork(QString::fromLatin1(c.display)), c.network)
            << "DISPLAY=" << c.display;
}

// A limit too low to start says how few are free, not that none is.
TEST(DescriptorMessage, AllInUseOrTooFewFree) {
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    const QString allowed =
        files.rlim_cur == RLIM_INFINITY ? QStringLiteral("?") : QString::number(files.rlim_cur);
    const QString hint = QStringLiteral("raise the limit on open files (ulimit -n) to play");
    EXPECT_EQ(
        host::qt::descriptorsLines(),
        QStringList({QStringLiteral("cannot open a file: all %1 descriptors allowed are in use")
                         .arg(allowed),
                     hint}));
    EXPECT_EQ(host::qt::descriptorsLines(2, 6),
              QStringList({QStringLiteral("cannot start: 2 of the %1 descriptors allowed are free, "
                                          "and the game needs 6")
                               .arg(allowed),
                           hint}));
}

}  // namespace
