#pragma once

#include <functional>

#include "host/form.h"
#include "view/readings.h"

namespace host::web {

class Bridge;

// What the page tells assistive technology of one form, which page/access.js
// puts in the canvas's fallback content (never drawn, so nothing of it shows):
// the form's name; its push buttons by the names the view layer gives them
// (the paddle "Paddle", with START while no ball is in play); its readouts,
// for a polite live region ("Score 10", "Balls Remaining 2"); and the texts
// of its other labels. Owned by the form's canvas, which hands it every
// write; it sends the page the whole description when a reading changes.
class PageAccess {
public:
    // `indexOf`: a control's index in the canvas's paint order, by which the
    // page names a button back when a screen reader presses it.
    PageAccess(int id, const Form& form, const Bridge& bridge,
               std::function<int(const Control&)> indexOf);

    // From the canvas's controlChanged, for every write.
    void changed(const Control& control, Prop prop) const;
    void send() const;

private:
    int m_id;
    const Form& m_form;
    const Bridge& m_bridge;
    std::function<int(const Control&)> m_indexOf;
    view::Readings m_readings;
};

}  // namespace host::web
