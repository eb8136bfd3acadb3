#include "pageview.h"

#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "bridge.h"
#include "host/controls.h"
#include "host/form.h"
#include "host/host.h"

namespace host::web {

using emscripten::val;

namespace {

constexpr double kTwipsPerPixel = 15;

// As the page's Math.round, so that a box lands on the same pixels.
double pageRound(double v) {
    return std::floor(v + 0.5);
}

std::string css(const Color& c) {
    switch (c.system) {
        case Color::System::WindowText:
            return "#000000";
        case Color::System::ButtonFace:
            return "#efefef";
        case Color::System::None:
            break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c.rgb & 0xFFFFFF));
    return text;
}

// Points at 96 dpi, as the layout's twips assume, at a form's scale.
std::string cssFont(const Font& f, double scale) {
    const double px = std::max(1.0, pageRound(f.points * 96.0 / 72.0 * scale));
    char size[32];
    std::snprintf(size, sizeof size, "%.0fpx", px);
    return std::string(f.italic ? "italic " : "") + (f.bold ? "700 " : "") + size + " \"" +
           f.family + "\", sans-serif";
}

// Faces whose bold is their regular file, thickened by about a 24th of the
// size, as FreeType emboldens on the desktop.
bool thickened(const Font& f) {
    return f.bold && (f.family == "Bambi Bold" || f.family == "Blackadder ITC");
}

// A resource path (":/assets/x.png") as the page's address (assets/x.png).
std::string address(const std::string& picture) {
    return picture.rfind(":/", 0) == 0 ? picture.substr(2) : picture;
}

std::vector<std::string> lines(const std::string& caption) {
    std::vector<std::string> out(1);
    for (std::size_t k = 0; k < caption.size(); ++k) {
        const char c = caption[k];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && k + 1 < caption.size() && caption[k + 1] == '\n') ++k;
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The width a line needs, centred on its advance, with its ink's overhang.
double inkWidth(const InkExtents& m) {
    return std::max({m.advance, m.advance + 2 * m.left, 2 * m.right - m.advance});
}

struct Box {
    int l = 0, t = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    Box united(const Box& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        const int l2 = std::min(l, o.l), t2 = std::min(t, o.t);
        return {l2, t2, std::max(l + w, o.l + o.w) - l2, std::max(t + h, o.t + o.h) - t2};
    }
};

val array(const Box& b) {
    val a = val::array();
    a.call<void>("push", b.l, b.t, b.w, b.h);
    return a;
}

}  // namespace

// One form's canvas: its fit in the window, one item a control that shows,
// in paint order, and the pointer's grab.
class FormCanvas final : public FormView {
public:
    FormCanvas(int id, Form& form, const Bridge& bridge, const Layout& layout, Host& host,
               long long& raised)
        : m_id(id), m_form(form), m_bridge(bridge), m_host(host), m_raised(raised) {
        // A title card (no title bar, a dialog's frame) is drawn at the scale of the window it
        // leads to.
        m_titleCard = !form.TitleBar && form.BorderStyle == BorderStyle::FixedDialog;
        if (m_titleCard) {
            m_fitWidth = layout.titleCardFitWidth;
            m_fitHeight = layout.titleCardFitHeight;
        }
        for (Control* c : form.controls())
            if (c->paintedByForm()) m_order.push_back(c);
        for (Control* c : form.controls())
            if (c->takesOwnMouse()) m_order.push_back(c);
        m_bounds.resize(m_order.size());
        m_dirty.assign(m_order.size(), true);
        val desc = val::object();
        desc.set("caption", form.Caption);
        desc.set("titleCard", m_titleCard);
        desc.set("back", css(form.BackColor));
        desc.set("picture", address(form.Picture));
        m_bridge.attachForm(m_id, desc);
        form.setView(this);
    }
    ~FormCanvas() { m_form.setView(nullptr); }
    FormCanvas(const FormCanvas&) = delete;
    FormCanvas& operator=(const FormCanvas&) = delete;

    Form& form() const { return m_form; }
    bool shown() const { return m_shown; }
    // When it was last brought to the front: the latest is in front.
    long long raisedAt() const { return m_raisedAt; }

    void controlChanging(Control&, Prop) override {}
    void controlChanged(Control& c, Prop prop) override {
        if (prop == Prop::Enabled) return;
        const int k = indexOf(c);
        if (k >= 0) m_dirty[static_cast<std::size_t>(k)] = true;
    }
    void showForm() override {
        m_shown = true;
        m_raisedAt = ++m_raised;
        m_bridge.showForm(m_id, true);
    }
    void hideForm() override {
        m_shown = false;
        m_bridge.showForm(m_id, false);
    }

    // The scale that fits the form (or the window a title card leads to) in
    // the window, and the canvas at it in whole device pixels.
    void fit(const Viewport& v) {
        const double w = (m_fitWidth > 0 ? m_fitWidth : m_form.ClientWidth) / kTwipsPerPixel;
        const double h = (m_fitHeight > 0 ? m_fitHeight : m_form.ClientHeight) / kTwipsPerPixel;
        m_scale = std::min(v.width / w, v.height / h);
        m_ratio = v.ratio;
        const double cssW = std::max(1.0, pageRound(m_form.ClientWidth / kTwipsPerPixel * m_scale));
        const double cssH =
            std::max(1.0, pageRound(m_form.ClientHeight / kTwipsPerPixel * m_scale));
        m_k = m_ratio * cssW / (m_form.ClientWidth / kTwipsPerPixel) / kTwipsPerPixel;
        m_px = std::max(1.0, pageRound(m_ratio));
        m_width = static_cast<int>(pageRound(cssW * m_ratio));
        m_height = static_cast<int>(pageRound(cssH * m_ratio));
        val place = val::object();
        place.set("cssWidth", cssW);
        place.set("cssHeight", cssH);
        place.set("left", pageRound((v.width - cssW) / 2));
        place.set("top", pageRound((v.height - cssH) / 2));
        place.set("width", m_width);
        place.set("height", m_height);
        place.set("pictureScale", kTwipsPerPixel * m_k);
        m_bridge.placeForm(m_id, place);
        m_dirty.assign(m_order.size(), true);
        m_all = true;
    }

    // Everything again: the faces changed, so did every measurement.
    void remeasure() {
        m_dirty.assign(m_order.size(), true);
        m_all = true;
    }

    void flush() {
        Box area;
        for (std::size_t k = 0; k < m_order.size(); ++k) {
            if (!m_dirty[k]) continue;
            m_dirty[k] = false;
            const Box old = m_bounds[k];
            Box now;
            m_bridge.setItem(m_id, static_cast<int>(k), item(*m_order[k], now));
            m_bounds[k] = now;
            area = area.united(old).united(now);
        }
        if (m_all) area = {0, 0, m_width, m_height};
        m_all = false;
        if (!area.empty()) m_bridge.repaint(m_id, area.l, area.t, area.w, area.h);
    }

    // --- Input.

    void pointer(const DomPointer& e) {
        const float x =
            static_cast<float>((e.clientX - e.boxLeft) * m_form.ClientWidth / e.boxWidth);
        const float y =
            static_cast<float>((e.clientY - e.boxTop) * m_form.ClientHeight / e.boxHeight);
        const bool live = !m_host.busy() && !m_host.ended();
        switch (e.type) {
            case DomPointer::Type::Down: {
                if (!live) return;
                if (!m_grab) m_grab = hit(x, y);
                Control* g = *m_grab;
                if (g && g->kind() == Kind::CommandButton && e.button == 0) setPressed(g);
                if (g && g->kind() == Kind::Frame && e.button == 0) m_framePressed = true;
                return;
            }
            case DomPointer::Type::Move: {
                if (!live) return;
                Control* target = m_grab ? *m_grab : hit(x, y);
                if (target) return;
                const Int16 b(e.buttons & 7), s(shiftMask(e));
                m_host.dispatch([&] { m_form.Form_MouseMove(b, s, x, y); });
                return;
            }
            case DomPointer::Type::Up: {
                Control* target = m_grab ? *m_grab : hit(x, y);
                if ((e.buttons & 7) == 0) m_grab.reset();
                const bool wasPressed = m_pressed == target;
                if (m_pressed && e.button == 0) setPressed(nullptr);
                if (!live) {
                    m_framePressed = false;
                    return;
                }
                if (!target) {
                    const int code = e.button == 0 ? 1 : e.button == 1 ? 4 : e.button == 2 ? 2 : 0;
                    const Int16 b(code), s(shiftMask(e));
                    m_host.dispatch([&] { m_form.Form_MouseUp(b, s, x, y); });
                } else if (target->kind() == Kind::CommandButton && wasPressed && e.button == 0 &&
                           hit(x, y) == target) {
                    click(*target);
                } else if (target->kind() == Kind::Frame && m_framePressed && e.button == 0) {
                    m_framePressed = false;
                    const RectF r = target->bounds();
                    if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height)
                        click(*target);
                }
                return;
            }
            case DomPointer::Type::Cancel:
                m_grab.reset();
                setPressed(nullptr);
                m_framePressed = false;
                return;
        }
    }

    // Space on the form's button: pressed as it goes down, clicked as it comes up.
    void space(bool down, bool repeat) {
        if (m_host.busy() || m_host.ended()) return;
        if (down) {
            if (repeat) return;
            for (Control* c : m_form.controls()) {
                if (c->kind() == Kind::CommandButton && c->shown()) {
                    setPressed(c);
                    m_spaceDown = true;
                    return;
                }
            }
            return;
        }
        if (!m_spaceDown) return;
        m_spaceDown = false;
        Control* b = m_pressed;
        setPressed(nullptr);
        if (b) click(*b);
    }

private:
    static Int16 shiftMask(const DomPointer& e) {
        return Int16((e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0));
    }

    void click(Control& c) {
        if (c.kind() == Kind::CommandButton) {
            auto& button = static_cast<CommandButton&>(c);
            if (button.onClick) m_host.dispatch(button.onClick);
        } else if (c.kind() == Kind::Frame) {
            auto& frame = static_cast<Frame&>(c);
            if (frame.onClick) m_host.dispatch(frame.onClick);
        }
    }

    void setPressed(Control* c) {
        if (m_pressed == c) return;
        if (m_pressed) controlChanged(*m_pressed, Prop::Caption);
        m_pressed = c;
        if (c) controlChanged(*c, Prop::Caption);
    }

    int indexOf(const Control& c) const {
        for (std::size_t k = 0; k < m_order.size(); ++k)
            if (m_order[k] == &c) return static_cast<int>(k);
        return -1;
    }

    static bool containerShown(const Control& c) {
        return !c.container() || c.container()->shown();
    }

    RectF origin(const Control& c) const {
        return c.container() ? c.container()->bounds() : RectF{};
    }

    // The topmost control with a window of its own under the point, or null
    // for the form's surface.
    Control* hit(float x, float y) const {
        const auto& controls = m_form.controls();
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            Control* c = *it;
            if (!c->takesOwnMouse() || !c->shown() || !containerShown(*c)) continue;
            const RectF r = c->kind() == Kind::Label ? labelBox(static_cast<Label&>(*c))
                                                     : placed(*c, c->bounds());
            if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) return c;
        }
        return nullptr;
    }

    RectF placed(const Control& c, RectF r) const {
        const RectF o = origin(c);
        r.left += o.left;
        r.top += o.top;
        return r;
    }

    // A label's own area, in twips of its form: its design box, or for one
    // sized to its text, the text's box anchored by the alignment.
    RectF labelBox(const Label& l) const {
        RectF box = placed(l, l.bounds());
        if (!l.AutoSize) return box;
        const std::string font = cssFont(l.Font, 1);
        const auto texts = lines(l.Caption);
        double widest = 0;
        for (const std::string& t : texts)
            if (!t.empty()) widest = std::max(widest, inkWidth(m_bridge.measure(font, t)));
        const int frame = l.Border ? 1 : 0;
        const double w = (std::ceil(widest) + 2 * frame) * kTwipsPerPixel;
        const double h =
            (m_bridge.lineMetrics(font).height() * static_cast<double>(texts.size()) + 2 * frame) *
            kTwipsPerPixel;
        double x = box.left;
        if (l.Alignment == Alignment::Center)
            x = box.left + (box.width - w) / 2;
        else if (l.Alignment == Alignment::Right)
            x = box.left + box.width - w;
        return {static_cast<float>(x), box.top, static_cast<float>(w), static_cast<float>(h)};
    }

    // --- Items: what the page draws for a control, in device pixels.

    Box device(double x, double y, double w, double h) const {
        const double l = pageRound(x * m_k), t = pageRound(y * m_k);
        const double r = std::max(l + 1, pageRound((x + w) * m_k));
        const double b = std::max(t + 1, pageRound((y + h) * m_k));
        return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                static_cast<int>(b - t)};
    }
    Box device(const RectF& r) const { return device(r.left, r.top, r.width, r.height); }

    val item(Control& c, Box& bounds) const {
        val it = val::object();
        const bool visible = c.shown() && (c.paintedByForm() || containerShown(c));
        it.set("visible", visible);
        switch (c.kind()) {
            case Kind::Shape:
                shapeItem(static_cast<Shape&>(c), it, bounds);
                break;
            case Kind::Line:
                lineItem(static_cast<Line&>(c), it, bounds);
                break;
            case Kind::Frame: {
                bounds = device(c.bounds());
                it.set("kind", "frame");
                it.set("box", array(bounds));
                it.set("px", m_px);
                it.set("back", css(m_form.BackColor));
                break;
            }
            case Kind::Image: {
                const auto& i = static_cast<Image&>(c);
                bounds = device(placed(c, c.bounds()));
                it.set("kind", "image");
                it.set("box", array(bounds));
                it.set("picture", address(i.Picture));
                it.set("stretch", i.Stretch);
                it.set("scale", m_scale * m_ratio);
                break;
            }
            case Kind::Label:
                labelItem(static_cast<Label&>(c), it, bounds);
                break;
            case Kind::CommandButton:
                buttonItem(static_cast<CommandButton&>(c), it, bounds);
                break;
            default:
                break;
        }
        it.set("bounds", array(bounds));
        if (!visible) bounds = {};
        return it;
    }

    void shapeItem(const Shape& s, val& it, Box& bounds) const {
        if (s.Style != ShapeKind::Circle) {
            bounds = device(s.bounds());
            it.set("kind", "rect");
            it.set("box", array(bounds));
            it.set("border", css(s.BorderColor));
            it.set("fill", s.Filled ? css(s.FillColor) : "");
            it.set("px", m_px);
            return;
        }
        // In the box's shorter side, centred, antialiased at the device's resolution.
        const double dia = std::min(s.Width, s.Height) * m_k;
        const double cx = (s.Left + s.Width / 2.0) * m_k, cy = (s.Top + s.Height / 2.0) * m_k;
        it.set("kind", "circle");
        it.set("cx", cx);
        it.set("cy", cy);
        it.set("r", std::max(0.5, dia / 2 - m_ratio / 2));
        it.set("fill", s.Filled ? css(s.FillColor) : "");
        it.set("border", css(s.BorderColor));
        it.set("lineWidth", m_ratio);
        const int l = static_cast<int>(std::floor(cx - dia / 2)) - 1;
        const int t = static_cast<int>(std::floor(cy - dia / 2)) - 1;
        bounds = {l, t, static_cast<int>(std::ceil(cx + dia / 2)) + 1 - l,
                  static_cast<int>(std::ceil(cy + dia / 2)) + 1 - t};
    }

    void lineItem(const Line& ln, val& it, Box& bounds) const {
        it.set("color", css(ln.BorderColor));
        if (ln.X1 == ln.X2 || ln.Y1 == ln.Y2) {
            const double l = pageRound(std::min(ln.X1, ln.X2) * m_k);
            const double t = pageRound(std::min(ln.Y1, ln.Y2) * m_k);
            const double w = std::max(m_px, pageRound(std::max(ln.X1, ln.X2) * m_k) - l);
            const double h = std::max(m_px, pageRound(std::max(ln.Y1, ln.Y2) * m_k) - t);
            bounds = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(w),
                      static_cast<int>(h)};
            it.set("kind", "bar");
            it.set("box", array(bounds));
            return;
        }
        it.set("kind", "line");
        it.set("x1", ln.X1 * m_k);
        it.set("y1", ln.Y1 * m_k);
        it.set("x2", ln.X2 * m_k);
        it.set("y2", ln.Y2 * m_k);
        it.set("lineWidth", m_ratio);
        const Box a = device(std::min(ln.X1, ln.X2), std::min(ln.Y1, ln.Y2), 0, 0);
        const Box b = device(std::max(ln.X1, ln.X2), std::max(ln.Y1, ln.Y2), 0, 0);
        const int pad = static_cast<int>(std::ceil(m_ratio)) + 1;
        bounds = {a.l - pad, a.t - pad, b.l - a.l + 2 * pad, b.t - a.t + 2 * pad};
    }

    void labelItem(const Label& l, val& it, Box& bounds) const {
        const Box b = device(labelBox(l));
        it.set("kind", "label");
        it.set("box", array(b));
        it.set("back", l.Transparent ? "" : css(l.BackColor));
        const double frame = l.Border ? m_px : 0;
        it.set("frame", frame);
        it.set("frameColor", css(Color::windowText()));
        const std::string font = cssFont(l.Font, m_scale * m_ratio);
        const LineMetrics m = m_bridge.lineMetrics(font);
        const auto texts = lines(l.Caption);
        const double n = static_cast<double>(texts.size());
        // At the top, as laid out; a face taller than the box (judged at the
        // desktop's scale, so alike at every scale) is centred in it instead.
        const double unscaled = m_bridge.lineMetrics(cssFont(l.Font, 1)).height() * n;
        const double innerUnscaled = l.Height / kTwipsPerPixel - (l.Border ? 2 : 0);
        double y = b.t + frame;
        if (!l.AutoSize && unscaled > innerUnscaled) y = b.t + (b.h - m.height() * n) / 2;
        if (!l.AutoSize) {
            it.set("clip",
                   array({static_cast<int>(b.l + frame), static_cast<int>(b.t + frame),
                          static_cast<int>(b.w - 2 * frame), static_cast<int>(b.h - 2 * frame)}));
            bounds = b;
        } else {
            it.set("clip", val::null());
            bounds = {0, 0, m_width, m_height};
        }
        it.set("font", font);
        it.set("color", css(l.ForeColor));
        const char* align = l.Alignment == Alignment::Center  ? "center"
                            : l.Alignment == Alignment::Right ? "right"
                                                              : "left";
        it.set("align", align);
        it.set("x", l.Alignment == Alignment::Center  ? b.l + b.w / 2.0
                    : l.Alignment == Alignment::Right ? b.l + b.w - frame
                                                      : b.l + frame);
        const double clear = 2 * m_scale * m_ratio;
        const double inner = b.w - 2 * frame - 2 * clear;
        val out = val::array();
        for (const std::string& t : texts) {
            // Wider than its box in the face that loaded: condensed just enough to fit, never
            // clipped.
            const double needed = inkWidth(m_bridge.measure(font, t));
            const double squeeze =
                !l.AutoSize && needed > inner && needed > 0 ? std::max(0.5, inner / needed) : 1;
            val line = val::object();
            line.set("text", t);
            line.set("y", y + m.ascent);
            line.set("squeeze", squeeze);
            out.call<void>("push", line);
            y += m.height();
        }
        it.set("lines", out);
        it.set("thicken", thickened(l.Font)
                              ? std::max(0.5, l.Font.points * 96.0 / 72.0 * m_scale * m_ratio / 24)
                              : 0.0);
    }

    void buttonItem(const CommandButton& c, val& it, Box& bounds) const {
        bounds = device(placed(c, c.bounds()));
        const bool down = m_pressed == &c;
        it.set("kind", "button");
        it.set("box", array(bounds));
        it.set("face", css(c.BackColor));
        it.set("px", m_px);
        it.set("down", down);
        const std::string font = cssFont(c.Font, m_scale * m_ratio);
        const LineMetrics m = m_bridge.lineMetrics(font);
        const double shift = down ? m_px : 0;
        it.set("font", font);
        it.set("color", "#000000");
        it.set("align", "center");
        it.set("thicken", 0);
        it.set("x", bounds.l + bounds.w / 2.0 + shift);
        val out = val::array();
        if (!c.Caption.get().empty()) {
            val line = val::object();
            line.set("text", c.Caption.get());
            line.set("y", bounds.t + (bounds.h - m.height()) / 2 + m.ascent + shift);
            line.set("squeeze", 1);
            out.call<void>("push", line);
        }
        it.set("lines", out);
    }

    int m_id;
    Form& m_form;
    const Bridge& m_bridge;
    Host& m_host;
    long long& m_raised;
    long long m_raisedAt = 0;
    bool m_titleCard = false;
    float m_fitWidth = 0, m_fitHeight = 0;
    bool m_shown = false;
    double m_scale = 1, m_ratio = 1, m_k = 1.0 / kTwipsPerPixel, m_px = 1;
    int m_width = 1, m_height = 1;
    std::vector<Control*> m_order;  // the controls that show, in paint order
    std::vector<Box> m_bounds;      // what each item covered when last sent
    std::vector<bool> m_dirty;
    bool m_all = true;
    std::optional<Control*> m_grab;  // null inside: the form's surface has it
    Control* m_pressed = nullptr;
    bool m_framePressed = false;
    bool m_spaceDown = false;
};

PageView::PageView(const Bridge& bridge, const Layout& layout)
    : m_bridge(bridge), m_layout(layout), m_viewport(bridge.viewport()) {}

PageView::~PageView() = default;

void PageView::attach(Form& form) {
    auto canvas = std::make_unique<FormCanvas>(static_cast<int>(m_canvases.size()), form, m_bridge,
                                               m_layout, *m_host, m_raised);
    canvas->fit(m_viewport);
    m_canvases.push_back(std::move(canvas));
}

FormCanvas* PageView::front() const {
    FormCanvas* front = nullptr;
    for (const auto& c : m_canvases)
        if (c->shown() && (!front || c->raisedAt() > front->raisedAt())) front = c.get();
    return front;
}

void PageView::pointer(int formId, const DomPointer& event) {
    if (formId < 0 || formId >= static_cast<int>(m_canvases.size())) return;
    m_canvases[static_cast<std::size_t>(formId)]->pointer(event);
}

void PageView::space(bool down, bool repeat) {
    if (FormCanvas* f = front()) f->space(down, repeat);
}

void PageView::viewportChanged(const Viewport& viewport) {
    m_viewport = viewport;
    for (auto& c : m_canvases) c->fit(viewport);
}

void PageView::facesChanged() {
    for (auto& c : m_canvases) c->remeasure();
}

void PageView::flush() {
    for (auto& c : m_canvases) c->flush();
}

}  // namespace host::web
