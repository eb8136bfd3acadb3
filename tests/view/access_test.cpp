// What assistive technology is told of the game through Qt's accessibility,
// on the offscreen platform (the AT-SPI walk in tests/window hears the same
// over the bus, with the events that the offscreen platform never sends):
// the forms as named windows, the names that follow the game, the menu the
// keyboard opens, and the keyboard back on the board.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "fixtures.h"

namespace {

using Board = tests::BoardView;
using tests::whenModalOpens;

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject* object) {
    return accessible(object)->text(QAccessible::Name);
}

void press(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&w, &down);
    QApplication::sendEvent(&w, &up);
}

TEST(Accessibility, TheFormsAreWindowsNamedForTheGame) {
    tests::SplashView s;
    QAccessibleInterface* splash = accessible(&s.view(s.splash));
    EXPECT_EQ(splash->role(), QAccessible::Window);
    EXPECT_EQ(splash->text(QAccessible::Name), "Tamborel") << "the title card has no caption";

    Form1& board = s.host.form<Form1>();
    s.host.dispatch([&] { board.Show(); });
    QAccessibleInterface* window = accessible(&s.view(board));
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tamborel");
    // Both among the application's children.
    QAccessibleInterface* app = accessible(qApp);
    EXPECT_GE(app->indexOfChild(splash), 0);
    EXPECT_GE(app->indexOfChild(window), 0);
}

TEST(Accessibility, TheNamesFollowAServeAHitAndALostBall) {
    Board b;
    QWidget& paddle = b.child(b.board, b.board.Command1);
    QWidget& score = b.child(b.board, b.board.Label2);
    QWidget& balls = b.child(b.board, b.board.Label3);
    EXPECT_EQ(nameOf(&paddle), "Paddle START");
    EXPECT_EQ(nameOf(&score), "Score 0");
    EXPECT_EQ(nameOf(&balls), "Balls Remaining 3");
    EXPECT_EQ(nameOf(&b.child(b.board, b.board.Label1)), "Score") << "its own text";

    whenModalOpens([](QWidget* w) { qobject_cast<QInputDialog*>(w)->accept(); });
    b.clickPaddle();
    ASSERT_TRUE(b.board.Timer5.Enabled) << "served";
    EXPECT_EQ(nameOf(&paddle), "Paddle") << "named in play, with no caption";
    EXPECT_EQ(nameOf(&balls), "Balls Remaining 2");

    // A brick's hit writes the score label; a lost ball puts the caption back.
    b.host.dispatch([&] { b.board.Label2.Caption = "10"; });
    EXPECT_EQ(nameOf(&score), "Score 10");
    b.host.dispatch([&] { b.board.ResetForServe(); });
    EXPECT_EQ(nameOf(&paddle), "Paddle START");
    EXPECT_EQ(nameOf(&balls), "Balls Remaining 2") << "the ball was spent at its serve";

    // Reset shows the markers again, one write each.
    b.host.dispatch([&] { b.board.mnures_Click(); });
    EXPECT_EQ(nameOf(&balls), "Balls Remaining 3");
    EXPECT_EQ(nameOf(&score), "Score 0");
}

TEST(Accessibility, TheSplashHasNoReadingsOfItsOwn) {
    tests::SplashView s;
    for (host::Control* c : s.splash.controls()) {
        QWidget* w = s.view(s.splash).widgetFor(*c);
        if (w) {
            EXPECT_TRUE(w->accessibleName().isEmpty()) << c->name();
        }
    }
}

// The Menu key and Shift+F10, wherever the keyboard is on the board, open
// the menu a right click opens, at the paddle, with its first entry
// highlighted and listed among the application's children.
TEST(Accessibility, TheKeyboardOpensTheMenuAtThePaddle) {
    Board b;
    QWidget& paddle = b.child(b.board, b.board.Command1);
    paddle.setFocus();
    struct Case {
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{&paddle, Qt::Key_Menu, Qt::NoModifier},
                 {&paddle, Qt::Key_F10, Qt::ShiftModifier},
                 {&b.widget(), Qt::Key_Menu, Qt::NoModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QString highlighted;
        QPoint at;
        bool listed = false;
        // The highlight comes with the menu's first turn of its event loop.
        whenModalOpens([&](QWidget* w) {
            QTimer::singleShot(0, w, [w, highlighted = &highlighted, at = &at, listed = &listed] {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu) {
                    w->close();
                    return;
                }
                *highlighted = menu->activeAction() ? menu->activeAction()->text() : QString();
                *at = menu->pos();
                QAccessibleInterface* app = accessible(qApp);
                *listed = app->indexOfChild(accessible(menu)) == app->childCount() - 1;
                press(*menu, Qt::Key_Escape);
            });
        });
        press(*c.target, c.key, c.modifiers);
        EXPECT_EQ(highlighted, "&Reset");
        EXPECT_LE((at - paddle.mapToGlobal(paddle.rect().center())).manhattanLength(), 2)
            << "at the paddle's middle, give or take a rounding";
        EXPECT_TRUE(listed);
        EXPECT_FALSE(b.host.busy());
    }

    // F10 alone and Shift with another key open nothing.
    tests::DialogWatch watch([](QWidget* w) { w->close(); });
    press(paddle, Qt::Key_F10);
    press(paddle, Qt::Key_F9, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(watch.seen.empty());

    // Down and Enter choose Exit.
    watch.stop();
    whenModalOpens([](QWidget* w) {
        QTimer::singleShot(0, w, [w] {
            press(*w, Qt::Key_Down);
            press(*w, Qt::Key_Return);
        });
    });
    press(paddle, Qt::Key_Menu);
    EXPECT_TRUE(b.host.ended());
    EXPECT_EQ(b.host.exitStatus(), 0);
}

TEST(Accessibility, TheKeyboardIsBackOnTheBoardAfterADialogAndTheMenu) {
    Board b(tests::Screen{}, true);
    QWidget& paddle = b.child(b.board, b.board.Command1);
    whenModalOpens([](QWidget* w) { qobject_cast<QInputDialog*>(w)->accept(); });
    b.clickPaddle();
    ASSERT_TRUE(b.board.Timer5.Enabled) << "served";
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &b.widget());
    EXPECT_EQ(QApplication::focusWidget(), &paddle);

    whenModalOpens(
        [](QWidget* w) { QTimer::singleShot(0, w, [w] { press(*w, Qt::Key_Escape); }); });
    press(paddle, Qt::Key_Menu);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &b.widget());
    EXPECT_EQ(QApplication::focusWidget(), &paddle);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RUN_ALL_TESTS();
}
