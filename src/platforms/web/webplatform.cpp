/*
 * Connects the host's platform and clock to the page's script through small JavaScript bridges.
 * Attaching a form builds a FormCanvas, which sends the page one JSON description of the form and
 * its controls, then registers as the form's view and passes later changes on as updates. Page and
 * program name a form by its place in m_canvases and a control by its place in the form's list, so
 * both orders must stay as they were when attached. Dialogs and the popup suspend the C++ caller
 * until the page answers, while the other calls return straight away.
 */
#include "webplatform.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/controls.h"
#include "host/form.h"

// The page's side of each service, in page/game.js. Strings cross as UTF-8.
// clang-format off
EM_JS(double, tamborel_js_now, (), { return performance.now(); });
// Both values cross: a negative periodStartMs means no wake is wanted, while delayMs is how long
// to wait from now.
EM_JS(void, tamborel_js_wake_at, (double periodStartMs, double delayMs), {
    Tamborel.wakeAt(periodStartMs, delayMs);
});
EM_JS(void, tamborel_js_attach, (int id, const char* json), {
    Tamborel.attach(id, JSON.parse(UTF8ToString(json)));
});
// A null caption reaches the page as null, which keeps a control without a caption apart from one
// whose caption is empty.
EM_JS(void, tamborel_js_update, (int id, int index, float left, float top, int visible,
                                 const char* caption), {
    Tamborel.update(id, index, left, top, visible !== 0, caption ? UTF8ToString(caption) : null);
});
EM_JS(void, tamborel_js_show, (int id, int shown), { Tamborel.showForm(id, shown !== 0); });
EM_JS(void, tamborel_js_beep, (), { Tamborel.beep(); });
EM_JS(void, tamborel_js_close_modal, (), { Tamborel.closeModal(); });
EM_JS(void, tamborel_js_end, (int status, const char* message), {
    Tamborel.end(status, UTF8ToString(message));
});
// The strings are read before the wait begins; the C++ caller goes on only when the page's promise
// settles.
EM_ASYNC_JS(void, tamborel_js_msgbox, (const char* text, int error, const char* title), {
    await Tamborel.msgBox(UTF8ToString(text), error !== 0, UTF8ToString(title));
});
// The answer in memory of malloc's, for the caller to free; null for Cancel.
EM_ASYNC_JS(char*, tamborel_js_inputbox, (const char* prompt, const char* title,
                                          const char* defaultText), {
    const answer = await Tamborel.inputBox(UTF8ToString(prompt), UTF8ToString(title),
                                           UTF8ToString(defaultText));
    if (answer === null) return 0;
    const size = lengthBytesUTF8(answer) + 1;
    const p = _malloc(size);
    stringToUTF8(answer, p, size);
    return p;
});
// Returns the position of the chosen entry in the array sent, which popup() checks against the
// menu's size.
EM_ASYNC_JS(int, tamborel_js_popup, (const char* captions), {
    return await Tamborel.popup(JSON.parse(UTF8ToString(captions)));
});
// clang-format on

namespace host::web {

namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, a signed char would make the bytes of accented letters negative, and
        // they would be taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // The escape takes six characters and the closing null, seven bytes in all.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string number(double v) {
    char text[32];
    // Nine significant digits are enough to give back any float exactly.
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// System colours go by name, for the page to resolve; any other goes as six hex digits. The
// padding keeps leading zeros, so 0x00FF00 becomes "#00ff00", and the mask drops whatever lies
// above the low 24 bits.
std::string color(const Color& c) {
    switch (c.system) {
        case Color::System::WindowText:
            return quoted("windowText");
        case Color::System::ButtonFace:
            return quoted("buttonFace");
        case Color::System::None:
            break;
    }
    char text[16];
    // The quotation marks are part of the format, so the result is a JSON value like those from
    // quoted().
    std::snprintf(text, sizeof text, "\"#%06x\"", static_cast<unsigned>(c.rgb & 0xFFFFFF));
    return text;
}

std::string font(const Font& f) {
    return "{\"family\":" + quoted(f.family) + ",\"points\":" + number(f.points) +
           ",\"bold\":" + (f.bold ? "true" : "false") +
           ",\"italic\":" + (f.italic ? "true" : "false") + "}";
}

const char* alignment(Alignment a) {
    return a == Alignment::Center ? "center" : a == Alignment::Right ? "right" : "left";
}

}  // namespace

// One form's view: tells the page what the form is made of when it first
// shows, then each property write that changed a value.
class FormCanvas final : public FormView {
public:
    // The order matters: the fit size and m_index must be filled before describe() reads them, and
    // the page must know the form before setView() lets changes through as updates. For a form
    // that is not a title card the fit size stays 0 by 0.
    FormCanvas(int id, Form& form, const Layout& layout) : m_id(id), m_form(form) {
        // A title card (no title bar, a dialog's frame) is drawn at the scale of the window it
        // leads to.
        if (!form.TitleBar && form.BorderStyle == BorderStyle::FixedDialog) {
            m_fitWidth = layout.titleCardFitWidth;
            m_fitHeight = layout.titleCardFitHeight;
        }
        const auto& controls = form.controls();
        for (std::size_t k = 0; k < controls.size(); ++k) m_index.push_back(controls[k]);
        tamborel_js_attach(m_id, describe().c_str());
        form.setView(this);
    }
    // Takes the view off the form, so the form must still exist when its canvas is destroyed.
    ~FormCanvas() { m_form.setView(nullptr); }
    FormCanvas(const FormCanvas&) = delete;
    FormCanvas& operator=(const FormCanvas&) = delete;

    int id() const { return m_id; }
    Form& form() const { return m_form; }

    void controlChanging(Control&, Prop) override {}
    // Sends position, visibility and caption together whichever property changed, so the page
    // needs no notion of single properties. Sizes, colours and fonts go only in the first
    // description.
    void controlChanged(Control& c, Prop prop) override {
        // The page is never told whether a control is enabled, so there is nothing to send.
        if (prop == Prop::Enabled) return;
        const int index = indexOf(c);
        if (index < 0) return;
        float left = 0, top = 0;
        bool visible = true;
        const char* caption = nullptr;
        // A line has end points instead of Left and Top and is read through its own type; its
        // position goes as 0, 0 and only the visibility counts.
        if (c.kind() == Kind::Line) {
            visible = static_cast<Line&>(c).Visible;
        } else if (c.shows() != Shows::Nowhere) {
            // The cast holds only for controls that show somewhere, which the test above makes
            // sure of.
            const auto& v = static_cast<Visual&>(c);
            left = v.Left;
            top = v.Top;
            visible = v.Visible;
        }
        if (c.kind() == Kind::Label) caption = static_cast<Label&>(c).Caption.get().c_str();
        if (c.kind() == Kind::CommandButton)
            caption = static_cast<CommandButton&>(c).Caption.get().c_str();
        tamborel_js_update(m_id, index, left, top, visible ? 1 : 0, caption);
    }
    void showForm() override { tamborel_js_show(m_id, 1); }
    void hideForm() override { tamborel_js_show(m_id, 0); }

    Control* control(int index) const {
        return index >= 0 && index < static_cast<int>(m_index.size())
                   ? m_index[static_cast<std::size_t>(index)]
                   : nullptr;
    }

private:
    // A linear search by address, giving the number the page uses for the control, or -1 for one
    // that was not in the form when the canvas was made.
    int indexOf(const Control& c) const {
        for (std::size_t k = 0; k < m_index.size(); ++k)
            if (m_index[k] == &c) return static_cast<int>(k);
        return -1;
    }

    // The controls are written in m_index order, and their place in the array is their index in
    // later updates, so none may be left out or moved.
    std::string describe() const {
        const Form& f = m_form;
        std::string j =
            "{\"caption\":" + quoted(f.Caption) + ",\"width\":" + number(f.ClientWidth) +
            ",\"height\":" + number(f.ClientHeight) + ",\"fitWidth\":" + number(m_fitWidth) +
            ",\"fitHeight\":" + number(m_fitHeight) +
            ",\"titleBar\":" + (f.TitleBar ? "true" : "false") +
            ",\"dialogFrame\":" + (f.BorderStyle == BorderStyle::FixedDialog ? "true" : "false") +
            ",\"picture\":" + quoted(f.Picture) + ",\"back\":" + color(f.BackColor) +
            ",\"controls\":[";
        for (std::size_t k = 0; k < m_index.size(); ++k) {
            if (k > 0) j += ',';
            j += describe(*m_index[k]);
        }
        return j + "]}";
    }

    // One control as a JSON object. The container is given by index, with -1 for a control that
    // has none.
    std::string describe(const Control& c) const {
        std::string j = "{\"kind\":\"" + std::string(kindInfo(c.kind()).name) +
                        "\",\"name\":" + quoted(c.name()) + ",\"container\":" +
                        std::to_string(c.container() ? indexOf(*c.container()) : -1);
        // The value is appended as it stands, so it must already be JSON: text has to go through
        // quoted() first.
        const auto field = [&j](const char* name, const std::string& value) {
            j += ",\"" + std::string(name) + "\":" + value;
        };
        if (c.kind() == Kind::Line) {
            const auto& l = static_cast<const Line&>(c);
            field("x1", number(l.X1));
            field("y1", number(l.Y1));
            field("x2", number(l.X2));
            field("y2", number(l.Y2));
            field("color", color(l.BorderColor));
            field("visible", l.Visible ? "true" : "false");
            return j + "}";
        }
        // A control that shows nowhere still gets its short entry, which keeps the indexes of
        // those after it in step.
        if (c.shows() == Shows::Nowhere) return j + "}";
        const auto& v = static_cast<const Visual&>(c);
        field("left", number(v.Left));
        field("top", number(v.Top));
        field("width", number(v.Width));
        field("height", number(v.Height));
        field("visible", v.Visible ? "true" : "false");
        // Adds what only this kind has; a kind without a case is described by the common fields
        // alone.
        switch (c.kind()) {
            case Kind::Shape: {
                const auto& s = static_cast<const Shape&>(c);
                field("circle", s.Style == ShapeKind::Circle ? "true" : "false");
                field("fill", color(s.FillColor));
                field("border", color(s.BorderColor));
                field("filled", s.Filled ? "true" : "false");
                break;
            }
            case Kind::Image: {
                const auto& i = static_cast<const Image&>(c);
                field("picture", quoted(i.Picture));
                field("stretch", i.Stretch ? "true" : "false");
                break;
            }
            case Kind::Label: {
                const auto& l = static_cast<const Label&>(c);
                field("caption", quoted(l.Caption.get()));
                field("font", font(l.Font));
                field("fore", color(l.ForeColor));
                field("back", color(l.BackColor));
                field("transparent", l.Transparent ? "true" : "false");
                field("boxed", l.Border ? "true" : "false");
                field("autoSize", l.AutoSize ? "true" : "false");
                field("align", quoted(alignment(l.Alignment)));
                break;
            }
            case Kind::CommandButton: {
                const auto& b = static_cast<const CommandButton&>(c);
                field("caption", quoted(b.Caption.get()));
                field("font", font(b.Font));
                field("back", color(b.BackColor));
                break;
            }
            default:
                break;
        }
        return j + "}";
    }

    int m_id;
    Form& m_form;
    float m_fitWidth = 0, m_fitHeight = 0;
    std::vector<Control*> m_index;
};

// The page's clock may be well past zero by now; this reading becomes the zero of nowMs().
PageClock::PageClock() : m_originMs(tamborel_js_now()) {}

long long PageClock::nowMs() const {
    // The cast drops the fraction: 16.9 ms after the start reads as 16.
    return static_cast<long long>(tamborel_js_now() - m_originMs);
}

void PageClock::wakeAt(long long periodStartMs) {
    const double delay =
        periodStartMs < 0 ? -1
                          : static_cast<double>(periodStartMs) - (tamborel_js_now() - m_originMs);
    tamborel_js_wake_at(static_cast<double>(periodStartMs), delay);
}

WebPlatform::WebPlatform(const Layout& layout) : m_layout(layout) {}
// Defined here because destroying the canvases needs the whole FormCanvas type, which the header
// only declares.
WebPlatform::~WebPlatform() = default;

void WebPlatform::attach(Form& form) {
    // The id is the count before the canvas is added: the first form gets 0, the next 1. Canvases
    // are not removed while the platform lives, so an id keeps its meaning.
    m_canvases.push_back(
        std::make_unique<FormCanvas>(static_cast<int>(m_canvases.size()), form, m_layout));
}

Form* WebPlatform::form(int id) const {
    return id >= 0 && id < static_cast<int>(m_canvases.size())
               ? &m_canvases[static_cast<std::size_t>(id)]->form()
               : nullptr;
}

void WebPlatform::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    // The views need not end in a null, so copies are passed. These temporaries last until the
    // whole call is over, the wait for the page included. Of the icons, only Error is told apart.
    tamborel_js_msgbox(std::string(text).c_str(), icon == MsgIcon::Error ? 1 : 0,
                       std::string(title).c_str());
}

InputResult WebPlatform::inputBox(std::string_view prompt, std::string_view title,
                                  std::string_view defaultText) {
    char* answer = tamborel_js_inputbox(std::string(prompt).c_str(), std::string(title).c_str(),
                                        std::string(defaultText).c_str());
    // Null is Cancel alone; an empty answer comes as a pointer to an empty string and counts as
    // OK.
    if (!answer) return {false, {}};
    // The result is built before the buffer is released, which is this caller's to free.
    InputResult r{true, answer};
    std::free(answer);
    return r;
}

void WebPlatform::beep() {
    tamborel_js_beep();
}

// Sends only the captions and gets a position back, so two entries with the same caption remain
// distinct.
MenuEntry* WebPlatform::popup(Menu& menu) {
    std::string captions = "[";
    for (std::size_t k = 0; k < menu.entries.size(); ++k) {
        if (k > 0) captions += ',';
        captions += quoted(menu.entries[k]->Caption);
    }
    captions += ']';
    const int chosen = tamborel_js_popup(captions.c_str());
    // A number outside the menu, such as a negative one, means no choice; with an empty menu every
    // number does.
    if (chosen < 0 || chosen >= static_cast<int>(menu.entries.size())) return nullptr;
    return menu.entries[static_cast<std::size_t>(chosen)];
}

void WebPlatform::closeModal() {
    tamborel_js_close_modal();
}

void WebPlatform::runtimeError(std::string_view message) {
    // Only kept here; the page gets it from end(), so it has to be set before that call. A later
    // message replaces an earlier one.
    m_error = std::string(message);
}

void WebPlatform::end(int status) {
    // Without a run-time error the message sent is empty.
    tamborel_js_end(status, m_error.c_str());
}

}  // namespace host::web
