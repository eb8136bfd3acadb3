#pragma once

#include <QString>

namespace host::qt {

// Drops a scale factor, global or a screen's, out of the range the game can
// be drawn at, with a one-line warning. Called by checkEnvironment.
void checkScaleFactors();

// Whether a scale factor read from the environment, times another, is one the
// game can be drawn at (0.1 to 10).
bool scaleUsable(const QString& value, double times = 1);
// The same for each entry of QT_SCREEN_SCALE_FACTORS ("2;1", "DP-1=1.5;HDMI-1=2"),
// times the global factor that Qt multiplies it by.
bool screenScalesUsable(const QString& value, double global);

}  // namespace host::qt
