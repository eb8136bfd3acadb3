#include "screencheck.h"

#include <fontconfig/fontconfig.h>

#include <QGuiApplication>
#include <QScreen>

#include "env.h"
#include "say.h"

namespace host::qt {

namespace {
// Qt draws into images of the screen's format, and has none below 15 bits.
constexpr int kMinScreenDepth = 15;
}  // namespace

bool screenUsable() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString where =
        QGuiApplication::platformName() == QLatin1String("xcb")
            ? QStringLiteral("display %1").arg(quoted(env("DISPLAY")))
            : QStringLiteral("platform %1").arg(quoted(QGuiApplication::platformName()));
    if (!screen) {
        say(QStringLiteral("the %1 has no screen").arg(where));
        say(QStringLiteral("check that the display is set up and its screen is on"));
        return false;
    }
    if (screen->depth() < kMinScreenDepth) {
        say(QStringLiteral("the %1 has %2-bit colour; the game needs %3 bits or more")
                .arg(where)
                .arg(screen->depth())
                .arg(kMinScreenDepth));
        say(QStringLiteral("check the X server's colour depth (for Xvfb: -screen 0 1280x1024x24)"));
        return false;
    }
    return true;
}

void checkFaces() {
    // Without any font, Qt still lists fontconfig's generic names, and draws
    // every letter of them as a box. Asked of fontconfig itself, which Qt has
    // loaded: a font engine opened to ask would stay for the program's life.
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    if (fonts && fonts->nfont > 0) return;
    say(QStringLiteral("no font found (fontconfig has none): the captions will show as boxes"));
}

}  // namespace host::qt
