#include "platformorder.h"

#include <QStringList>
#include <QtGlobal>

#include "env.h"

namespace host::qt {

QString platformOrder(const QString& platform, const QString& sessionType, const QString& display,
                      const QString& desktop) {
    if (!platform.isEmpty() || sessionType != QLatin1String("wayland") || display.isEmpty())
        return {};
    // A list of names, "KDE" on Plasma; X stays the fallback there, for a
    // system without Qt's Wayland plugin.
    if (desktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return QStringLiteral("wayland;xcb");
    // Wayland stays the fallback, for a session whose Xwayland has gone.
    return QStringLiteral("xcb;wayland");
}

void choosePlatformOrder() {
    const QString order = platformOrder(env("QT_QPA_PLATFORM"), env("XDG_SESSION_TYPE"),
                                        env("DISPLAY"), env("XDG_CURRENT_DESKTOP"));
    if (!order.isEmpty()) qputenv("QT_QPA_PLATFORM", order.toLatin1());
}

}  // namespace host::qt
