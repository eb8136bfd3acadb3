// bench-content-window: the yardstick the game is measured against. A bare Qt
// program that shows what the game shows and does nothing else. Its first
// window is the splash's size and place, with the logo, the splash's texts in
// their faces and its frame. A click on the frame, or the sixth tick of a
// one-second timer, opens the board-sized window with the background picture,
// the board's texts in their faces, a paddle that follows the pointer and a
// circle that moves by 10 pixels every 15 ms with only its old and new areas
// repainted. The circle starts on a click or a key, as the game's ball starts
// on a serve; --move starts it at once. The faces are resolved by the game's
// own font lookup, and the pictures come from the game's resources.
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ball.h"
#include "platforms/qt/fonts.h"

namespace {

constexpr int kHandOverTicks = 6;
constexpr int kEdge = 3;  // the splash's own raised edge, without a window manager
const QColor kRed(0xff, 0, 0);

struct Text {
    const char* caption;
    host::Font font;
    QRect box;
    Qt::Alignment alignment;
    QColor color = Qt::black;
};

// The splash's texts and faces, in the frame's pixels.
const Text kSplashTexts[] = {
    {"Licensed to the player",
     {"AtlandSketches BB", 24, false, true},
     {8, 16, 457, 33},
     Qt::AlignHCenter},
    {"Ruva Ze Vuderiz", {"Blade 2", 36, false, true}, {195, 63, 230, 39}, Qt::AlignHCenter},
    {"Tamborel", {"Blackadder ITC", 36, true, true}, {148, 96, 292, 63}, Qt::AlignHCenter},
    {"for the Linux desktop",
     {"Baskerville Old Face", 15.75f, true, false},
     {245, 156, 212, 24},
     Qt::AlignRight},
    {"Version: 6.0", {"Arial", 12, true, false}, {341, 180, 116, 16}, Qt::AlignRight},
    {"Copyright \u00a9 2026",
     {"Bauhaus 93", 9.75f, false, false},
     {272, 204, 193, 17},
     Qt::AlignLeft},
    {"The Tamborel authors",
     {"Bauhaus 93", 9.75f, false, false},
     {272, 218, 193, 17},
     Qt::AlignLeft},
    {"All rights reserved",
     {"Apocalypse Now", 24, true, false},
     {8, 232, 457, 29},
     Qt::AlignHCenter},
};

// The board's texts and faces; the paddle's is apart.
const Text kBoardTexts[] = {
    {"Score", {"Bambi Bold", 18, true, false}, {72, 680, 113, 25}, Qt::AlignHCenter, kRed},
    {"0", {"OCR A Extended", 24, false, false}, {264, 672, 57, 41}, Qt::AlignHCenter},
    {"Balls Remaining",
     {"Bambi Bold", 18, true, false},
     {440, 680, 257, 25},
     Qt::AlignHCenter,
     kRed},
};
const host::Font kPaddleFont{"MS Sans Serif", 9.75f, true, false};

QLabel* addText(const Text& t, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(t.caption), parent);
    label->setFont(host::qt::resolveFont(t.font));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, t.color);
    label->setPalette(pal);
    // A face taller or wider than its box gets the room it needs, as in the game.
    QRect box = t.box;
    const QSize text = label->fontMetrics().size(0, label->text());
    const int grow = std::max(0, text.width() - box.width());
    box.adjust(-grow / 2, 0, grow - grow / 2, 0);
    label->setAlignment(t.alignment |
                        (text.height() > box.height() ? Qt::AlignVCenter : Qt::AlignTop));
    label->setGeometry(box);
    return label;
}

class Picture : public QWidget {
public:
    Picture(const QString& file, QWidget* parent) : QWidget(parent), m_pixmap(file) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

class Paddle : public QWidget {
public:
    explicit Paddle(QWidget* parent) : QWidget(parent) {
        setFont(host::qt::resolveFont(kPaddleFont));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(408, 648, 121, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kRed);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("START"));
    }
};

class Board : public QWidget {
public:
    explicit Board(bool moving) {
        setWindowTitle(QStringLiteral("bench-content-window"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setGeometry(161, 36, 928, 720);
        m_picture = QPixmap::fromImage(QImage(QStringLiteral(":/assets/background.png")));
        for (const Text& t : kBoardTexts) addText(t, this);
        m_paddle = new Paddle(this);
        if (moving) m_ball.start();
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_ball.start(); }
    void keyPressEvent(QKeyEvent*) override { m_ball.start(); }
    // As the game's paddle: it follows the pointer while the ball is in play.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_ball.moving()) m_paddle->move(e->position().toPoint().x() - 47, 648);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.drawPixmap(0, 0, m_picture);
        m_ball.paint(p, event->rect());
    }

private:
    QPixmap m_picture;
    QWidget* m_paddle;
    BouncingBall m_ball{*this};
};

class Splash : public QWidget {
public:
    explicit Splash(bool moving) : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
        m_moving = moving;
        // The splash's client and the raised edge it draws round it.
        const QSize size(486 + 2 * kEdge, 278 + 2 * kEdge);
        setFixedSize(size);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move(screen.x() + (screen.width() - size.width()) / 2,
             screen.y() + (screen.height() - size.height()) / 2);
        auto* frame = new Frame(this);
        frame->setGeometry(kEdge + 8, kEdge, 472, 270);
        (new Picture(QStringLiteral(":/assets/logo.png"), frame))->setGeometry(8, 61, 129, 143);
        for (const Text& t : kSplashTexts) addText(t, frame);
        connect(&m_ticks, &QTimer::timeout, this, [this] {
            if (++m_count == kHandOverTicks) {
                m_ticks.stop();
                handOver();
            }
        });
        m_ticks.start(1000);
    }

    void handOver() {
        if (m_board) return;
        m_board = std::make_unique<Board>(m_moving);
        m_board->show();
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QPalette& pal = palette();
        const QColor light[] = {pal.color(QPalette::Midlight), pal.color(QPalette::Light),
                                pal.color(QPalette::Button)};
        const QColor dark[] = {pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                               pal.color(QPalette::Mid)};
        for (int ring = 0; ring < kEdge; ++ring) {
            const QRect r = rect().adjusted(ring, ring, -ring, -ring);
            p.setPen(light[ring]);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(dark[ring]);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }

private:
    class Frame : public QFrame {
    public:
        explicit Frame(Splash* splash) : QFrame(splash), m_splash(splash) {
            setFrameStyle(QFrame::Box | QFrame::Sunken);
        }

    protected:
        void mouseReleaseEvent(QMouseEvent*) override { m_splash->handOver(); }

    private:
        Splash* m_splash;
    };

    QTimer m_ticks;
    int m_count = 0;
    bool m_moving = false;
    std::unique_ptr<Board> m_board;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bool moving = false;
    for (int k = 1; k < argc; ++k) moving = moving || std::strcmp(argv[k], "--move") == 0;
    Splash splash(moving);
    splash.show();
    return QApplication::exec();
}
