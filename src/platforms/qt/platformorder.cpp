#include "platformorder.h"

#include <QtGlobal>

#include "env.h"

namespace host::qt {

QString platformOrder(const QString& platform, const QString& sessionType, const QString& display) {
    if (!platform.isEmpty() || sessionType != QLatin1String("wayland") || display.isEmpty())
        return {};
    // Wayland stays the fallback, for a session whose Xwayland has gone.
    return QStringLiteral("xcb;wayland");
}

void choosePlatformOrder() {
    const QString order =
        platformOrder(env("QT_QPA_PLATFORM"), env("XDG_SESSION_TYPE"), env("DISPLAY"));
    if (!order.isEmpty()) qputenv("QT_QPA_PLATFORM", order.toLatin1());
}

}  // namespace host::qt
