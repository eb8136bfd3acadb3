// The Qt half on the offscreen platform: pixels, partial repaints, mouse
// routing, the popup menu, the real dialogs, the splash window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "board/form1.h"
#include "fixtures.h"
#include "platforms/qt/fonts.h"
#include "platforms/qt/formwidget.h"
#include "platforms/qt/placement.h"
#include "platforms/qt/qtprogram.h"
#include "splash/frmsplash.h"

// Readable failures for Qt's geometry types.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << "x" << s.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << p.x() << "," << p.y();
}

namespace {

using tests::Screen;
using tests::useScreen;
using Board = tests::BoardView;
using Splash = tests::SplashView;
using tests::PaintSpy;
using tests::QtHost;
using tests::whenModalOpens;

bool near(QColor c, QColor want, int tolerance = 8) {
    return std::abs(c.red() - want.red()) <= tolerance &&
           std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}
const QColor kRed(255, 0, 0), kGreen(0, 128, 0), kWhite(255, 255, 255);

void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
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
        const int x = 104 * (k % 9), y = 96 - 48 * (k / 9);
        EXPECT_TRUE(near(img.pixelColor(x + 50, y + 24), kGreen)) << "brick " << k;
        EXPECT_TRUE(near(img.pixelColor(x + 50, y), kWhite)) << "brick border " << k;
    }
    EXPECT_TRUE(near(img.pixelColor(468, 636), kRed)) << "ball";
    EXPECT_TRUE(near(img.pixelColor(412, 656), kRed)) << "paddle";
    for (int x : {748, 812, 876}) EXPECT_TRUE(near(img.pixelColor(x, 692), kRed)) << "marker";
    EXPECT_TRUE(near(img.pixelColor(100, 664), kRed)) << "Line1";
    EXPECT_TRUE(near(img.pixelColor(408, 710), kRed)) << "Line2";
    const QColor sky = img.pixelColor(50, 400);
    EXPECT_GT(sky.blue(), 200);
    EXPECT_GT(sky.blue(), sky.red()) << "light blue behind";
    EXPECT_EQ(static_cast<QLabel&>(b.child(b.board, b.board.Label2)).text(), "0");
    // The paddle is the window's focus, whether or not the window is active yet.
    EXPECT_EQ(b.widget().focusWidget(), &b.child(b.board, b.board.Command1));
}

TEST(BoardView, AMoveRepaintsOnlyTheBallsOldAndNewAreas) {
    Board b;
    b.grab();
    PaintSpy spy(b.widget());
    b.host.dispatch([&] {
        b.board.Shape2.Left = 3000;
        b.board.Shape2.Top = 4500;
    });
    // The repaint the move asked for, read before grab, which paints everything.
    QApplication::processEvents();
    const QRegion painted = spy.painted;
    const QRect oldBall(456, 624, 25, 25), newBall(200, 300, 25, 25);
    const QRegion expected = QRegion(oldBall) + QRegion(newBall);
    EXPECT_TRUE((expected - painted).isEmpty()) << "old and new areas repainted";
    // A few pixels of margin around each, and the place between the two writes
    // (the new Left at the old Top); nothing else.
    const QRect between(newBall.left(), oldBall.top(), 25, 25);
    QRegion allowed;
    for (const QRect& r : {oldBall, newBall, between}) allowed += r.adjusted(-3, -3, 3, 3);
    EXPECT_TRUE((painted - allowed).isEmpty())
        << "repainted beyond the two areas: "
        << testing::PrintToString((painted - allowed).boundingRect());
    const QImage img = b.grab();
    EXPECT_TRUE(near(img.pixelColor(212, 312), kRed));
    EXPECT_FALSE(near(img.pixelColor(468, 630), kRed)) << "the old ball is gone";
}

TEST(BoardView, PartialRepaintIsSmall) {
    Board b;
    b.grab();
    PaintSpy spy(b.widget());
    b.host.dispatch([&] { b.board.Shape2.Left = b.board.Shape2.Left + 150.0f; });
    QApplication::processEvents();
    qint64 area = 0;
    for (const QRect& r : spy.painted) area += qint64(r.width()) * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 4 * 30 * 30) << "a ball step repaints two small squares, not the board";
}

TEST(BoardView, AnEnlargedWindowShowsTheBackgroundColourPastThePicture) {
    Board b;
    b.grab();
    QApplication::processEvents();  // framed and settled, as a player finds it
    b.widget().resize(1200, 900);
    const QImage img = b.grab();
    EXPECT_TRUE(near(img.pixelColor(1100, 850), QColor(0, 0, 0)));
    EXPECT_TRUE(near(img.pixelColor(1020, 200), QColor(0, 0, 0)) == false) << "picture to 1024";
    EXPECT_TRUE(near(img.pixelColor(1030, 200), QColor(0, 0, 0)));

    // No larger than the desktop, whoever asks.
    b.widget().resize(32767, 32767);
    EXPECT_EQ(b.widget().size(), QSize(1600, 1200));
    b.widget().resize(928, 720);
    b.widget().windowHandle()->resize(32767, 32767);  // as the window system reports another's
    QApplication::processEvents();
    EXPECT_EQ(b.widget().size(), QSize(1600, 1200));
    EXPECT_TRUE(near(b.grab().pixelColor(1590, 1190), QColor(0, 0, 0)));
}

// A window smaller than the board at its screen's scale (a tiling desktop's
// tile, the player's resize) shows the whole board at the largest scale that
// fits; a larger one shows it at that scale from the top left, and past the
// picture the background colour. The pointer lands on the same twips.
TEST(BoardView, TheBoardFitsTheSpaceItsWindowIsGiven) {
    Board b;
    b.grab();
    QApplication::processEvents();  // framed and settled
    b.host.dispatch([&] { b.board.Timer5.Enabled = true; });
    const struct {
        QSize window;
        double scale;
    } cases[] = {
        {{1088, 585}, 585.0 / 720},  // sway's tile of 1366 x 768 at 125 %
        {{464, 700}, 0.5},           // narrow: the width decides
        {{200, 150}, 0.25},          // never below the smallest scale
        {{928, 720}, 1},
        {{1200, 900}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        b.widget().resize(c.window);
        // Given less than the board, the window asks for the board's
        // proportions at the scale it draws at; a tile gives the same size
        // again, and the window keeps it.
        const QSize proportional(std::min(c.window.width(), int(std::ceil(928 * c.scale - 1e-6))),
                                 std::min(c.window.height(), int(std::ceil(720 * c.scale - 1e-6))));
        EXPECT_EQ(b.widget().size(), c.scale < 1 ? proportional : c.window);
        b.widget().resize(c.window);
        const QImage img = b.grab();
        ASSERT_EQ(b.widget().size(), c.window);
        const double k = b.view(b.board).scale();
        EXPECT_DOUBLE_EQ(k, c.scale);
        const host::qt::TwipsScale twips(k);
        for (const host::Control* ctl : {static_cast<const host::Control*>(&b.board.Command1),
                                         static_cast<const host::Control*>(&b.board.Label2),
                                         static_cast<const host::Control*>(&b.board.Label3)}) {
            // The paddle's widget takes the whole pixels round its face.
            EXPECT_EQ(b.child(b.board, *ctl).geometry(), ctl == &b.board.Command1
                                                             ? twips.toEnclosingRect(ctl->bounds())
                                                             : twips.toPixelRect(ctl->bounds()))
                << ctl->name();
        }
        if (k == view::kMinDrawScale) continue;  // cut off, but not drawn smaller still
        const auto at = [&](float x, float y) {
            return img.pixelColor(twips.toPixels(x, y).toPoint());
        };
        // The status strip whole: the last marker and Line1 at the client's right end.
        EXPECT_TRUE(near(at(12960 + 187, 10200 + 187), kRed)) << "third marker";
        EXPECT_TRUE(near(at(13900, 9960), kRed)) << "Line1";
        EXPECT_TRUE(near(at(12480 + 700, 1440 + 360), kGreen)) << "brick 8";
        // Past the picture (1024 x 768 at the scale, never at the last one's):
        // the background colour, below it and to its right.
        const QPoint past = (QPointF(1024, 768) * k).toPoint() + QPoint(2, 2);
        if (past.y() < c.window.height()) {
            EXPECT_TRUE(near(img.pixelColor(10, past.y()), QColor(0, 0, 0))) << "below";
        }
        if (past.x() < c.window.width()) {
            EXPECT_TRUE(near(img.pixelColor(past.x(), 10), QColor(0, 0, 0))) << "to the right";
        }
        // The pointer over where 5000 twips is drawn steers the paddle to 5000 - 700.
        const int x = static_cast<int>(std::lround(twips.toPixels(5000.0f)));
        sendMouse(b.widget(), QEvent::MouseMove, QPoint(x, 100), Qt::NoButton);
        EXPECT_NEAR(b.board.Command1.Left + 700, 5000, 15 / k / 2 + 0.01);
    }
    b.host.dispatch([&] { b.board.ResetForServe(); });
}

// At fractional device pixel ratios Qt rounds each repaint's area to device
// pixels: what many partial repaints leave on the screen must be what one full
// repaint paints, pixel for pixel (no streaks by Line1, no lost borders).
TEST(BoardView, PartialRepaintsLeaveNoSeamsAtFractionalScales) {
    for (const int dpi : {120, 144}) {  // 125 % and 150 %, as Xft.dpi sets them
        SCOPED_TRACE(dpi);
        Board b(Screen{1366, 768, 1, dpi}, true);
        const auto onScreen = [&] {
            QApplication::processEvents();
            QPaintDevice* store = b.widget().backingStore()->paintDevice();
            return store->devType() == QInternal::Image ? static_cast<QImage*>(store)->copy()
                                                        : QImage();
        };
        ASSERT_DOUBLE_EQ(onScreen().devicePixelRatio(), dpi / 96.0);
        for (int k = 0; k < 40; ++k) {
            b.host.dispatch([&] {
                b.board.Command1.Left = 500.0f + 237.0f * k;
                b.board.Shape2.Left = 300.0f + 150.0f * k;
                b.board.Shape2.Top = 9000.0f - 200.0f * k;
                b.board.Label2.Caption = std::to_string(10 * k);
            });
            onScreen();
        }
        b.host.dispatch([&] {
            b.board.ResetForServe();
            b.board.Label2.Caption = "0";
        });
        const QImage partial = onScreen();
        b.widget().repaint();
        const QImage full = onScreen();
        ASSERT_EQ(partial.size(), full.size());
        int seams = 0;
        QPoint first;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                if (full.pixel(x, y) == partial.pixel(x, y)) continue;
                if (seams++ == 0) first = QPoint(x, y);
            }
        }
        EXPECT_EQ(seams, 0) << "first at " << first.x() << ", " << first.y();
        // And the full paint is itself clean: the score box keeps all four borders.
        const QRect box = b.child(b.board, b.board.Label2).geometry();
        const double r = dpi / 96.0;
        const auto darkColumn = [&](double lx) {
            int n = 0;
            const int x = static_cast<int>(lx * r);
            for (int y = static_cast<int>((box.top() + 2) * r); y < (box.bottom() - 1) * r; ++y)
                n += full.pixelColor(x, y).lightness() < 110;
            return n;
        };
        const int side = static_cast<int>((box.height() - 3) * r) - 1;
        EXPECT_GE(darkColumn(box.left() + 0.5), side) << "left border";
        EXPECT_GE(darkColumn(box.right() + 0.5), side) << "right border";
    }
}

TEST(BoardView, MovesOverLabelsAndThePaddleDoNotSteer) {
    Board b;
    b.board.Timer5.Enabled = true;  // a ball in play
    b.board.Timer5.Enabled = false;
    b.host.dispatch([&] { b.board.Timer5.Enabled = true; });
    for (const host::Control* c : {static_cast<const host::Control*>(&b.board.Label2),
                                   static_cast<const host::Control*>(&b.board.Label1),
                                   static_cast<const host::Control*>(&b.board.Command1)}) {
        sendMouse(b.child(b.board, *c), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
        EXPECT_EQ(b.board.Command1.Left, 6120) << c->name();
    }
    sendMouse(b.widget(), QEvent::MouseMove, QPoint(200, 300), Qt::NoButton);
    EXPECT_EQ(b.board.Command1.Left, 200 * 15 - 700);
    EXPECT_EQ(b.child(b.board, b.board.Command1).x(), 153);
    b.host.dispatch([&] { b.board.ResetForServe(); });
}

TEST(BoardView, RightButtonOpensTheMenuAndItsAccessKeysWork) {
    Board b;
    QStringList entries;
    whenModalOpens([&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) entries << a->text();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, "r");
        QApplication::sendEvent(menu, &key);
    });
    b.board.Shape1(2).Visible = false;
    sendMouse(b.widget(), QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton);
    sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton);
    EXPECT_EQ(entries, QStringList({"&Reset", "E&xit"}));
    EXPECT_TRUE(b.board.Shape1(2).Visible) << "Reset ran";

    // Left and middle releases open nothing.
    {
        tests::DialogWatch watch([](QWidget* w) { w->close(); });
        sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton);
        sendMouse(b.widget(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::MiddleButton);
        QApplication::processEvents();
        EXPECT_TRUE(watch.seen.empty());
    }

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
        box->setTextValue("m");
        box->accept();
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(prompt, "Enter\n'e' Or 'E' for EASY\n'm' Or 'M' for MEDIUM\n'h' Or 'H' for HARD");
    EXPECT_EQ(title, "Tamborel");
    EXPECT_EQ(preset, "E");
    EXPECT_EQ(b.board.sp, 150);

    b.board.t = 3;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int width = 0;
    QPoint centre;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        width = box->width();
        centre = box->geometry().center();
        box->accept();
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(text, "CONGRATS!!!\nYour Score is:  0");
    // Over the board, and wide enough for a title bar to show its whole title.
    EXPECT_LE((centre - b.widget().geometry().center()).manhattanLength(), 2);
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    EXPECT_GE(width,
              QFontMetrics(bold).horizontalAdvance("Game Over") + 5 * QFontMetrics(bold).height());
    EXPECT_EQ(title, "Game Over");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(b.board.t, 0);
}

// The prompt and the message boxes as a desktop draws its own: a title and a
// close button only, a size that cannot change, room for the whole title
// (the prompt's also with a window manager's " <2>" after it, since it shares
// the board's), centred over the board.
TEST(Dialogs, AreFixedInSizeWithATitleAndACloseButtonOnly) {
    struct Seen {
        QString title;
        Qt::WindowFlags flags;
        QSize size, min, max;
        QPoint centre;
    };
    Board b;
    std::vector<Seen> seen;
    tests::DialogWatch watch([&](QWidget* w) {
        QTimer::singleShot(20, w, [&, w] {  // once shown and placed
            seen.push_back({w->windowTitle(), w->windowFlags(), w->size(), w->minimumSize(),
                            w->maximumSize(), w->frameGeometry().center()});
            if (auto* input = qobject_cast<QInputDialog*>(w)) input->setTextValue("x");
            qobject_cast<QDialog*>(w)->accept();
        });
    });
    b.board.t = 3;
    b.host.dispatch(b.board.Command1.onClick);  // Game Over
    b.host.dispatch(b.board.Command1.onClick);  // the prompt, refused: Invalid Option
    ASSERT_EQ(seen.size(), 3u);
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    const QFontMetrics title(bold);
    for (const Seen& d : seen) {
        SCOPED_TRACE(d.title.toStdString());
        EXPECT_EQ(d.flags & Qt::WindowType_Mask, Qt::Dialog);
        const Qt::WindowFlags wanted =
            Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        EXPECT_EQ(d.flags & wanted, wanted);
        EXPECT_FALSE(d.flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
        EXPECT_EQ(d.min, d.size);
        EXPECT_EQ(d.max, d.size);
        EXPECT_GE(d.size.width(), title.horizontalAdvance(d.title + " <2>") + 5 * title.height());
        EXPECT_LE((d.centre - b.widget().frameGeometry().center()).manhattanLength(), 2);
    }
    EXPECT_EQ(seen[1].title, "Tamborel");
}

TEST(Dialogs, CancelIsRefusedAndEndsTheProgram) {
    Board b;
    QString text, title;
    whenModalOpens([&](QWidget* w) {
        qobject_cast<QDialog*>(w)->reject();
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

// A dialog has a window of its own before it shows; the board's widgets must
// not get one with it, or each paddle move and score would be a window's move
// and paint of its own at the window system.
TEST(Dialogs, TheBoardsWidgetsGetNoWindowsOfTheirOwn) {
    Board b;
    QStringList native;
    whenModalOpens([&](QWidget* w) {
        for (const QWidget* child : b.widget().findChildren<QWidget*>())
            if (!child->isWindow() && child->internalWinId())
                native << child->metaObject()->className();
        qobject_cast<QInputDialog*>(w)->setTextValue("m");
        qobject_cast<QDialog*>(w)->accept();
    });
    b.host.dispatch(b.board.Command1.onClick);
    EXPECT_EQ(b.board.sp, 150) << "served";
    EXPECT_TRUE(native.isEmpty()) << native.join(", ").toStdString();
}

TEST(Dialogs, ARunTimeErrorShowsTheHostsMessageAndEndsWithStatusOne) {
    Board b;
    b.board.s = 32760;
    b.board.Shape2.Top = 2000;
    b.board.Shape2.Left = 500;
    QString text, title;
    whenModalOpens([&](QWidget* w) {
        text = qobject_cast<QMessageBox*>(w)->text();
        title = w->windowTitle();
        qobject_cast<QDialog*>(w)->accept();
    });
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
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&paddle, &press);
    QApplication::sendEvent(&paddle, &release);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(b.board.t, 1);
    EXPECT_EQ(b.board.sp, 100) << "OK on the default";
}

// The same choice, as the windows really open on each screen.
struct Opening {
    const char* name;
    Screen screen;
    double scale;
    QRect board, splash;
};

class Screens : public testing::TestWithParam<Opening> {};

TEST_P(Screens, BoardAndSplashOpenFittedAndSharp) {
    const Opening& o = GetParam();
    QtHost h(o.screen);
    h.host.start<frmSplash>();
    frmSplash& splash = *h.host.findForm<frmSplash>();
    EXPECT_EQ(h.view(splash).geometry(), o.splash);
    EXPECT_DOUBLE_EQ(h.view(splash).scale(), o.scale) << "the board's scale";
    h.host.dispatch([&] { splash.Frame1_Click(); });
    Form1& board = *h.host.findForm<Form1>();
    host::qt::FormWidget& view = h.view(board);
    EXPECT_EQ(view.geometry(), o.board);
    EXPECT_DOUBLE_EQ(view.scale(), o.scale);
    EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(view.geometry()));

    // Drawn at the screen's own pixels, every control where its twips put it.
    QApplication::processEvents();
    const QImage img = view.grab().toImage();
    EXPECT_EQ(img.size(), (QSizeF(o.board.size()) * o.screen.ratio).toSize());
    const auto at = [&](float x, float y) {
        return img.pixelColor(
            QPointF(x / 15 * o.scale * o.screen.ratio, y / 15 * o.scale * o.screen.ratio)
                .toPoint());
    };
    EXPECT_TRUE(near(at(6840 + 187, 9360 + 187), kRed)) << "ball";
    EXPECT_TRUE(near(at(12480 + 700, 1440 + 360), kGreen)) << "brick 8";
    EXPECT_TRUE(near(at(12960 + 187, 10200 + 187), kRed)) << "third marker";
    const QRect paddle = h.child(board, board.Command1).geometry();
    EXPECT_EQ(paddle, host::qt::TwipsScale(o.scale).toEnclosingRect(board.Command1.bounds()));
    // Sharp: the ball's rim goes from red to the sky within about a device pixel.
    const float rim = 6840 + 187;
    int blended = 0;
    for (float y = 9360 - 40; y < 9360 + 40; y += 15 / float(o.scale * o.screen.ratio)) {
        const QColor c = at(rim, y);
        blended += !near(c, kRed, 40) && c.red() > c.blue() + 40;
    }
    EXPECT_LE(blended, 2);
}

INSTANTIATE_TEST_SUITE_P(
    View, Screens,
    testing::Values(
        Opening{"Desk1600x1200", {1600, 1200, 1}, 1, {161, 36, 928, 720}, {554, 458, 492, 284}},
        Opening{"Laptop1024x768", {1024, 768, 1}, 1, {96, 36, 928, 720}, {266, 242, 492, 284}},
        Opening{"Wide1280x720", {1280, 720, 1}, 1, {161, 0, 928, 720}, {394, 218, 492, 284}},
        // Qt reports these screens rounded to logical pixels (1366 x 768 and
        // 1280 x 1024 in device ones): of the device sizes that round so, the
        // smallest is taken, so that no window reaches a pixel past the screen.
        Opening{"Laptop1366x768At125",
                {1093, 614, 1.25},
                766.0 / (720 * 1.25),  // the board's 766 whole device rows of 766.25
                {161, 0, 791, 613},
                {335, 185, 421, 243}},
        Opening{"Screen1280x1024At150",
                {853, 683, 1.5},
                852.0 / 928,
                {0, 20, 852, 662},
                {199, 210, 453, 262}},
        Opening{"HiDpi1600x1200At200",
                {800, 600, 2},
                600.0 / 720,
                {26, 0, 774, 600},
                {194, 181, 411, 238}}),
    [](const testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

// With Qt's own scaling (QT_SCALE_FACTOR, or Xft.dpi on X11) the screen's
// logical size is rounded, and each window's logical geometry is rounded back
// to device pixels: placed in device pixels, no window reaches past the screen.
TEST(Placement, NoWindowIsADevicePixelOffTheScreen) {
    const struct {
        const char* name;
        Screen screen;  // in device pixels
        const char* factor;
    } cases[] = {
        {"1280x1024 at QT_SCALE_FACTOR 1.5", {1280, 1024, 1, 96}, "1.5"},
        {"1366x768 at 120 dpi", {1366, 768, 1, 120}, nullptr},
        {"1280x1024 at 168 dpi", {1280, 1024, 1, 168}, nullptr},
        {"1024x768 at 144 dpi", {1024, 768, 1, 144}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.factor) qputenv("QT_SCALE_FACTOR", c.factor);
        {
            QtHost h(c.screen);
            const double r = QApplication::primaryScreen()->devicePixelRatio();
            ASSERT_GT(r, 1.2);
            h.host.start<frmSplash>();
            frmSplash& splash = *h.host.findForm<frmSplash>();
            const QRect screen(0, 0, c.screen.width, c.screen.height);
            const auto device = [r](const QRect& g) {
                return QRect(static_cast<int>(std::lround(g.x() * r)),
                             static_cast<int>(std::lround(g.y() * r)),
                             static_cast<int>(std::lround(g.width() * r)),
                             static_cast<int>(std::lround(g.height() * r)));
            };
            EXPECT_TRUE(screen.contains(device(h.view(splash).geometry())))
                << "splash " << device(h.view(splash).geometry()).bottom();
            h.host.dispatch([&] { splash.Frame1_Click(); });
            host::qt::FormWidget& board = h.view(*h.host.findForm<Form1>());
            board.grab();
            QApplication::processEvents();  // framed, once the first paint is done
            // The frame as Qt reports it, rounded: at its widest in device pixels.
            const QMargins f = board.windowHandle()->frameMargins();
            const auto widest = [r](int m) { return int(std::ceil((m + 0.5) * r)) - 1; };
            const QRect d = device(board.geometry())
                                .marginsAdded(QMargins(widest(f.left()), widest(f.top()),
                                                       widest(f.right()), widest(f.bottom())));
            ASSERT_GT(f.top(), 0);
            EXPECT_TRUE(screen.contains(d))
                << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
            // Whole, and no smaller than a few device pixels short of the screen.
            EXPECT_GE(
                std::max(d.width() + 6 * r - screen.width(), d.height() + 6 * r - screen.height()),
                -2 * r);
        }
        qunsetenv("QT_SCALE_FACTOR");
    }
}

// A board sent to another screen is placed and scaled for that one, as it
// would open there; sent back, it takes the layout's place and scale again.
TEST(Placement, ABoardSentToAnotherScreenFitsItWhole) {
    QtHost h(std::vector<Screen>{{1600, 1200}, {1024, 600, 1, 96, 1600, 0}});
    h.host.start<frmSplash>();
    h.host.dispatch([&] { h.host.findForm<frmSplash>()->Frame1_Click(); });
    host::qt::FormWidget& board = h.view(*h.host.findForm<Form1>());
    board.grab();
    QApplication::processEvents();  // framed
    ASSERT_EQ(board.geometry(), QRect(161, 36, 928, 720));
    const QList<QScreen*> screens = QApplication::screens();
    ASSERT_EQ(screens.size(), 2);

    board.move(1700, 100);
    QApplication::processEvents();
    ASSERT_EQ(board.windowHandle()->screen(), screens[1]);
    const QRect second = screens[1]->availableGeometry();
    EXPECT_TRUE(second.contains(board.frameGeometry())) << board.frameGeometry().y();
    EXPECT_LT(board.scale(), 600.0 / 720);
    EXPECT_GE(board.height(), 590) << "as large as fits";
    EXPECT_EQ(board.size(), host::qt::toQt(view::scaledSize({928, 720}, board.scale())));

    board.move(300, 300);
    QApplication::processEvents();
    ASSERT_EQ(board.windowHandle()->screen(), screens[0]);
    EXPECT_EQ(board.geometry(), QRect(161, 36, 928, 720));
    EXPECT_DOUBLE_EQ(board.scale(), 1);
}

// The frame a window manager puts round the board is known only once it is
// mapped (the offscreen platform's is 2 px): then the board moves or shrinks
// until all of it fits.
TEST(BoardView, OnceFramedItStillFitsTheScreen) {
    Board b(Screen{1280, 720});
    EXPECT_EQ(b.widget().geometry(), QRect(161, 0, 928, 720)) << "before the frame is known";
    b.grab();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(b.view(b.board).scale(), 716.0 / 720);
    EXPECT_EQ(b.widget().geometry(), QRect(161, 2, 923, 716));
    EXPECT_EQ(b.widget().frameGeometry(), QRect(159, 0, 927, 720));
    EXPECT_EQ(b.child(b.board, b.board.Command1).geometry(),
              host::qt::TwipsScale(716.0 / 720).toEnclosingRect(b.board.Command1.bounds()));
}

// Every caption, in the face that resolved, whole inside its box with a clear
// column by each side, at the desktop's scale and at a reduced one.
TEST(LabelsView, EveryCaptionFitsItsBox) {
    for (const Screen screen : {Screen{}, Screen{800, 540}}) {
        Board b(screen);
        SCOPED_TRACE(b.view(b.board).scale());
        for (const char* score : {"0", "10", "270"}) {
            b.host.dispatch([&] { b.board.Label2.Caption = score; });
            for (const host::Label* l : {&b.board.Label1, &b.board.Label2, &b.board.Label3}) {
                const auto& w = static_cast<const QLabel&>(b.child(b.board, *l));
                SCOPED_TRACE(w.text().toStdString());
                EXPECT_LE(host::qt::inkWidth(w.font(), w.text()), w.contentsRect().width() - 4);
                // A caption that fits keeps its face as it is.
                const QFont plain = host::qt::resolveFont(l->Font, b.view(b.board).scale());
                if (host::qt::inkWidth(plain, w.text()) <= w.contentsRect().width() - 4) {
                    EXPECT_EQ(w.font(), plain);
                }
            }
        }
        // What the player sees of "270": three digits, ink up to a clear column each side.
        QWidget& box = b.child(b.board, b.board.Label2);
        const QImage img = box.grab().toImage();
        int left = img.width(), right = -1;
        for (int y = 2; y < img.height() - 2; ++y) {
            for (int x = 1; x < img.width() - 1; ++x) {
                if (img.pixelColor(x, y).lightness() > 110) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        EXPECT_GE(left, 2) << "a clear column inside the left border";
        EXPECT_LE(right, img.width() - 3) << "a clear column inside the right border";
        EXPECT_GT(right - left, img.width() / 2) << "three digits, not a shrunk blot";
    }
    Splash s;
    for (const host::Control* c : s.splash.controls()) {
        if (c->kind() != host::Kind::Label) continue;
        const auto& w = static_cast<const QLabel&>(s.child(s.splash, *c));
        EXPECT_LE(host::qt::inkWidth(w.font(), w.text()), w.contentsRect().width()) << c->name();
        EXPECT_TRUE(s.child(s.splash, s.splash.Frame1).rect().contains(w.geometry())) << c->name();
    }
}

// The paddle's face is painted where its twips put it, to the device pixel,
// at fractional and whole pixel ratios alike: not at its widget's box, which
// is rounded to whole logical pixels (two device pixels apart at 200 %).
TEST(BoardView, ThePaddleLandsWithinADevicePixelOfItsTwips) {
    for (const double ratio : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        Board b(Screen{1000, 700, ratio});
        for (const float left : {3000.0f, 3007.0f, 3011.0f, 3019.0f, 4444.0f}) {
            b.host.dispatch([&] { b.board.Command1.Left = left; });
            const QImage img = b.grab();
            const double k = b.view(b.board).scale();  // once framed
            ASSERT_LT(k, 1);
            const int y = static_cast<int>((9720 + 120) / 15.0 * k * ratio);
            int first = -1;
            for (int x = 0; x < img.width() && first < 0; ++x)
                if (img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 140)
                    first = x;
            EXPECT_NEAR(first, left / 15.0 * k * ratio, 1.0) << left;
        }
    }
}

void moveMouse(QWidget& w, QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, {}, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// What the board's window holds, as the next flush would put it on the screen.
QImage onScreen(QWidget& window) {
    QApplication::processEvents();
    QPaintDevice* store = window.backingStore()->paintDevice();
    return store->devType() == QInternal::Image ? static_cast<QImage*>(store)->copy() : QImage();
}

// Whatever the scale and pixel ratio, what many moves leave is what one full
// repaint paints: no column of an old face, no caption or edge left a
// fraction of a pixel off when the face moves inside the same whole pixels.
struct Steering {
    const char* name;
    Screen screen;
    QSize window;  // given to the window after it opens; empty: as it opens
};

class PaddleMoves : public testing::TestWithParam<Steering> {};

TEST_P(PaddleMoves, LeaveWhatAFullRepaintPaints) {
    const Steering& s = GetParam();
    Board b(s.screen, true);
    if (!s.window.isEmpty()) b.widget().resize(s.window);
    QWidget& window = b.widget();
    ASSERT_FALSE(onScreen(window).isNull());
    b.host.dispatch([&] { b.board.Timer5.Enabled = true; });
    const int width = window.width();
    for (int k = 0; k < 120; ++k) {
        // The pointer's steps of every size, both ways, past both sides of the
        // client, at whole and fractional positions; and steps of a few twips,
        // a fraction of a pixel each. Each from a fresh full repaint.
        const double x = (k * 53) % (width + 60) - 30 + (k % 4) * 0.25;
        if (k % 3 == 0)
            moveMouse(window, QPointF(x, 40));
        else
            b.host.dispatch([&] {
                const int fine = k % 3 + (k / 3) * 2;  // two steps of 7 twips in three
                b.board.Command1.Left = 3000.0f + 7.0f * static_cast<float>(fine);
            });
        const QImage moved = onScreen(window);
        window.repaint();
        const QImage full = onScreen(window);
        ASSERT_EQ(moved.size(), full.size());
        if (moved == full) continue;
        QPoint first;
        for (int y = 0; y < full.height() && first.isNull(); ++y) {
            for (int i = 0; i < full.width(); ++i) {
                if (full.pixel(i, y) != moved.pixel(i, y)) {
                    first = QPoint(i, y);
                    break;
                }
            }
        }
        ADD_FAILURE() << "a stale pixel at " << first.x() << ", " << first.y() << " after step "
                      << k << " to Left " << b.board.Command1.Left;
        break;
    }
    b.host.dispatch([&] { b.board.ResetForServe(); });
}

INSTANTIATE_TEST_SUITE_P(
    View, PaddleMoves,
    testing::Values(Steering{"Scale1", {1600, 1200, 1}, {}},
                    Steering{"Fit585", {1600, 1200, 1}, {1088, 585}},  // 0.8125
                    Steering{"Fit540", {800, 540, 1}, {}},             // 0.75
                    Steering{"Ratio125", {1366, 768, 1, 120}, {}},
                    Steering{"Ratio150", {1366, 768, 1, 144}, {}},
                    Steering{"Ratio2", {1600, 1200, 2}, {}},
                    Steering{"Ratio2Fit", {800, 600, 2}, {}}),
    [](const testing::TestParamInfo<Steering>& info) { return std::string(info.param.name); });

// At a reduced scale the pointer maps back to the same twips: the paddle lands
// where it does at the desktop's scale.
TEST(BoardView, SteeringAtAReducedScaleLandsOnTheSameTwips) {
    Board b(Screen{800, 540});  // 0.75: the board's 720 px in 540
    ASSERT_DOUBLE_EQ(b.view(b.board).scale(), 0.75);
    b.host.dispatch([&] { b.board.Timer5.Enabled = true; });
    sendMouse(b.widget(), QEvent::MouseMove, QPoint(150, 225), Qt::NoButton);
    EXPECT_EQ(b.board.Command1.Left, 200 * 15 - 700) << "as from 200 px at 1x";
    EXPECT_EQ(b.child(b.board, b.board.Command1).x(), 115);
    b.host.dispatch([&] { b.board.ResetForServe(); });
}

TEST(SplashView, ACentredCardWithItsEdgeRoundItsClient) {
    Splash s;
    host::qt::FormWidget& w = s.view(s.splash);
    // The client, 7290 x 4170 twips, with the 3 px raised edge outside it.
    EXPECT_EQ(w.clientRect(), QRect(3, 3, 486, 278));
    EXPECT_EQ(w.size(), QSize(492, 284));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), "");
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.geometry().center(), screen.center());
    QWidget& frame = s.child(s.splash, s.splash.Frame1);
    EXPECT_EQ(frame.geometry(), QRect(3 + 8, 3, 472, 270)) << "Frame1 clear of the edge";
    EXPECT_EQ(s.child(s.splash, s.splash.imgLogo).geometry(), QRect(8, 61, 129, 143));
    EXPECT_EQ(s.child(s.splash, s.splash.imgLogo).parentWidget(), &frame);
    const QImage img = w.grab().toImage();
    EXPECT_TRUE(near(img.pixelColor(19 + 10, 64 + 100), QColor(255, 255, 255), 40))
        << "the logo's white ground: " << img.pixelColor(29, 164).name().toStdString();
    // Light above, shadow below: the edge is the window's own, not the client's.
    const QColor top = img.pixelColor(200, 0), bottom = img.pixelColor(200, 283);
    EXPECT_GT(top.lightness(), bottom.lightness() + 60);
    EXPECT_EQ(img.pixelColor(3, 100), img.pixelColor(6, 100)) << "the client starts inside it";
}

// Labels sized to their text take their text's size, anchored by alignment,
// so that the frame takes a click beside the text.
TEST(SplashView, LabelsSizedToTheirTextKeepTheirAnchor) {
    Splash s;
    const host::qt::TwipsScale twips;
    for (const host::Label* l : {&s.splash.lblCompanyProduct, &s.splash.lblProductName,
                                 &s.splash.lblPlatform, &s.splash.lblVersion}) {
        SCOPED_TRACE(l->name());
        const QWidget& w = s.child(s.splash, *l);
        const QRect design = twips.toPixelRect(l->bounds());
        const QString text = static_cast<const QLabel&>(w).text();
        EXPECT_NEAR(w.width(), host::qt::inkWidth(w.font(), text), 1.0);
        EXPECT_NEAR(w.height(), w.fontMetrics().height(), 1);
        EXPECT_EQ(w.y(), design.y());
        if (l->Alignment == host::Alignment::Center) {
            EXPECT_LE(std::abs(w.geometry().center().x() - design.center().x()), 1);
        } else {
            EXPECT_EQ(w.geometry().right(), design.right());
        }
    }
    // Inside the product name's design box, beside its text: the frame's surface.
    QWidget& frame = s.child(s.splash, s.splash.Frame1);
    const QPoint beside =
        twips.toPixelRect(s.splash.lblProductName.bounds()).topLeft() + QPoint(3, 3);
    ASSERT_EQ(frame.childAt(beside), nullptr);
    sendMouse(frame, QEvent::MouseButtonPress, beside, Qt::LeftButton);
    sendMouse(frame, QEvent::MouseButtonRelease, beside, Qt::LeftButton);
    EXPECT_NE(s.host.findForm<Form1>(), nullptr) << "handed over";
}

// The icon lookup is slow: it waits until the first window's frame is out,
// and then comes on its own.
TEST(SplashView, TheIconComesOnlyAfterTheFirstFrame) {
    Splash s;
    // A theme of the test's own that has the game's icon.
    QTemporaryDir icons;
    QDir(icons.path()).mkpath("test/16x16/apps");
    QFile index(icons.filePath("test/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=test\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n");
    index.close();
    QImage(16, 16, QImage::Format_RGB32).save(icons.filePath("test/16x16/apps/tamborel.png"));
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName("test");
    EXPECT_TRUE(QApplication::windowIcon().name().isEmpty()) << "set before the first paint";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.view(s.splash).windowHandle()));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::windowIcon().name() == "tamborel"; }))
        << "never set";
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}

// Run from the build tree no theme has the game's icon: the built-in one serves.
TEST(SplashView, TheIconFallsBackToTheOneBuiltIn) {
    QApplication::setWindowIcon(QIcon());
    Splash s;
    QTemporaryDir empty;
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setThemeName("none");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.view(s.splash).windowHandle()));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); })) << "no icon";
    const QIcon icon = QApplication::windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}

TEST(SplashView, OnlyTheFramesOwnSurfaceHandsOver) {
    Splash s;
    for (const host::Control* c : {static_cast<const host::Control*>(&s.splash.lblProductName),
                                   static_cast<const host::Control*>(&s.splash.imgLogo)}) {
        QWidget& w = s.child(s.splash, *c);
        sendMouse(w, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton);
        EXPECT_EQ(s.host.findForm<Form1>(), nullptr) << c->name();
    }
    QWidget& frame = s.child(s.splash, s.splash.Frame1);
    sendMouse(frame, QEvent::MouseButtonPress, QPoint(462, 266), Qt::LeftButton);
    sendMouse(frame, QEvent::MouseButtonRelease, QPoint(462, 266), Qt::LeftButton);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RUN_ALL_TESTS();
}
