// bench-bare-widget: the yardstick the game is measured against. A plain Qt
// widget the size of the board that moves one circle by 10 pixels every 15 ms
// and repaints only the circle's old and new areas. It opens at rest (no timer
// running) and starts moving on a click or a key, as the game's ball starts on
// a serve; --move starts it at once. --label adds one line of text in the
// default font: what any window with text pays for Qt's font system, which
// the plain widget never loads.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

constexpr int kPeriodMs = 15;
constexpr int kStep = 10;      // pixels per period, the ball's medium speed
constexpr int kDiameter = 25;  // the ball's 375 twips

class BareWidget : public QWidget {
public:
    explicit BareWidget(bool moving) {
        setWindowTitle(QStringLiteral("bench-bare-widget"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Where and how big the board opens.
        setGeometry(161, 36, 928, 720);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        if (moving) m_timer.start(kPeriodMs);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { start(); }
    void keyPressEvent(QKeyEvent*) override { start(); }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        for (const QRect& r : event->region()) p.fillRect(r, QColor(0xc8, 0xe4, 0xf8));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(ball()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QRect ball() const { return {m_x, m_y, kDiameter, kDiameter}; }

    void start() {
        if (!m_timer.isActive()) m_timer.start(kPeriodMs);
    }

    void step() {
        update(ball().adjusted(-1, -1, 1, 1));
        m_x += m_dx;
        m_y += m_dy;
        if (m_x < 0 || m_x + kDiameter > width()) m_dx = -m_dx;
        if (m_y < 0 || m_y + kDiameter > height()) m_dy = -m_dy;
        update(ball().adjusted(-1, -1, 1, 1));
    }

    QTimer m_timer;
    int m_x = 456, m_y = 624;
    int m_dx = kStep, m_dy = -kStep;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool moving = false, label = false;
    for (int k = 1; k < argc; ++k) {
        moving = moving || std::strcmp(argv[k], "--move") == 0;
        label = label || std::strcmp(argv[k], "--label") == 0;
    }
    BareWidget w(moving);
    if (label) {
        auto* text = new QLabel(QStringLiteral("Balls Remaining"), &w);
        text->move(440, 680);
    }
    w.show();
    return QApplication::exec();
}
