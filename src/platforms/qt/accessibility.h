#pragma once

#include "host/property.h"
#include "view/readings.h"

namespace host {
class Control;
}

namespace host::qt {

class FormWidget;

// The game as Qt's accessibility tells it (AT-SPI on Linux), read from the
// controls, never from the rules: each form a named window, and the popup
// menu, while it is open, among the application's children. Installed by
// QtPlatform, before any window is made.
void installAccessibility();

// The names the controls of one form are read by (view::Readings), kept on
// their widgets: a write that changes a reading renames its widget, and Qt
// tells the screen reader of the new name. Owned by the form's FormWidget,
// made once its children are.
class AccessibleNames {
public:
    explicit AccessibleNames(const FormWidget& form);
    // From FormWidget::controlChanged, on every write.
    void changed(const Control& control, Prop prop);

private:
    void rename();

    const FormWidget& m_form;
    view::Readings m_readings;
};

}  // namespace host::qt
