#pragma once

#include "controls.h"

namespace host {

class Form;

// A form's on-screen view, as the form drives it: the property writes of its
// controls (ControlObserver) and its showing and hiding.
class FormView : public ControlObserver {
public:
    // From Host::show, on every Show of the form; the first comes right after
    // its Form_Load.
    virtual void showForm() = 0;
    // From Host::hide, on every Hide.
    virtual void hideForm() = 0;

protected:
    ~FormView() = default;
};

// The platform's views of forms.
class Views {
public:
    // From Host::show, on a form's first Show, before its Form_Load runs:
    // make its view and set it with Form::setView.
    virtual void attach(Form& form) = 0;

protected:
    ~Views() = default;
};

}  // namespace host
