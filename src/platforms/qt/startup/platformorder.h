#pragma once

#include <QString>

namespace host::qt {

// Sets the platform Qt tries first where the player has not chosen one.
// Called by checkEnvironment.
void choosePlatformOrder();

// The platforms for Qt to try, in order, given the player's QT_QPA_PLATFORM,
// XDG_SESSION_TYPE, DISPLAY and XDG_CURRENT_DESKTOP; empty to leave Qt's own
// choice. In a Wayland session with Xwayland, X first: there the desktop
// tells the game its panels and its frame, places the board and keeps dialogs
// over it, which a Wayland compositor does not. But Wayland first on Plasma,
// whose Xwayland scales X windows up, blurred, at a fractional scale, while
// kwin's own windows stay whole and sharp. Called by choosePlatformOrder, and
// its tests.
QString platformOrder(const QString& platform, const QString& sessionType, const QString& display,
                      const QString& desktop = {});

}  // namespace host::qt
