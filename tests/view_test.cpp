// The Qt half on the offscreen platform: pixels, partial repaints, mouse
// routing, the popup menu, the real dialogs, the splash window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>

#include <functional>

#include "board/form1.h"
#include "host/qt/formwidget.h"
#include "host/qt/qtplatform.h"
#include "splash/frmsplash.h"
#include "tests/offscreen.h"

namespace {

using tests::Screen;
using tests::useScreen;

// Base fixture: Board and Splash derive from it to get a platform and its host, and view and child
// turn the host's forms and controls into the Qt widgets the tests click and sample. Member order
// matters, since members initialise as declared: useScreen runs through configured before platform
// is built, and argc, name and argv must exist before platform receives them.
struct Qt6Host {
    explicit Qt6Host(Screen screen = {}) : configured((useScreen(screen), true)) {}
    bool configured;
    int argc = 1;
    // Nine characters and the terminating zero fill the array exactly.
    char name[10] = "view_test";
    char* argv[2] = {name, nullptr};
    host::QtPlatform platform{argc, argv};
    host::Host& host = platform.host();

    // The form must already have a widget, because the pointer is dereferenced without a check;
    // child asks the same of the control.
    host::qt::FormWidget& view(const host::Form& form) { return *platform.widgetFor(form); }
    QWidget& child(const host::Form& form, const host::Control& c) {
        return *view(form).widgetFor(c);
    }
};

struct Board : Qt6Host {
    // Initialised after the Qt6Host base, so host is ready; the constructor body then shows the
    // form inside a dispatch.
    Form1& board = host.form<Form1>();
    explicit Board(Screen screen = {}) : Qt6Host(screen) {
        host.dispatch([this] { board.Show(); });
    }
    QWidget& widget() { return view(board); }
    // Pending events run first, so queued changes are handled before the widget is rendered; the
    // result is a QImage because the tests read single pixels.
    QImage grab() {
        QApplication::processEvents();
        return widget().grab().toImage();
    }
};

// Collects the regions a widget repaints, from now until it goes out of scope.
struct PaintSpy : QObject {
    QWidget& widget;
    QRegion painted;
    // The widget must outlive the spy, whose destructor touches it again. Declaring the spy after
    // the Board ensures that.
    explicit PaintSpy(QWidget& w) : widget(w) { widget.installEventFilter(this); }
    ~PaintSpy() override { widget.removeEventFilter(this); }
    // Returns false so that the paint still reaches the widget; the spy only adds the event's
    // region to its union.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Compares each channel separately, with the tolerance inclusive, and ignores alpha. With the
// default 8, (250, 5, 8) counts as kRed, but (246, 0, 0) does not, being 9 off in red.
bool near(QColor c, QColor want, int tolerance = 8) {
    return std::abs(c.red() - want.red()) <= tolerance &&
           std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}
const QColor kRed(255, 0, 0), kGreen(0, 128, 0), kWhite(255, 255, 255);

// Runs `inspect` on the first modal dialog or popup that opens; the returned
// poll may be deleted to stop waiting.
QTimer* whenModalOpens(std::function<void(QWidget*)> inspect) {
    // Polling is needed because a modal dialog or menu holds its caller in a nested event loop;
    // the timer still fires there. The timer has no parent, so it runs until something opens or
    // the caller deletes it.
    auto* poll = new QTimer;
    // Captures by copy, since the slot runs after this function has returned. Locals that inspect
    // itself holds by reference must still be alive then.
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        if (!w) return;
        // Stopped before inspect runs, so that a nested event loop inside inspect cannot trigger
        // it twice. deleteLater is used because this code runs within the timer's own signal.
        poll->stop();
        poll->deleteLater();
        inspect(w);
    });
    poll->start(5);
    return poll;
}

// Delivers the event synchronously, so a release that opens a menu returns only once the menu has
// closed. The position is in the widget's own coordinates.
void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // Qt's buttons() gives the state after the event: a press includes its button, a release no
    // longer does, and a move here holds none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(BoardView, ControlsArePaintedWhereTheyStand) {
    Board b;
    EXPECT_EQ(b.widget().size(), QSize(928, 720));
    EXPECT_EQ(b.widget().geometry().topLeft(), QPoint(161, 36));
    EXPECT_EQ(b.widget().windowTitle(), "Tamborel");
    const QImage img = b.grab();
    for (int k = 0; k < 27; ++k) {
        // Nine bricks a row, 104 pixels apart, with rows counted upwards: brick 0 is at (0, 96),
        // brick 9 at (0, 48) and brick 26 at (832, 0).
        const int x = 104 * (k % 9), y = 96 - 48 * (k / 9);
        EXPECT_TRUE(near(img.pixelColor(x + 50, y + 24), kGreen)) << "brick " << k;
        EXPECT_TRUE(near(img.pixelColor(x + 50, y), kWhite)) << "brick border " << k;
    }
    // The ball fills 25 by 25 pixels from (456, 624), so this is its centre.
    EXPECT_TRUE(near(img.pixelColor(468, 636), kRed)) << "ball";
    EXPECT_TRUE(near(img.pixelColor(412, 656), kRed)) << "paddle";
    for (int x : {748, 812, 876}) EXPECT_TRUE(near(img.pixelColor(x, 692), kRed)) << "marker";
    EXPECT_TRUE(near(img.pixelColor(100, 664), kRed)) << "Line1";
    EXPECT_TRUE(near(img.pixelColor(408, 710), kRed)) << "Line2";
    const QColor sky = img.pixelColor(50, 400);
    EXPECT_GT(sky.blue(), 200);
    EXPECT_GT(sky.blue(), sky.red()) << "light blue behind";
    EXPECT_EQ(static_cast<QLabel&>(b.child(b.board, b.board.Label2)).text(), "0");
    // Also passes when no widget has focus, as Qt reports when none of the application's windows
    // is active.
    EXPECT_TRUE(b.child(b.board, b.board.Command1).hasFocus() ||
                QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget() == &b.child(b.board, b.board.Command1));
}

TEST(BoardView, AMoveRepaintsOnlyTheBallsOldAndNewAreas) {
    Board b;
    b.grab();
    // Installed after the first grab, so the initial full paint is not recorded.
    PaintSpy spy(b.widget());
    b.host.dispatch([&] {
        b.board.Shape2.Left = 3000;
        b.board.Shape2.Top = 4500;
    });
    const QImage img = b.grab();  // grab paints everything; look at the real repaint first
    // Positions are in units of 15 to a pixel: Left 3000 and Top 4500 give (200, 300). The first
    // rectangle is where the ball stood before.
    QRegion expected = QRegion(QRect(456, 624, 25, 25)) + QRegion(QRect(200, 300, 25, 25));
    EXPECT_TRUE((expected - spy.painted).isEmpty()) << "old and new areas repainted";
    EXPECT_TRUE(near(img.pixelColor(212, 312), kRed));
    EXPECT_FALSE(near(img.pixelColor(468, 630), kRed)) << "the old ball is gone";
}

TEST(BoardView, PartialRepaintIsSmall) {
    Board b;
    b.grab();
    PaintSpy spy(b.widget());
    // 150 units are 10 pixels, so the old and new squares overlap and together cover 35 by 25, or
    // 875 pixels.
    b.host.dispatch([&] { b.board.Shape2.Left = b.board.Shape2.Left + 150.0f; });
    // Only events are processed here; a grab would paint the whole board and the spy would count
    // it.
    QApplication::processEvents();
    qint64 area = 0;
    // The rectangles of a QRegion do not overlap, so adding up their areas counts no pixel twice.
    for (const QRect& r : spy.painted) area += qint64(r.width()) * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 4 * 30 * 30) << "a ball step repaints two small squares, not the board";
}

TEST(BoardView, AnEnlargedWindowShowsTheBackgroundColourPastThePicture) {
    Board b;
    b.widget().resize(1200, 900);
    const QImage img = b.grab();
    EXPECT_TRUE(near(img.pixelColor(1100, 850), QColor(0, 0, 0)));
    // Samples at 1020 and 1030 lie on either side of the picture's right edge at 1024.
    EXPECT_TRUE(near(img.pixelColor(1020, 200), QColor(0, 0, 0)) == false) << "picture to 1024";
    EXPECT_TRUE(near(img.pixelColor(1030, 200), QColor(0, 0, 0)));
}

TEST(BoardView, MovesOverLabelsAndThePaddleDoNotSteer) {
    Board b;
    b.board.Timer5.Enabled = true;  // a ball in play
    b.board.Timer5.Enabled = false;
    b.host.dispatch([&] { b.board.Timer5.Enabled = true; });
    for (const host::Control* c : {static_cast<const host::Control*>(&b.board.Label2),
                                   static_cast<const host::Control*>(&b.board.Label1),
                                   static_cast<const host::Control*>(&b.board.Command1)}) {
        // The point is relative to the control, and the paddle's Left must stay at its starting
        // 6120, which is pixel 408.
        sendMouse(b.child(b.board, *c), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
        EXPECT_EQ(b.board.Command1.Left, 6120) << c->name();
    }
    sendMouse(b.widget(), QEvent::MouseMove, QPoint(200, 300), Qt::NoButton);
    // Pixel 200 is 3000 units; less 700 that leaves 2300, and 2300 / 15 = 153.3 puts the widget at
    // pixel 153.
    EXPECT_EQ(b.board.Command1.Left, 200 * 15 - 700);
    EXPECT_EQ(b.child(b.board, b.board.Command1).x(), 153);
    b.host.dispatch([&] { b.board.ResetForServe(); });
}

TEST(BoardView, RightButtonOpensTheMenuAndItsAccessKeysWork) {
    Board b;
    QStringList entries;
    // Must be armed before the release is sent, because sendMouse does not return while the menu
    // is open.
    whenModalOpens([&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        // A failed ASSERT leaves only this lambda, not the test, so the checks after the click
        // still run.
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) entries << a->text();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, "r");
        QApplication::sendEvent(menu, &key);
    });
    // Hides a brick so that Reset has a visible effect to check.
    b.board.Shape1(2).Visible = false;
    sendMouse(b.widget(), QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton);
    sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton);
    EXPECT_EQ(entries, QStringList({"&Reset", "E&xit"}));
    EXPECT_TRUE(b.board.Shape1(2).Visible) << "Reset ran";

    // Left and middle releases open nothing.
    bool opened = false;
    QTimer* watch = whenModalOpens([&](QWidget* w) {
        opened = true;
        w->close();
    });
    sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton);
    sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::MiddleButton);
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // Left running, this poll would also catch the menu opened below and close it.
    delete watch;

    whenModalOpens([](QWidget* w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(w, &key);
    });
    sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton);
    EXPECT_TRUE(b.host.ended()) << "Exit";
    EXPECT_EQ(b.host.exitStatus(), 0);
    EXPECT_FALSE(b.widget().isVisible());
}

TEST(Dialogs, TheyBreakLinesOnCharacterThirteen) {
    Board b;
    QString prompt, title, preset;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(box, nullptr);
        prompt = box->labelText();
        title = box->windowTitle();
        preset = box->textValue();
        // Replaces the preset E, so the sp of 150 checked below comes from the typed m; accepting
        // E gives 100.
        box->setTextValue("m");
        box->accept();
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(prompt, "Enter\n'e' Or 'E' for EASY\n'm' Or 'M' for MEDIUM\n'h' Or 'H' for HARD");
    EXPECT_EQ(title, "Tamborel");
    EXPECT_EQ(preset, "E");
    EXPECT_EQ(b.board.sp, 150);

    // With t at 3 the same click leads to the Game Over box instead of the prompt, and leaves t at
    // 0.
    b.board.t = 3;
    QString text;
    // Starts at a value the check below rejects, so the test cannot pass unless the callback ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(text, "CONGRATS!!!\nYour Score is:  0");
    EXPECT_EQ(title, "Game Over");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(b.board.t, 0);
}

TEST(Dialogs, CancelIsRefusedAndEndsTheProgram) {
    Board b;
    QString text, title;
    whenModalOpens([&](QWidget* w) {
        qobject_cast<QDialog*>(w)->reject();
        // Armed after the prompt is rejected, to wait for the error box that follows. text and
        // title belong to the test body, so the inner callback may write them after the outer one
        // has returned.
        whenModalOpens([&](QWidget* box) {
            text = qobject_cast<QMessageBox*>(box)->text();
            title = box->windowTitle();
            qobject_cast<QDialog*>(box)->accept();
        });
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(text, "Invalid Option");
    EXPECT_EQ(title, "Error");
    EXPECT_TRUE(b.host.ended());
    EXPECT_EQ(b.host.exitStatus(), 0);
    EXPECT_EQ(b.board.t, 0);
}

TEST(Dialogs, ARunTimeErrorShowsTheHostsMessageAndEndsWithStatusOne) {
    Board b;
    // Only 7 below 32767, the largest signed 16-bit value, so the score gained in the tick below
    // must overflow.
    b.board.s = 32760;
    // At 15 units a pixel the ball's corner is near (33, 133), in the cell of brick 0, which
    // starts at (0, 96).
    b.board.Shape2.Top = 2000;
    b.board.Shape2.Left = 500;
    QString text, title;
    whenModalOpens([&](QWidget* w) {
        text = qobject_cast<QMessageBox*>(w)->text();
        title = w->windowTitle();
        qobject_cast<QDialog*>(w)->accept();
    });
    // Called through dispatch so that the host meets the error, shows its message and ends with
    // status 1; Exit and a cancelled prompt end with 0.
    b.host.dispatch([&] { b.board.Timer6_Timer(); });
    EXPECT_EQ(text, "Run-time error: Overflow");
    EXPECT_EQ(title, "Tamborel");
    EXPECT_EQ(b.host.exitStatus(), 1);
}

TEST(BoardView, SpaceOnTheFocusedPaddlePressesIt) {
    Board b;
    QWidget& paddle = b.child(b.board, b.board.Command1);
    paddle.setFocus();
    bool prompted = false;
    whenModalOpens([&](QWidget* w) {
        prompted = qobject_cast<QInputDialog*>(w) != nullptr;
        qobject_cast<QInputDialog*>(w)->accept();
    });
    // A Qt button goes down on the key press and clicks on the release, so both events are sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&paddle, &press);
    QApplication::sendEvent(&paddle, &release);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(b.board.t, 1);
    EXPECT_EQ(b.board.sp, 100) << "OK on the default";
}

struct Splash : Qt6Host {
    explicit Splash(Screen screen = {}) : Qt6Host(screen) {}
    // The comma makes start run before findForm looks the form up; the reference is to the host's
    // form, not a copy.
    frmSplash& splash = (host.start<frmSplash>(), *host.findForm<frmSplash>());
};

TEST(SplashView, AFramelessCentredCardWithTheLogoInItsBox) {
    Splash s;
    QWidget& w = s.view(s.splash);
    EXPECT_EQ(w.size(), QSize(486, 278));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), "");
    const QRect screen = QApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.geometry().center(), screen.center());
    EXPECT_EQ(s.child(s.splash, s.splash.Frame1).geometry(), QRect(8, 0, 472, 270));
    // Relative to Frame1, its parent, which itself starts at x = 8. In the window the logo
    // therefore begins at (16, 61), the base of the pixel sampled below.
    EXPECT_EQ(s.child(s.splash, s.splash.imgLogo).geometry(), QRect(8, 61, 129, 143));
    EXPECT_EQ(s.child(s.splash, s.splash.imgLogo).parentWidget(),
              &s.child(s.splash, s.splash.Frame1));
    const QImage img = w.grab().toImage();
    EXPECT_TRUE(near(img.pixelColor(16 + 10, 61 + 100), QColor(255, 255, 255), 40))
        << "the logo's white ground: " << img.pixelColor(16 + 10, 61 + 100).name().toStdString();
}

TEST(SplashView, OnlyTheFramesOwnSurfaceHandsOver) {
    Splash s;
    // Qt passes a mouse event that a child ignores on to its parent, so a click on these two could
    // reach Frame1 and open the board.
    for (const host::Control* c : {static_cast<const host::Control*>(&s.splash.lblProductName),
                                   static_cast<const host::Control*>(&s.splash.imgLogo)}) {
        QWidget& w = s.child(s.splash, *c);
        sendMouse(w, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton);
        EXPECT_EQ(s.host.findForm<Form1>(), nullptr) << c->name();
    }
    QWidget& frame = s.child(s.splash, s.splash.Frame1);
    // Close to the bottom right corner of the 472 by 270 frame, away from the label and logo tried
    // above.
    sendMouse(frame, QEvent::MouseButtonPress, QPoint(462, 266), Qt::LeftButton);
    sendMouse(frame, QEvent::MouseButtonRelease, QPoint(462, 266), Qt::LeftButton);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_NE(s.host.findForm<Form1>(), nullptr);
    QWidget& board = s.view(*s.host.findForm<Form1>());
    EXPECT_TRUE(board.isVisible());
    EXPECT_FALSE(s.view(s.splash).isVisible());

    // Closing the board ends the program, though the splash still exists.
    board.close();
    EXPECT_TRUE(s.host.ended());
    EXPECT_EQ(s.host.exitStatus(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt reads this variable when the application object is created, so it is set before any test
    // builds its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RUN_ALL_TESTS();
}
