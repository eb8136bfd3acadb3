#include "accessibility.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>

#include "formwidget.h"
#include "text.h"

namespace host::qt {

namespace {

// A form is a window of the game's (a frame to AT-SPI, not a filler), named
// by its caption; the title card has none and goes by the game's name.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) s = QGuiApplication::applicationDisplayName();
        return s;
    }
};

// Qt leaves popups out of the application's children, so a screen reader
// walking the tree would never find the open menu: it comes last.
class GameAccessible : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + (openMenu() ? 1 : 0);
    }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        QWidget* menu = openMenu();
        return index == windows && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child) return index;
        QWidget* menu = openMenu();
        return menu && child->object() == menu ? QAccessibleApplication::childCount() : -1;
    }

private:
    static QWidget* openMenu() { return QApplication::activePopupWidget(); }
};

QAccessibleInterface* gameInterface(const QString&, QObject* object) {
    if (object == qApp) return new GameAccessible;
    if (auto* form = qobject_cast<FormWidget*>(object)) return new FormAccessible(form);
    return nullptr;
}

}  // namespace

void installAccessibility() {
    // Once for each application: Qt forgets its factories with the last.
    QAccessible::installFactory(gameInterface);
}

AccessibleNames::AccessibleNames(const FormWidget& form) : m_form(form), m_readings(form.form()) {
    rename();
}

void AccessibleNames::changed(const Control& control, Prop prop) {
    if (m_readings.changes(control, prop)) rename();
}

void AccessibleNames::rename() {
    for (const Control* control : m_readings.named()) {
        QWidget* widget = m_form.widgetFor(*control);
        if (!widget) continue;
        const QString name = fromUtf8(m_readings.nameOf(*control));
        if (widget->accessibleName() != name) widget->setAccessibleName(name);
    }
}

}  // namespace host::qt
