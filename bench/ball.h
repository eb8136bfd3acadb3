#pragma once

// The yardsticks' ball: a circle the size of the game's that moves by the
// ball's medium speed every 15 ms once started, bouncing off its window's
// edges, and repaints only its old and new areas. The window calls start() on
// a click or a key, as the game's ball starts on a serve, and paint() from its
// paint event.
#include <QPainter>
#include <QTimer>
#include <QWidget>

class BouncingBall {
public:
    explicit BouncingBall(QWidget& window) : m_window(window) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &window, [this] { step(); });
    }

    void start() {
        if (!m_timer.isActive()) m_timer.start(kPeriodMs);
    }
    bool moving() const { return m_timer.isActive(); }

    void paint(QPainter& p, const QRect& dirty) const {
        if (!dirty.intersects(area())) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    static constexpr int kPeriodMs = 15;
    static constexpr int kStep = 10;      // pixels per period, the ball's medium speed
    static constexpr int kDiameter = 25;  // the ball's 375 twips

    QRect rect() const { return {m_x, m_y, kDiameter, kDiameter}; }
    // With a margin for antialiasing.
    QRect area() const { return rect().adjusted(-1, -1, 1, 1); }

    void step() {
        m_window.update(area());
        m_x += m_dx;
        m_y += m_dy;
        if (m_x < 0 || m_x + kDiameter > m_window.width()) m_dx = -m_dx;
        if (m_y < 0 || m_y + kDiameter > m_window.height()) m_dy = -m_dy;
        m_window.update(area());
    }

    QWidget& m_window;
    QTimer m_timer;
    int m_x = 456, m_y = 624;  // the serve spot
    int m_dx = kStep, m_dy = -kStep;
};
