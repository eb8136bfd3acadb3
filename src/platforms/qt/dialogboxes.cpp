#include "dialogboxes.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "formwidget.h"
#include "modality.h"
#include "nativewindow.h"
#include "placement.h"
#include "text.h"

namespace host::qt {

namespace {

// A window manager shortens a title wider than its bar, and may mark a second
// window of the same title with a number (the prompt shares the board's): the
// dialog is made at least as wide as that in a bold title face, with room
// beside it for the bar's icon and close button (about seven title heights).
// A spacer in the dialog's own layout holds, as the layout is redone on showing.
void fitTitle(QDialog& dialog) {
    constexpr int kTitleBarAllowanceInHeights = 7;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics title(font);
    const int width = title.horizontalAdvance(dialog.windowTitle() + QStringLiteral(" <2>")) +
                      kTitleBarAllowanceInHeights * title.height();
    auto* spacer = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else
        dialog.layout()->addItem(spacer);
}

// Centres a dialog's frame over the board as it is drawn and keeps it inside
// the screen, once the dialog has taken its size on showing: Qt's own
// placement centres it over the whole window (a tile or a maximised window
// can be far wider than the board), and allows for a frame that is not there
// without a window manager. A frame not yet known is taken to be like the
// parent's. A Wayland compositor places the dialog itself.
void centreOverParent(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
        const QWidget* parent = dialog.parentWidget();
        if (!parent) return;
        const QWidget* window = parent->window();
        const QMargins frame =
            window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
        QRect over = window->frameGeometry();
        if (const auto* form = qobject_cast<const FormWidget*>(window))
            over = form->boardArea().translated(form->mapToGlobal(QPoint()));
        const view::PxPoint at =
            view::centreOver(toView(dialog.size()), toView(frame), toView(over),
                             toView(window->screen()->availableGeometry()));
        // move() places the frame's top-left, the client's less the frame.
        dialog.move(toQt(at) - QPoint(frame.left(), frame.top()));
    });
}

// The dialog's own window is the board's transient (xdg_toplevel.set_parent
// on Wayland). At its first expose, once the compositor has its toplevel and
// before its first frame places it, it is marked with whatever else the
// compositor needs to centre it over the board (mutter's modal hint). The mark
// is taken back once the compositor activates the dialog, which it does only
// after it has placed it (mutter focuses a dialog as it maps it).
class OverParent : public QObject {
    Q_OBJECT

public:
    OverParent(QDialog& dialog, QWindow& window) : QObject(&dialog), m_window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_marked && m_window.isExposed()) {
            m_marked = true;
            markDialog(m_window);
        } else if (m_marked &&
                   (event->type() == QEvent::FocusIn || event->type() == QEvent::WindowActivate ||
                    event->type() == QEvent::Hide)) {
            m_window.removeEventFilter(this);
            // After the activation, not inside it.
            QTimer::singleShot(0, this, [this] {
                releaseDialog(m_window);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWindow& m_window;
    bool m_marked = false;
};

void keepOverParent(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    if (!parent || !parent->window()->windowHandle()) return;
    // Its window, so that its showing can be heard. The board's widgets stay
    // without windows of their own (QtProgram sets AA_DontCreateNativeWidgetSiblings).
    dialog.winId();
    QWindow* window = dialog.windowHandle();
    window->setTransientParent(parent->window()->windowHandle());
    new OverParent(dialog, *window);
}

// The frame of a desktop's message box: a title and a close button; no
// minimise, no maximise. Set before the dialog first shows.
void useDialogFrame(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

}  // namespace

void showMessageBox(Modality& modality, QWidget* parent, std::string_view text, MsgIcon icon,
                    std::string_view title) {
    QMessageBox box(icon == MsgIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    fromUtf8(title), displayText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    useDialogFrame(box);
    // QMessageBox fixes its own size as it shows, from its layout.
    fitTitle(box);
    centreOverParent(box);
    keepOverParent(box);
    modality.exec(box);
}

InputResult askText(Modality& modality, QWidget* parent, std::string_view prompt,
                    std::string_view title, std::string_view defaultText) {
    QInputDialog dialog(parent);
    useDialogFrame(dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(fromUtf8(title));
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(fromUtf8(defaultText));
    dialog.sizeHint();  // makes the dialog's layout, which it otherwise makes on showing
    fitTitle(dialog);
    dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    centreOverParent(dialog);
    keepOverParent(dialog);
    if (modality.exec(dialog) != QDialog::Accepted) return {false, {}};
    return {true, toUtf8(dialog.textValue())};
}

}  // namespace host::qt

#include "dialogboxes.moc"
