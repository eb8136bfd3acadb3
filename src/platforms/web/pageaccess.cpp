/*
 * Describes a form to the page as one object of names, buttons, readouts and label texts. Each
 * write to a control is checked against the readings, and one that alters a reading sends the
 * whole description afresh, so the page needs no merging.
 */
#include "pageaccess.h"

#include <emscripten/val.h>

#include <utility>

#include "bridge.h"
#include "host/controls.h"

namespace host::web {

using emscripten::val;

namespace {
// The title card has no caption: it goes by the game's name, as the page's title does.
constexpr char kGameName[] = "Tamborel";
}  // namespace

// Form and bridge are kept by reference and must outlive this object.
PageAccess::PageAccess(int id, const Form& form, const Bridge& bridge,
                       std::function<int(const Control&)> indexOf)
    : m_id(id), m_form(form), m_bridge(bridge), m_indexOf(std::move(indexOf)), m_readings(form) {}

void PageAccess::changed(const Control& control, Prop prop) const {
    if (m_readings.changes(control, prop)) send();
}

void PageAccess::send() const {
    val buttons = val::array();
    val texts = val::array();
    for (const Control* c : m_form.controls()) {
        if (c->kind() == Kind::CommandButton) {
            const auto& b = static_cast<const CommandButton&>(*c);
            const std::string named = m_readings.nameOf(b);
            val button = val::object();
            button.set("index", m_indexOf(b));
            // The view layer's name wins; a button it has none for goes by its caption.
            button.set("name", named.empty() ? b.Caption.get() : named);
            // Hidden buttons are sent too, flagged, so the page learns of them before they show.
            button.set("shown", b.shown());
            buttons.call<void>("push", button);
        } else if (c->kind() == Kind::Label && m_readings.nameOf(*c).empty() &&
                   !m_readings.changes(*c, Prop::Caption)) {
            // A label the readouts tell of is read there, not twice.
            texts.call<void>("push", static_cast<const Label&>(*c).Caption.get());
        }
    }
    val readouts = val::array();
    for (const std::string& r : m_readings.readouts()) readouts.call<void>("push", r);
    val desc = val::object();
    desc.set("name", m_form.Caption.empty() ? std::string(kGameName) : m_form.Caption);
    desc.set("buttons", buttons);
    desc.set("readouts", readouts);
    desc.set("texts", texts);
    m_bridge.describe(m_id, desc);
}

}  // namespace host::web
