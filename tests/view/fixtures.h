#pragma once

// The fixtures of the tests and benchmarks that run the Qt half on the
// offscreen platform: the screen they open on, the host, the board shown as
// after the hand-over, the splash, and a watch on the dialogs that open.
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/form1.h"
#include "platforms/qt/formwidget.h"
#include "platforms/qt/qtprogram.h"
#include "splash/frmsplash.h"

namespace tests {

// The screen, in logical pixels, with its device pixel ratio. Left to itself
// the offscreen platform offers 800 x 600, where the board would be drawn
// smaller; these tests say which screen they mean. With a `dpi` other than 96
// Qt scales by dpi / 96 itself, as on X11 with Xft.dpi: the size is then in
// device pixels, and Qt rounds the logical ones.
struct Screen {
    int width = 1600, height = 1200;
    double ratio = 1;
    int dpi = 96;
    int x = 0, y = 0;  // its place on the desktop, beside the first
};

// Gives the next QApplication these screens (the first is the primary) through
// the offscreen platform's config file. Another platform named in
// QT_QPA_PLATFORM is left as it is.
inline void useScreens(const std::vector<Screen>& screens) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen")) return;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    QStringList entries;
    for (const Screen& screen : screens) {
        entries << QStringLiteral(R"({"name": "test%1", "x": %2, "y": %3, "width": %4,)"
                                  R"( "height": %5, "logicalDpi": %6, "dpr": %7})")
                       .arg(entries.size())
                       .arg(screen.x)
                       .arg(screen.y)
                       .arg(screen.width)
                       .arg(screen.height)
                       .arg(screen.dpi)
                       .arg(screen.ratio);
    }
    file.write(("{\"screens\": [" + entries.join(", ") + "]}").toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
}
inline void useScreen(const Screen& screen = {}) {
    useScreens({screen});
}

// The Qt host on its screens, with no form shown yet.
struct QtHost {
    explicit QtHost(Screen screen = {}) : configured((useScreen(screen), true)) {}
    explicit QtHost(const std::vector<Screen>& screens) : configured((useScreens(screens), true)) {}
    bool configured;
    int argc = 1;
    char name[14] = "tamborel-test";
    char* argv[2] = {name, nullptr};
    host::QtProgram program{argc,
                            argv,
                            {"Tamborel", "tamborel", "io.github.tamborel.Tamborel"},
                            {Form1::kClientWidth, Form1::kClientHeight}};
    host::Host& host = program.host();

    host::qt::FormWidget& view(const host::Form& form) { return *program.widgetFor(form); }
    QWidget& child(const host::Form& form, const host::Control& c) {
        return *view(form).widgetFor(c);
    }
};

// The board loaded and shown, as after the hand-over; with `exposed`, once the
// window system has put it on the screen.
struct BoardView : QtHost {
    Form1& board = host.form<Form1>();
    explicit BoardView(Screen screen = {}, bool exposed = false) : QtHost(screen) {
        host.dispatch([this] { board.Show(); });
        if (exposed && !QTest::qWaitForWindowExposed(window()))
            qFatal("the board's window was never exposed");
    }
    host::qt::FormWidget& widget() { return view(board); }
    QWindow* window() { return widget().windowHandle(); }
    QImage grab() {
        QApplication::processEvents();
        return widget().grab().toImage();
    }
    // Where the paddle is, in the window's pixels.
    QPoint paddleCentre() { return child(board, board.Command1).geometry().center(); }
    // A click through the window system's path, which the host's modality
    // filter sees as it sees a player's.
    void clickPaddle() { QTest::mouseClick(window(), Qt::LeftButton, {}, paddleCentre()); }
};

// The program as it starts: the splash created and shown.
struct SplashView : QtHost {
    explicit SplashView(Screen screen = {}) : QtHost(screen) {}
    frmSplash& splash = (host.start<frmSplash>(), *host.findForm<frmSplash>());
};

// Collects the regions a widget repaints, from now until it goes out of scope.
struct PaintSpy : QObject {
    QWidget& widget;
    QRegion painted;
    explicit PaintSpy(QWidget& w) : widget(w) { widget.installEventFilter(this); }
    ~PaintSpy() override { widget.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Hands every modal dialog or popup that opens to `answer`, once each, and
// records what it showed. Dialogs open inside handlers, in nested event loops,
// so the watch polls from the event loop that they run.
class DialogWatch {
public:
    struct Seen {
        std::string kind, title, text;  // kind: msgbox, inputbox, popup or other
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    std::vector<Seen> seen;
    std::function<void(QWidget*)> answer;

    explicit DialogWatch(std::function<void(QWidget*)> answerEach = {})
        : answer(std::move(answerEach)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(2);
    }
    void stop() { m_poll.stop(); }
    int count(const std::string& kind) const {
        int n = 0;
        for (const Seen& s : seen) n += s.kind == kind;
        return n;
    }

private:
    // The dialogs are modal to the host, not to Qt: the open one is the shown
    // top-level dialog.
    static QWidget* openDialog() {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QDialog*>(w)) return w;
        return nullptr;
    }
    void poll() {
        QWidget* w = openDialog();
        if (!w || w->property("tests.seen").toBool()) return;
        w->setProperty("tests.seen", true);
        Seen s;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s = {"msgbox", box->windowTitle().toStdString(), box->text().toStdString(),
                 box->icon()};
        } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
            s = {"inputbox", input->windowTitle().toStdString(), input->labelText().toStdString()};
        } else if (qobject_cast<QMenu*>(w)) {
            s = {"popup", {}, {}};
        } else {
            s = {"other", w->windowTitle().toStdString(), {}};
        }
        seen.push_back(s);
        if (answer) answer(w);
    }

    QTimer m_poll;
};

// Runs `inspect` on the next modal dialog or popup that opens, then stops
// watching; deleting the returned watch stops waiting.
inline DialogWatch* whenModalOpens(std::function<void(QWidget*)> inspect) {
    auto* watch = new DialogWatch;
    watch->answer = [watch, inspect = std::move(inspect)](QWidget* w) {
        watch->stop();
        QTimer::singleShot(0, [watch] { delete watch; });
        inspect(w);
    };
    return watch;
}

}  // namespace tests
