#include "windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <utility>

#include "nativewindow.h"
#include "placement.h"
#include "startup/env.h"
#include "twips.h"

namespace host::qt {

namespace {
// A tiling Wayland compositor gives the board a tile of its own choosing, and
// tells no client it tiles: sway names itself in its children's environment.
bool tilingCompositor() {
    return !env("SWAYSOCK").isEmpty() || env("XDG_CURRENT_DESKTOP")
                                             .split(QLatin1Char(':'))
                                             .contains(QLatin1String("sway"), Qt::CaseInsensitive);
}
}  // namespace

WindowFit::WindowFit(QWidget& window, const Form& form, const ClientFrame& client,
                     std::function<void(double, QPoint)> rescale)
    : m_window(window),
      m_form(form),
      m_client(client),
      m_rescale(std::move(rescale)),
      m_wayland(QGuiApplication::platformName() == QLatin1String("wayland")) {}

void WindowFit::open() {
    place(QMargins(), Placing::Opening);
}

void WindowFit::place(QMargins frame, Placing why) {
    m_frame = frame;
    const bool settled = why != Placing::Opening;
    const bool manual = m_form.StartUpPosition == StartPosition::Manual;
    // The layout's place and sizes at the desktop's own scale.
    const TwipsScale desktop;
    const QPoint at = desktop.toPixels(m_form.ClientLeft, m_form.ClientTop).toPoint();
    // At start the screen that holds the layout's place; later the one the
    // window is on, which may have been changed, resized or taken away.
    QScreen* screen =
        settled && m_window.windowHandle() ? m_window.windowHandle()->screen() : nullptr;
    if (!screen && manual) screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;  // every screen gone: placed once one comes back
    // Qt rounds the screen to logical pixels and the window back to device
    // ones: the area is the one that, so rounded, stays on the screen.
    const QPoint origin = screen->geometry().topLeft();
    const double ratio = screen->devicePixelRatio();
    QRect reported = screen->availableGeometry();
    // A Wayland compositor keeps its panels and title bars to itself.
    m_guessed = m_wayland && reported == screen->geometry();
    if (m_guessed) reported = toQt(view::untoldBarsAllowed(toView(reported), toView(frame)));
    const QRect available = toQt(view::deviceSafeArea(toView(reported), toView(origin), ratio));

    const QSizeF own = ownSize();
    const QMargins edge = m_client.margins();
    const QSizeF other = m_client.fitSize();
    const double scale =
        !other.isEmpty()
            ? view::titleCardScale(toView(other), toView(own), toView(edge), toView(available),
                                   !(m_wayland && tilingCompositor()), ratio)
            : view::fitScale(toView(own), toView(frame + edge), toView(available), ratio);
    const QSize window = toQt(view::scaledSize(toView(own), scale, ratio)).grownBy(edge);
    // The layout's place where it is on this screen; else where the window is.
    std::optional<view::PxPoint> anchor;
    if (manual) {
        anchor = toView(!settled || screen->geometry().contains(at)
                            ? at - QPoint(edge.left(), edge.top())
                            : m_window.geometry().topLeft());
    }
    const QRect geometry = toQt(view::intoDevice(
        view::placeClient(toView(window), toView(frame), toView(available), anchor), toView(frame),
        toView(reported), toView(origin), ratio));

    // So that no other program can make it allocate gigabytes.
    if (m_form.BorderStyle != BorderStyle::FixedDialog)
        m_window.setMaximumSize(screen->virtualSize().expandedTo(geometry.size()));
    const bool rescaled = scale != m_fitScale;
    const bool onScreen = available.contains(m_window.frameGeometry());
    // Framed where it stands and at the right scale: left where the window
    // manager, or the player, has it.
    if (settled && !rescaled && onScreen) return;
    m_fitScale = scale;
    // On the screen whole, with a frame that fits round it or a size that
    // another gave it (a tiling window manager's tile, which no request of
    // ours would change, or the player's): it keeps that size, and the scale
    // follows it. So does a size a Wayland compositor configured, wherever
    // the window went: a request of ours would only shrink the surface
    // inside the compositor's tile.
    const bool given = m_window.size() != m_placedSize;
    const bool keepsSize = settled && ((onScreen && (why == Placing::Framed || given)) ||
                                       (m_wayland && given && m_window.isVisible()));
    if (!keepsSize) {
        // Before the request: a visible window hears of its new size inside it.
        m_placedSize = geometry.size();
        m_answered = QSize();
        if (m_form.BorderStyle == BorderStyle::FixedDialog) m_window.setFixedSize(geometry.size());
        m_window.setGeometry(geometry);
    }
    fitToWindow();
}

QSizeF WindowFit::ownSize() const {
    const TwipsScale desktop;
    return {desktop.toPixels(m_form.ClientWidth), desktop.toPixels(m_form.ClientHeight)};
}

void WindowFit::fitToWindow() {
    const QSize given = m_window.size();
    const QSize client = given.shrunkBy(m_client.margins());
    const bool fitsOther = !m_client.fitSize().isEmpty();
    // Where the scale chosen was a guess, a size the compositor gives is what
    // it told: the board fills it up to the desktop's own scale.
    const bool told = m_guessed && !fitsOther && given != m_placedSize;
    const double cap = told ? 1.0 : m_fitScale;
    const double ratio = m_window.devicePixelRatioF();
    const double scale = view::windowScale(toView(ownSize()), cap, toView(client), ratio);
    // On Wayland the compositor places the dialogs, centred on the window or
    // its tile, and nothing a client asks moves them: a board given more room
    // than it takes is drawn in the middle of it, under them. Elsewhere it is
    // drawn from the top left, and the dialogs are centred over it.
    const QRect drawn = toQt(
        view::drawnArea(toView(ownSize()), scale, toView(client), m_wayland && !fitsOther, ratio));
    m_board = drawn.translated(m_client.margins().left(), m_client.margins().top());
    m_rescale(scale, drawn.topLeft());
    // Given less than the board at the scale chosen, the window takes the
    // board's proportions at the scale it is drawn at, once for each size
    // given: a tile that gives the same size again keeps it. Not a size a
    // Wayland compositor configured, which the client is to take as it is
    // (sway shows a smaller one in the middle of its tile).
    const QSize board =
        toQt(view::proportionalSize(toView(ownSize()), scale, toView(client), ratio));
    if (!told && scale < cap && board != client && given != m_answered &&
        m_form.BorderStyle != BorderStyle::FixedDialog) {
        m_answered = given;
        m_placedSize = board.grownBy(m_client.margins());
        m_window.resize(m_placedSize);
    }
}

void WindowFit::checkFrame() {
    const QWindow* window = m_window.windowHandle();
    if (!window || !m_window.isVisible()) return;
    const QMargins frame = window->frameMargins();
    if (frame != m_frame) place(frame, Placing::Framed);
}

void WindowFit::shown() {
    // A window without a caption (the splash) is no namesake of the board's.
    if (m_window.windowTitle().isEmpty() && m_window.windowHandle())
        clearNativeTitle(*m_window.windowHandle());
    watchScreens();
    m_shownOnce = true;
}

void WindowFit::watchScreens() {
    QWindow* window = m_window.windowHandle();
    if (!window || m_watching) return;
    m_watching = true;
    // Queued: Qt tells of a new screen in the middle of the move that takes the
    // window there, and the move would undo a placement made inside it.
    connect(
        window, &QWindow::screenChanged, this,
        [this] {
            // The screen it is on by now: the one it was sent to may be gone.
            QWindow* now = m_window.windowHandle();
            watchScreen(now ? now->screen() : nullptr);
            place(m_frame, Placing::ScreenChanged);
        },
        Qt::QueuedConnection);
    watchScreen(window->screen());
}

void WindowFit::watchScreen(QScreen* screen) {
    for (const QMetaObject::Connection& c : m_screenWatch) disconnect(c);
    m_screenWatch.clear();
    if (!screen) return;
    // A screen that changes under the window refits it whole, as at start.
    const auto refit = [this] { place(m_frame, Placing::ScreenChanged); };
    m_screenWatch.push_back(
        connect(screen, &QScreen::geometryChanged, this, refit, Qt::QueuedConnection));
    m_screenWatch.push_back(
        connect(screen, &QScreen::availableGeometryChanged, this, refit, Qt::QueuedConnection));
}

void WindowFit::painted() {
    if (!m_shownOnce || m_paintedOnce) return;
    // The first paint comes once the window manager has framed the window.
    m_paintedOnce = true;
    QTimer::singleShot(0, this, [this] { checkFrame(); });
}

void WindowFit::moved() {
    // A window manager that puts its frame round the window after its first
    // paint moves it: the frame may not fit where the window was put without
    // it. No timer waits for that, so nothing wakes the program at rest.
    if (m_paintedOnce) checkFrame();
}

void WindowFit::resized() {
    // Another program may resize the window past its maximum, which only a
    // window manager enforces: take it back at once, before a paint makes the
    // window's buffer that large.
    const QSize bounded = m_window.size().boundedTo(m_window.maximumSize());
    if (bounded != m_window.size()) {
        m_window.resize(bounded);
        return;
    }
    // A tile, the player or a new screen gives the window another size.
    fitToWindow();
}

}  // namespace host::qt
