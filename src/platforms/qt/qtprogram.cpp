#include "qtprogram.h"

#include <QIcon>
#include <QTimer>

#include "firstframe.h"
#include "fonts.h"
#include "pictures.h"
#include "text.h"

namespace host::qt {

namespace {
// What the program's first frame does not need, once that frame is on screen.
void finishStartUp(const QString& iconName) {
    // Slow (the icon themes are searched), and the splash shows no icon. The
    // icon built into the program serves where no theme has the game's (a
    // run from the build tree, before any install); decoded only then, and
    // as PNG, since QIcon's own reading would load every image plugin to ask.
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        icon = QIcon();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addPixmap(takePicture(QStringLiteral(":/assets/icon/%1.png").arg(size)));
    }
    QApplication::setWindowIcon(icon);
    // A turn of the event loop between the two, for any input waiting.
    QTimer::singleShot(0, qApp, [] { decodePicturesAhead(); });
}
}  // namespace

QtProgram::QtProgram(int& argc, char** argv, const Identity& identity, const Layout& layout)
    : m_app(argc, argv),
      m_platform(identity, layout, m_clock.paints()),
      m_host(m_platform, m_clock) {
    preferOpenTypeCopies();
    m_platform.serve(m_host);
    // The splash stays hidden for the program's whole life; only End quits.
    QApplication::setQuitOnLastWindowClosed(false);
    // A dialog given a window of its own before it shows (dialogboxes) would
    // otherwise give one to each widget of the board too: every paddle move
    // and score change would then be X requests and events of their own.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication::setApplicationName(fromUtf8(identity.name));
    QApplication::setDesktopFileName(fromUtf8(identity.desktopId));
    m_platform.onFirstView([icon = fromUtf8(identity.id)](QWidget& window) {
        afterFirstFrame(window, [icon] { finishStartUp(icon); });
    });
}

QtProgram::~QtProgram() {
    m_host.scheduler().stop();
    // Views go before the forms they show.
    m_platform.dropViews();
}

int QtProgram::exec() {
    if (m_host.ended()) return m_host.exitStatus();
    const int status = QApplication::exec();
    return m_host.ended() ? m_host.exitStatus() : status;
}

}  // namespace host::qt
