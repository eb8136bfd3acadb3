// The real program's hostile input on the offscreen platform: refused answers
// typed and pasted into the real prompt, pointer positions far outside the
// window, tiny and huge windows, a paddle pressed many times a second, the
// menu, the paddle and the close button while a dialog is up, and the close
// button while the menu is. Events go
// through the window system's path (QTest on the QWindow), where Qt's own
// modality applies, and also straight to the widgets, where only the host's
// dispatch boundary stands between them and the board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "board/form1.h"
#include "host/qt/formwidget.h"
#include "host/qt/qtprogram.h"
#include "tests/view/fixtures.h"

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
    if (b.board.Timer5.Enabled) {
        EXPECT_EQ(b.board.Command1.Left, -850.0f);
    }
    QTest::mouseMove(b.window(), QPoint(100, 300));
    if (b.board.Timer5.Enabled) {
        EXPECT_EQ(b.board.Command1.Left, 800.0f);
    }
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

TEST(HostileView, WhileThePromptIsUpTheBoardIgnoresMenuAndPaddleAndKeepsTheClose) {
    RealBoard b;
    Dialogs dialogs;
    bool tried = false;
    dialogs.answer = [&](QWidget* w) {
        if (!qobject_cast<QInputDialog*>(w)) return answerWith(w, {});
        tried = true;
        // The window system's way: Qt's modality keeps these from the board.
        QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300));
        b.clickPaddle();
        // Straight to the widgets: the host drops what comes while a handler runs.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&b.widget(), &release);
        static_cast<QPushButton*>(b.widget().widgetFor(b.board.Command1))->click();
        b.window()->close();
        b.widget().close();
        QApplication::processEvents();
        EXPECT_TRUE(b.widget().isVisible()) << "closing waits for the dialog";
        EXPECT_FALSE(b.host.ended());
        answerWith(w, "E");
    };
    b.clickPaddle();
    ASSERT_TRUE(tried);
    EXPECT_EQ(dialogs.count("popup"), 0);
    EXPECT_EQ(dialogs.count("inputbox"), 1);
    EXPECT_EQ(b.board.t, 1) << "one serve, from the one press that reached the board";
    EXPECT_EQ(problems(b.board), "");
    EXPECT_TRUE(b.host.ended()) << "the close, once the press's handler returned";
    EXPECT_EQ(b.host.exitStatus(), 0);
    EXPECT_FALSE(b.widget().isVisible());
}

TEST(HostileView, ClosingTheBoardDuringTheGameEndMessageWaitsThenEndsCleanly) {
    RealBoard b;
    Dialogs dialogs;
    bool triedClose = false;
    dialogs.answer = [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->windowTitle() == "Game Over") {
            triedClose = true;
            b.window()->close();
            b.widget().close();
            QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300));
            QApplication::processEvents();
            EXPECT_TRUE(b.widget().isVisible());
            EXPECT_FALSE(b.host.ended());
        }
        answerWith(w, "E");
    };
    for (int k = 0; k < 4; ++k) b.clickPaddle();
    ASSERT_TRUE(triedClose);
    EXPECT_EQ(dialogs.count("popup"), 0);
    EXPECT_EQ(b.board.t, 0) << "the game ended and the board was reset";
    EXPECT_EQ(problems(b.board), "");
    ASSERT_TRUE(b.host.ended());
    EXPECT_EQ(b.host.exitStatus(), 0);
    EXPECT_EQ(b.program.exec(), 0);
}

// The close of the other two things that wait on the player: the menu, which
// the close shuts at once, and the refusal's error box.
TEST(HostileView, AClosedBoardEndsOnceTheMenuOrTheErrorBoxIsDone) {
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "menu" : "error box");
        RealBoard b;
        Dialogs dialogs;
        bool closedByTest = false;
        dialogs.answer = [&](QWidget* w) {
            const bool ours = menu ? qobject_cast<QMenu*>(w) != nullptr
                                   : qobject_cast<QMessageBox*>(w) != nullptr;
            if (!ours) return answerWith(w, "x");
            b.widget().close();
            EXPECT_FALSE(b.host.ended()) << "not while its handler waits";
            if (!menu) return answerWith(w, {});
            // Should the close leave the menu open, this ends the wait.
            QTimer::singleShot(3000, w, [&closedByTest, w] {
                closedByTest = true;
                w->close();
            });
        };
        if (menu)
            QTest::mouseClick(b.window(), Qt::RightButton, {}, QPoint(300, 300));
        else
            b.clickPaddle();
        EXPECT_EQ(dialogs.count(menu ? "popup" : "msgbox"), 1);
        EXPECT_FALSE(closedByTest) << "the close shut the menu";
        EXPECT_EQ(b.board.t, 0) << "nothing served, nothing chosen";
        EXPECT_TRUE(b.host.ended());
        EXPECT_EQ(b.host.exitStatus(), 0);
        EXPECT_FALSE(b.widget().isVisible());
        EXPECT_FALSE(QApplication::activePopupWidget());
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Offscreen unless told otherwise (QT_QPA_PLATFORM=xcb under Xvfb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return RUN_ALL_TESTS();
}
