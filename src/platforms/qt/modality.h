#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QDialog;
class QMenu;

namespace host::qt {

// The dialog or popup menu the player is answering, over the forms. The
// toolkit's own modality would block the forms' windows, and with them their
// close, which Qt then drops on every platform: so the dialogs run without
// it and the host owns modality. While one is open the forms take no pointer
// or key input, and a form brought to the front hands the keyboard back to the
// dialog, which stays above it as its transient. QtPlatform owns one and opens
// every dialog and the menu through it.
class Modality : public QObject {
    Q_OBJECT

public:
    // isForm: whether this top-level widget or window is one of the forms'.
    explicit Modality(std::function<bool(const QObject*)> isForm);
    ~Modality() override;

    // Shows the dialog and waits until it is done (or close() shuts it);
    // returns its result, QDialog::Accepted or Rejected.
    int exec(QDialog& dialog);
    // Opens the menu at `pos` and waits; the chosen action, or null.
    QAction* exec(QMenu& menu, QPoint pos);
    // Shuts the dialog or menu that exec waits on, if any: exec then returns
    // at once, rejected or with no choice. Called when a form is closed.
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Opened;
    bool isFormInput(QObject* receiver) const;
    void handBackFocus();

    std::function<bool(const QObject*)> m_isForm;
    QPointer<QWidget> m_open;
};

}  // namespace host::qt
