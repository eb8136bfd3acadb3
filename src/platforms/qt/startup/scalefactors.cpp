#include "scalefactors.h"

#include <QStringList>
#include <QtGlobal>

#include "env.h"
#include "say.h"

namespace host::qt {

namespace {
// The range of QT_SCALE_FACTOR, and of each screen's factor times it.
constexpr double kMinScaleFactor = 0.1, kMaxScaleFactor = 10;
}  // namespace

bool scaleUsable(const QString& value, double times) {
    // Read as Qt reads it. Zero leaves no window and a negative factor asks for
    // a huge one; far outside this range the board is a speck or a wall.
    bool ok = false;
    const double factor = value.toDouble(&ok) * times;
    return ok && factor >= kMinScaleFactor && factor <= kMaxScaleFactor;
}

bool screenScalesUsable(const QString& value, double global) {
    // Qt's forms: "1.5", "2;1" (screens in order), "DP-1=1.5;HDMI-1=2" (by name).
    for (const QString& entry : value.split(QLatin1Char(';'))) {
        if (entry.trimmed().isEmpty()) continue;  // "2;": Qt skips it too
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        if (!scaleUsable(equals < 0 ? entry : entry.mid(equals + 1), global)) return false;
    }
    return true;
}

void checkScaleFactors() {
    double global = 1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const QString scale = env("QT_SCALE_FACTOR");
        if (scaleUsable(scale)) {
            global = scale.toDouble();
        } else {
            if (!scale.trimmed().isEmpty())
                say(QStringLiteral("ignoring QT_SCALE_FACTOR=%1: the game takes a scale from %2 "
                                   "to %3")
                        .arg(quoted(scale))
                        .arg(kMinScaleFactor)
                        .arg(kMaxScaleFactor));
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    // KDE's X11 session sets this one; Qt multiplies each screen's factor by
    // the global one, so their product is what must be in range.
    const QString screens = env("QT_SCREEN_SCALE_FACTORS");
    if (!screenScalesUsable(screens, global)) {
        say(QStringLiteral("ignoring QT_SCREEN_SCALE_FACTORS=%1: the game takes a scale from %2 "
                           "to %3 on each screen%4")
                .arg(quoted(screens))
                .arg(kMinScaleFactor)
                .arg(kMaxScaleFactor)
                .arg(global == 1 ? QString()
                                 : QStringLiteral(", QT_SCALE_FACTOR=%1 included").arg(global)));
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
    }
}

}  // namespace host::qt
