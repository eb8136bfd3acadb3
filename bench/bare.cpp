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
#include <QWidget>

#include <cstring>

#include "ball.h"

namespace {

class BareWidget : public QWidget {
public:
    explicit BareWidget(bool moving) {
        setWindowTitle(QStringLiteral("bench-bare-widget"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Where and how big the board opens.
        setGeometry(161, 36, 928, 720);
        if (moving) m_ball.start();
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_ball.start(); }
    void keyPressEvent(QKeyEvent*) override { m_ball.start(); }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        for (const QRect& r : event->region()) p.fillRect(r, QColor(0xc8, 0xe4, 0xf8));
        m_ball.paint(p, event->rect());
    }

private:
    BouncingBall m_ball{*this};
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
