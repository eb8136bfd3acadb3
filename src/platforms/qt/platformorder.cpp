#include "platformorder.h"

#include <QtGlobal>

namespace host::qt {

QString platformOrder(const QString& platform, const QString& sessionType, const QString& display) {
    if (!platform.isEmpty() || sessionType != QLatin1String("wayland") || display.isEmpty())
        return {};
    // Wayland stays the fallback, for a session whose Xwayland has gone.
    return QStringLiteral("xcb;wayland");
}

void choosePlatformOrder() {
    const QString order =
        platformOrder(qEnvironmentVariable("QT_QPA_PLATFORM"),
                      qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY"));
    if (!order.isEmpty()) qputenv("QT_QPA_PLATFORM", order.toLatin1());
}

}  // namespace host::qt
