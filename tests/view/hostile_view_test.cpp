// The real program's hostile input on the offscreen platform: refused answers
// typed and pasted into the real prompt, pointer positions far outside the
// window, tiny and huge windows, a paddle pressed many times a second, the
// board's input while a dialog is up, and its close while a dialog or the
// menu is. Events go
// through the window system's path (QTest on the QWindow), where the host's
// input filter applies, and also straight to the widgets, where the host's
// dispatch boundary stands between them and the board too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "board/form1.h"
#include "fixtures.h"
#include "platforms/qt/formwidget.h"
#include "platforms/qt/qtprogram.h"

namespace {

// The board on the screen, driven through the window system's path.
struct RealBoard : tests::BoardView {
    RealBoard() : BoardView({}, true) {}
};
using Dialogs = tests::DialogWatch;

// OK on message boxes, `text` in input boxes, and a popup closed unchosen.
void answerWith(QWidget* w, const QString& text) {
    if (auto* input = qobject_cast<QInputDialog*>(w)) {
        input->setTextValue(text);
        input->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        box->accept();
    } else {
        w->close();
    }
}

// The board's own invariants between handlers, as the soak checks them.
std::string problems(const Form1& b) {
    std::string p;
    const auto bad = [&](bool broken, const char* what) {
        if (broken) p += std::string(what) + "; ";
    };
    bad(b.t < 0 || b.t > 3, "t out of 0 ... 3");
    for (int k = 0; k < 3; ++k) bad(b.Shape3(k).Visible != (k >= b.t), "markers do not show 3 - t");
    bad(b.Label2.Caption.get() != host::CStr(b.s), "score label is not s");
    int hidden = 0;
    for (const host::Shape& brick : b.Shape1) hidden += !brick.Visible;
    bad(b.s != 10 * hidden, "s is not 10 per hidden brick");
    const bool movers =
        b.Timer1.Enabled || b.Timer2.Enabled || b.Timer3.Enabled || b.Timer4.Enabled;
    if (b.Timer5.Enabled) {
        bad(!b.Timer6.Enabled || !movers, "Timer5 runs without Timer6 or a mover");
    } else {
        bad(movers || b.Timer6.Enabled, "a timer runs with no ball in play");
        bad(b.Command1.Left != 6120 || b.Shape2.Left != 6840 || b.Shape2.Top != 9360,
            "paddle or ball off their serve spots");
    }
    return p;
}

// Key presses that carry these characters, as a keyboard layout or an input
// method sends them (QTest's own typing knows only Latin-1 letters).
void type(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

QString megabyte() {
    QString s;
    while (s.size() < (1 << 20)) s += QStringLiteral("easy ");
    return s;
}

struct Refused {
    const char* name;
    QString text;   // pasted into the field
    QString typed;  // or typed, key by key, into the emptied field
};

class RefusedAnswer : public testing::TestWithParam<Refused> {};

TEST_P(RefusedAnswer, ShowsInvalidOptionAndEndsTheProgramWithNothingServed) {
    RealBoard b;
    Dialogs dialogs;
    std::string returned;
    dialogs.answer = [&](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        if (!input) return answerWith(w, {});
        auto* field = input->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        if (GetParam().typed.isEmpty()) {
            field->selectAll();
            field->insert(GetParam().text);  // as a paste does
        } else {
            field->clear();
            type(field, GetParam().typed);
        }
        returned = input->textValue().toStdString();
        input->accept();
    };
    b.clickPaddle();

    ASSERT_EQ(dialogs.count("inputbox"), 1);
    ASSERT_EQ(dialogs.count("msgbox"), 1);
    EXPECT_EQ(dialogs.seen[1].title, "Error");
    EXPECT_EQ(dialogs.seen[1].text, "Invalid Option");
    EXPECT_EQ(dialogs.seen[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(b.host.ended());
    EXPECT_EQ(b.host.exitStatus(), 0);
    EXPECT_EQ(b.program.exec(), 0);
    EXPECT_FALSE(b.widget().isVisible());
    EXPECT_EQ(b.board.level, returned) << "the answer as the prompt returned it";
    EXPECT_EQ(b.board.t, 0) << "nothing served";
    EXPECT_FALSE(b.board.Timer5.Enabled);
    EXPECT_EQ(problems(b.board), "");
}

INSTANTIATE_TEST_SUITE_P(
    Prompt, RefusedAnswer,
    testing::Values(Refused{"ControlCharactersPasted", QStringLiteral("\x01\x02\x1b[2J\x7f"), {}},
                    Refused{"ControlCharactersTyped", {}, QStringLiteral("\x01\x1b\x7f\x08")},
                    Refused{"LetterWithControlCharacter", QStringLiteral("E\x01"), {}},
                    Refused{"LetterWithLineFeed", QStringLiteral("E\n"), {}},
                    // The answer is the whole text, a NUL and what follows it too.
                    Refused{"LetterWithNul", QStringLiteral("E\0"), {}},
                    Refused{"LetterWithNulAndMore", QStringLiteral("E\0junk"), {}},
                    Refused{"RightToLeftOverridePasted", QStringLiteral(u"\u202Eh"), {}},
                    Refused{"RightToLeftOverrideTyped", {}, QStringLiteral(u"\u202Em")},
                    Refused{"HebrewAndArabic", QStringLiteral(u"\u05D4\u0647"), {}},
                    Refused{"FullwidthLetter", QStringLiteral(u"\uFF25"), {}},
                    Refused{"LetterWithZeroWidthSpace", QStringLiteral(u"e\u200B"), {}},
                    Refused{"AMegabytePasted", megabyte(), {}}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(HostileView, PointerFarOutsideTheWindowNeverDragsThePaddleAlong) {
    RealBoard b;
    Dialogs dialogs;
    dialogs.answer = [](QWidget* w) { answerWith(w, "E"); };
    b.clickPaddle();
    ASSERT_TRUE(b.board.Timer5.Enabled);
    // The ball held in play: no timer runs from here, so the steering checks
    // below hold whatever the ball would have done meanwhile.
    b.host.scheduler().suspend();

    // Through the window system, as X reports a grabbed pointer far away.
    const int far = std::numeric_limits<int>::max() / 16;
    for (const QPoint at : {QPoint(far, far), QPoint(-far, -far), QPoint(far, -far),
                            QPoint(-far, 10), QPoint(100000, 300), QPoint(-100000, 300)}) {
        QTest::mouseMove(b.window(), at);
        const float left = b.board.Command1.Left;
        EXPECT_TRUE(left > -956 && left < 12300) << at.x() << " gave " << left;
    }
    // And straight to the form, with values no window system sends.
    const double inf = std::numeric_limits<double>::infinity();
    for (const QPointF at : {QPointF(1e30, 1e30), QPointF(-1e30, 0), QPointF(inf, 0),
                             QPointF(-inf, 0), QPointF(std::nan(""), std::nan(""))}) {
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&b.widget(), &move);
        const float left = b.board.Command1.Left;
        EXPECT_TRUE(left > -956 && left < 12300) << at.x() << " gave " << left;
    }
    // The moves did arrive: one just outside the window, and one inside, steer.
    QTest::mouseMove(b.window(), QPoint(-10, 300));
    EXPECT_EQ(b.board.Command1.Left, -850.0f);
    QTest::mouseMove(b.window(), QPoint(100, 300));
    EXPECT_EQ(b.board.Command1.Left, 800.0f);
    EXPECT_EQ(problems(b.board), "");
    EXPECT_FALSE(b.host.ended());
}

TEST(HostileView, TinyAndHugeWindowsLeaveTheGameAsItWas) {
    RealBoard b;
    Dialogs dialogs;
    dialogs.answer = [](QWidget* w) { answerWith(w, "m"); };
    b.clickPaddle();
    ASSERT_TRUE(b.board.Timer5.Enabled);

    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(3, 2000), QSize(4000, 3000),
                             QSize(1, 1), QSize(928, 720)}) {
        b.widget().resize(size);
        QApplication::processEvents();
        b.widget().repaint();
        QTest::qWait(20);  // a few ticks of play at that size
        EXPECT_EQ(problems(b.board), "") << size.width() << "x" << size.height();
        EXPECT_FALSE(b.host.ended());
    }
    // Painting still works: the ball's red where the ball stands.
    b.host.dispatch([&] { b.board.ResetForServe(); });
    const QImage shot = b.widget().grab().toImage();
    EXPECT_EQ(shot.pixelColor(QPoint(468, 636)), QColor(255, 0, 0));
}

TEST(HostileView, APaddlePressedManyTimesASecondKeepsTheGameConsistent) {
    RealBoard b;
    Dialogs dialogs;
    dialogs.answer = [](QWidget* w) { answerWith(w, "h"); };
    for (int k = 0; k < 200; ++k) {
        b.clickPaddle();
        QTest::qWait(2);
        ASSERT_EQ(problems(b.board), "") << "press " << k;
    }
    // Every fourth press of a game ends it: prompts and game ends come in step.
    EXPECT_GE(dialogs.count("inputbox"), 40);
    EXPECT_GE(dialogs.count("msgbox"), 40);
    for (const auto& s : dialogs.seen) EXPECT_NE(s.kind, "popup");
    EXPECT_FALSE(b.host.ended());
    EXPECT_FALSE(b.host.busy());
}

// The dialogs are modal to the host, not to Qt, so that the board's close
// reaches the host; the board takes no input meanwhile either way.
TEST(HostileView, WhileThePromptIsUpTheBoardTakesNoInput) {
    RealBoard b;
    Dialogs dialogs;
    QWidget& paddle = b.child(b.board, b.board.Command1);
    paddle.setFocus();
    bool tried = false;
    dialogs.answer = [&](QWidget* w) {
        if (!qobject_cast<QInputDialog*>(w)) return answerWith(w, {});
        tried = true;
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "Qt would block the board's close";
        EXPECT_EQ(w->windowHandle()->transientParent(), b.window()) << "kept above the board";
        // The window system's way: a press, or Space, would hold the paddle down.
        QTest::mousePress(b.window(), Qt::LeftButton, {}, b.paddleCentre());
        EXPECT_FALSE(static_cast<QPushButton&>(paddle).isDown()) << "pressed";
        QTest::mouseRelease(b.window(), Qt::LeftButton, {}, b.paddleCentre());
        QTest::keyPress(b.window(), Qt::Key_Space);
        EXPECT_FALSE(static_cast<QPushButton&>(paddle).isDown()) << "Space";
        QTest::keyRelease(b.window(), Qt::Key_Space);
        QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300));
        // Straight to the widgets, and a click in code: the host drops what
        // comes while a handler runs.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&b.widget(), &release);
        static_cast<QPushButton&>(paddle).click();
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        answerWith(w, "E");
    };
    // Not by a click: the paddle would still be in the middle of it.
    b.host.dispatch(b.board.Command1.onClick);
    ASSERT_TRUE(tried);
    EXPECT_EQ(dialogs.count("popup"), 0);
    EXPECT_EQ(dialogs.count("inputbox"), 1);
    EXPECT_EQ(b.board.t, 1) << "one serve, from the one press that reached the board";
    EXPECT_EQ(problems(b.board), "");
    EXPECT_FALSE(b.host.ended());
}

// Where a popup gets no grab (Wayland), Escape and the click beside the menu
// come to the board's window: they close the menu and reach nothing else.
TEST(HostileView, TheMenuClosesByEscapeOrAClickBesideItThatTheBoardIsGiven) {
    const std::pair<const char*, std::function<void(RealBoard&)>> dismissals[] = {
        {"Escape", [](RealBoard& b) { QTest::keyClick(b.window(), Qt::Key_Escape); }},
        {"a click beside it",
         [](RealBoard& b) { QTest::mouseClick(b.window(), Qt::LeftButton, {}, QPoint(800, 80)); }},
    };
    for (const auto& dismissal : dismissals) {
        SCOPED_TRACE(dismissal.first);
        const auto& dismiss = dismissal.second;
        RealBoard b;
        Dialogs dialogs;
        bool closed = false;
        dialogs.answer = [&](QWidget* w) {
            ASSERT_TRUE(qobject_cast<QMenu*>(w));
            QTimer::singleShot(3000, w, [w] { w->close(); });  // should it stay open
            dismiss(b);
            closed = !w->isVisible();
        };
        QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300));
        QTest::qWait(50);
        EXPECT_EQ(dialogs.count("popup"), 1);
        EXPECT_TRUE(closed) << "the menu stayed open";
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(b.board.t, 0) << "nothing served";
        EXPECT_EQ(problems(b.board), "");
        EXPECT_FALSE(b.host.ended());
    }
}

// The board closed while the player is asked something: what was open goes,
// nothing more of its handler shows, no timer ticks, and the program ends at
// once with the status it would have had.
TEST(HostileView, AClosedBoardEndsAtOnceWhateverIsOpen) {
    struct Case {
        const char* name;
        std::function<void(RealBoard&)> open;  // leads to the one that is closed
        std::function<bool(QWidget*)> closed;
        int status;
    };
    const auto titled = [](const char* title) {
        return [title](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) && w->windowTitle() == title;
        };
    };
    const Case cases[] = {
        {"prompt", [](RealBoard& b) { b.clickPaddle(); },
         [](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; }, 0},
        {"Invalid Option", [](RealBoard& b) { b.clickPaddle(); }, titled("Error"), 0},
        {"Game Over, a ball in play",
         [](RealBoard& b) {
             b.board.Timer1.Enabled = b.board.Timer5.Enabled = b.board.Timer6.Enabled = true;
             b.board.t = 3;
             b.clickPaddle();
         },
         titled("Game Over"), 0},
        {"menu",
         [](RealBoard& b) { QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300)); },
         [](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr; }, 0},
        {"run-time error",
         [](RealBoard& b) {
             b.board.s = 32760;
             b.board.Shape2.Top = 2000;
             b.board.Shape2.Left = 500;
             b.host.dispatch([&b] { b.board.Timer6_Timer(); });
         },
         titled("Tamborel"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealBoard b;
        Dialogs dialogs;
        QPointer<QWidget> open;
        dialogs.answer = [&](QWidget* w) {
            if (!c.closed(w)) return answerWith(w, "x");
            open = w;
            b.widget().close();
            b.widget().close();
            EXPECT_FALSE(b.host.ended()) << "not before the handler has unwound";
            // Should the close leave it open, this ends the wait.
            QTimer::singleShot(3000, w, [w] { answerWith(w, {}); });
        };
        c.open(b);
        const float ballLeft = b.board.Shape2.Left;
        ASSERT_TRUE(open || dialogs.seen.size()) << "nothing opened";
        EXPECT_TRUE(b.host.ended()) << "at once, in the same turn of the event loop";
        EXPECT_EQ(b.host.exitStatus(), c.status);
        EXPECT_TRUE(!open || !open->isVisible()) << "what was open went";
        EXPECT_EQ(dialogs.seen.size(), std::string(c.name) == "Invalid Option" ? 2u : 1u)
            << "nothing shown after the close";
        QTest::qWait(50);
        EXPECT_EQ(dialogs.seen.size(), std::string(c.name) == "Invalid Option" ? 2u : 1u);
        EXPECT_EQ(b.board.Shape2.Left, ballLeft) << "no timer ticked";
        EXPECT_FALSE(b.widget().isVisible());
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(b.program.exec(), c.status);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Offscreen unless told otherwise (QT_QPA_PLATFORM=xcb under Xvfb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return RUN_ALL_TESTS();
}
