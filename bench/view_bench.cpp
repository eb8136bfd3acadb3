// bench-view: the board's view on the offscreen platform, driven by the rules
// on the manual clock. Prints one line of key=value figures:
//   step_us, step_px      a frame after one period of play: painting the
//                         region that the period's property writes dirtied
//                         (median over the frames; px is the area of the
//                         update regions, summed over the widgets painted)
//   full_us, full_px      a full repaint of the board (median)
//   tick_allocs           heap allocations per period of play with the view
//                         attached (the rules plus the view's update calls)
//   paint_allocs          heap allocations per frame painted
//   wake_allocs           heap allocations per re-arm of the real clock
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "board/form1.h"
#include "counting_new.h"
#include "fixtures.h"
#include "host/host.h"
#include "platforms/qt/formwidget.h"
#include "platforms/qt/realclock.h"
#include "platforms/scripted/scripted.h"

namespace {

// The scripted host, except that a form shown gets its real view.
class ViewPlatform : public host::ScriptedPlatform {
public:
    host::Host* host = nullptr;
    host::qt::PaintBatch paints;  // no period is held: each write asks for its paint
    std::unique_ptr<host::qt::FormWidget> widget;

    void attach(host::Form& form) override {
        ScriptedPlatform::attach(form);
        widget = std::make_unique<host::qt::FormWidget>(form, *host, paints);
    }
};

struct ViewGame {
    ViewPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    Form1& board = host.form<Form1>();

    ViewGame() {
        platform.host = &host;
        platform.keepLog = false;
        host.dispatch([this] { board.Show(); });
    }
    ~ViewGame() { platform.widget.reset(); }  // the view goes before its form

    void serve() {
        if (board.t == 0) platform.answers.push_back("m");
        host.dispatch(board.Command1.onClick);
    }
};

// Adds up the area of every paint event's region.
class PaintCounter : public QObject {
public:
    long long pixels = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long long>(r.width()) * r.height();
        }
        return false;
    }
};

// Paints what is dirty now, as the event loop would on its next turn.
void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

template <class T>
T median(std::vector<T> v) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tests::useScreen();  // the board at its own size, as on a 1600 x 1200 screen
    QApplication app(argc, argv);
    PaintCounter counter;
    app.installEventFilter(&counter);

    ViewGame game;
    QWidget& view = *game.platform.widget;
    QApplication::processEvents();
    flush();
    game.serve();
    flush();

    constexpr int kFrames = 4000;
    std::vector<double> stepUs;
    std::vector<long long> stepPx;
    long long tickAllocs = 0, paintAllocs = 0, painted = 0;
    QElapsedTimer timer;
    Form1& b = game.board;
    for (int k = 0; k < kFrames; ++k) {
        // The player's part, painted apart: the paddle under the ball.
        if (b.Shape2.Top > 8500.0f) {
            game.host.dispatch(
                [&] { b.Form_MouseMove(host::Int16(0), host::Int16(0), b.Shape2.Left, 7000.0f); });
            flush();
        }
        long long before = g_allocations;
        game.clock.advance(1);
        tickAllocs += g_allocations - before;
        if (!b.Timer6.Enabled) {
            flush();
            game.serve();
            flush();
            continue;
        }
        counter.pixels = 0;
        before = g_allocations;
        timer.start();
        flush();
        const double us = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
        paintAllocs += g_allocations - before;
        if (counter.pixels == 0) continue;
        ++painted;
        stepUs.push_back(us);
        stepPx.push_back(counter.pixels);
    }

    constexpr int kFull = 300;
    std::vector<double> fullUs;
    std::vector<long long> fullPx;
    for (int k = 0; k < kFull; ++k) {
        counter.pixels = 0;
        timer.start();
        view.repaint();
        fullUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        fullPx.push_back(counter.pixels);
    }

    host::qt::RealClock realClock;
    constexpr int kWakes = 1000;
    const long long before = g_allocations;
    for (int k = 0; k < kWakes; ++k) realClock.wakeAt(15LL * (k + 1000));
    const long long wakeAllocs = g_allocations - before;
    realClock.wakeAt(-1);

    std::printf(
        "frames=%lld step_us=%.1f step_px=%lld full_us=%.1f full_px=%lld tick_allocs=%.2f "
        "paint_allocs=%.2f wake_allocs=%.2f\n",
        painted, median(stepUs), median(stepPx), median(fullUs), median(fullPx),
        static_cast<double>(tickAllocs) / kFrames,
        painted ? static_cast<double>(paintAllocs) / static_cast<double>(painted) : 0.0,
        static_cast<double>(wakeAllocs) / kWakes);
    return 0;
}
