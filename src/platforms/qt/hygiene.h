#pragma once

#include <QString>

namespace host::qt {

// The process made safe for the toolkit in a world that may be hostile to it.
// Called by main, in this order, before the QApplication is made.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// the first file or socket the program opens cannot become one of them.
void reopenStandardDescriptors();

// Drops what in the toolkit's environment would break the game, with a
// one-line warning: a scale factor, global or a screen's, out of range. Keeps
// the session bus from being started for the game where there is none, and
// picks the platform Qt tries first where the player has not (platformOrder).
void checkEnvironment();

// The platforms for Qt to try, in order, given the player's QT_QPA_PLATFORM,
// XDG_SESSION_TYPE, DISPLAY and XDG_CURRENT_DESKTOP; empty to leave Qt's own
// choice. In a Wayland session with Xwayland, X first: there the desktop
// tells the game its panels and its frame, places the board and keeps dialogs
// over it, which a Wayland compositor does not. But Wayland first on Plasma,
// whose Xwayland scales X windows up, blurred, at a fractional scale, while
// kwin's own windows stay whole and sharp. Called by checkEnvironment, and its
// tests.
QString platformOrder(const QString& platform, const QString& sessionType, const QString& display,
                      const QString& desktop = {});

// Whether a scale factor read from the environment, times another, is one the
// game can be drawn at (0.1 to 10). Called by checkEnvironment, and its tests.
bool scaleUsable(const QString& value, double times = 1);
// The same for each entry of QT_SCREEN_SCALE_FACTORS ("2;1", "DP-1=1.5;HDMI-1=2"),
// times the global factor that Qt multiplies it by.
bool screenScalesUsable(const QString& value, double global);

// What Qt is given for argv[0]: the program's own name, and nothing after it,
// so that no option of Qt's reaches it from the command line.
char* programName(int argc, char** argv);

}  // namespace host::qt
