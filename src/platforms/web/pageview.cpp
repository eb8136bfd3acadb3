#include "pageview.h"

#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridge.h"
#include "host/controls.h"
#include "host/form.h"
#include "host/host.h"
#include "view/boxes.h"
#include "view/faces.h"
#include "view/labelbox.h"
#include "view/lines.h"
#include "view/repaint.h"
#include "view/router.h"
#include "view/twips.h"

namespace host::web {

using emscripten::val;
using view::kTwipsPerPixel;

std::string cssFont(const view::FontRequest& font) {
    const Font& f = *font.font;
    return std::string(f.italic ? "italic " : "") + (f.bold ? "700 " : "") +
           std::to_string(font.pixelSize) + "px \"" + f.family + "\", sans-serif";
}

view::InkExtents PageMeasure::measureLine(const view::FontRequest& font,
                                          std::string_view line) const {
    std::string key = cssFont(font);
    key += '\n';
    key += line;
    auto it = m_lines.find(key);
    if (it == m_lines.end()) {
        const MeasuredLine m = m_bridge.measure(cssFont(font), std::string(line));
        // The canvas reports how far the ink reaches left of the origin as a
        // positive distance.
        it = m_lines.emplace(std::move(key), view::InkExtents{m.advance, -m.left, m.right}).first;
    }
    const double s = font.stretch / 100.0;
    return {it->second.advance * s, it->second.inkLeft * s, it->second.inkRight * s};
}

const PageMeasure::Metrics& PageMeasure::metrics(const std::string& font) const {
    auto it = m_metrics.find(font);
    if (it == m_metrics.end()) {
        const LineMetrics m = m_bridge.lineMetrics(font);
        it = m_metrics.emplace(font, Metrics{m.ascent, m.descent}).first;
    }
    return it->second;
}

double PageMeasure::textHeight(const view::FontRequest& font, int lines) const {
    const Metrics& m = metrics(cssFont(font));
    return (m.ascent + m.descent) * lines;
}

double PageMeasure::ascent(const view::FontRequest& font) const {
    return metrics(cssFont(font)).ascent;
}

void PageMeasure::forget() {
    m_lines.clear();
    m_metrics.clear();
}

namespace {

// As the page's Math.round, so that a box lands on the pixels it always did.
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

// A resource path (":/assets/x.png") as the page's address (assets/x.png).
std::string address(const std::string& picture) {
    return picture.rfind(":/", 0) == 0 ? picture.substr(2) : picture;
}

// An area of a canvas in device pixels.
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

val textLine(std::string_view text, double y, double squeeze) {
    val line = val::object();
    line.set("text", std::string(text));
    line.set("y", y);
    line.set("squeeze", squeeze);
    return line;
}

}  // namespace

// One form's canvas: its fit in the window, one item for each control that
// shows, in paint order (the form's own shapes and lines, then the controls
// with a window of their own), and the form's pointer routing.
class FormCanvas final : public FormView, private view::ControlBoxes, private view::FormCalls {
public:
    FormCanvas(int id, Form& form, const Bridge& bridge, const PageMeasure& measure,
               const view::Layout& layout, Host& host, long long& raised)
        : view::FormCalls(host, form),
          m_id(id),
          m_form(form),
          m_bridge(bridge),
          m_measure(measure),
          m_raised(raised),
          m_fitClient(view::fitClient(form, layout)),
          m_router(form, *this, *this) {
        for (Control* c : form.controls())
            if (c->paintedByForm()) m_order.push_back(c);
        for (Control* c : form.controls())
            if (c->takesOwnMouse()) m_order.push_back(c);
        m_dirty.assign(m_order.size(), true);
        m_labels.resize(m_order.size());
        val desc = val::object();
        desc.set("caption", form.Caption);
        desc.set("titleCard", view::isTitleCard(form));
        desc.set("back", css(form.BackColor));
        desc.set("picture", address(form.Picture));
        m_bridge.attachForm(m_id, desc);
        layOutLabels();
        form.setView(this);
    }
    ~FormCanvas() { m_form.setView(nullptr); }
    FormCanvas(const FormCanvas&) = delete;
    FormCanvas& operator=(const FormCanvas&) = delete;

    bool shown() const { return m_shown; }
    // When it was last brought to the front: the latest is in front.
    long long raisedAt() const { return m_raisedAt; }

    void controlChanging(Control& c, Prop prop) override {
        if (view::repaints(c, prop)) repaint(view::repaintArea(c, *this));
    }
    void controlChanged(Control& c, Prop prop) override {
        if (!view::repaints(c, prop)) return;
        const int k = indexOf(c);
        if (k < 0) return;
        if (c.kind() == Kind::Label && prop == Prop::Caption) layOutLabel(k);
        m_dirty[static_cast<std::size_t>(k)] = true;
        repaint(view::repaintArea(c, *this));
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

    // The scale that fits the form's client (a title card: the one it leads
    // to) in the window, and the canvas at it in whole device pixels.
    void fit(const Viewport& v) {
        m_scale = std::min(v.width / (m_fitClient.width / kTwipsPerPixel),
                           v.height / (m_fitClient.height / kTwipsPerPixel));
        m_ratio = v.ratio;
        const double cssW = std::max(1.0, pageRound(m_form.ClientWidth / kTwipsPerPixel * m_scale));
        const double cssH =
            std::max(1.0, pageRound(m_form.ClientHeight / kTwipsPerPixel * m_scale));
        // Device pixels a twip, as the canvas's width makes it.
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
        everything();
    }

    // Every measurement again: a face came in.
    void remeasure() {
        layOutLabels();
        everything();
    }

    void flush() {
        for (std::size_t k = 0; k < m_order.size(); ++k) {
            if (!m_dirty[k]) continue;
            m_dirty[k] = false;
            m_bridge.setItem(m_id, static_cast<int>(k), item(*m_order[k]));
        }
        if (!m_area.empty()) m_bridge.repaint(m_id, m_area.l, m_area.t, m_area.w, m_area.h);
        m_area = {};
    }

    void pointer(const DomPointer& e) {
        m_router.pointer(toPointerEvent(e, m_form.ClientWidth, m_form.ClientHeight));
    }

    // Space on the form in front: its first push button that shows has the focus.
    void space(bool down, bool repeat) {
        Control* focus = nullptr;
        for (Control* c : m_form.controls()) {
            if (c->kind() == Kind::CommandButton && c->shown()) {
                focus = c;
                break;
            }
        }
        m_router.key(down ? view::KeyAction::Down : view::KeyAction::Up, repeat, focus);
    }

private:
    // Where each control lies in the client: a label as its layout put it.
    RectF boxOf(const Control& c) const override {
        const int k = c.kind() == Kind::Label ? indexOf(c) : -1;
        if (k < 0) return view::clientBounds(c);
        const view::PixelRect& box = m_labels[static_cast<std::size_t>(k)].box;
        const RectF parent = c.container() ? view::clientBounds(*c.container()) : RectF{};
        return {parent.left + box.left * kTwipsPerPixel, parent.top + box.top * kTwipsPerPixel,
                box.width * kTwipsPerPixel, box.height * kTwipsPerPixel};
    }

    void pressedChanged(const Control* pressed) override {
        for (const Control* c : {m_drawnPressed, pressed}) {
            const int k = c ? indexOf(*c) : -1;
            if (k < 0) continue;
            m_dirty[static_cast<std::size_t>(k)] = true;
            repaint(view::repaintArea(*c, *this));
        }
        m_drawnPressed = pressed;
    }

    // Labels are laid out at the desktop's scale, where a twip is exactly a
    // fifteenth of a pixel, and drawn from that at the form's.
    void layOutLabel(int k) {
        const auto& l = static_cast<const Label&>(*m_order[static_cast<std::size_t>(k)]);
        m_labels[static_cast<std::size_t>(k)] =
            view::layOutLabel(l, view::toPixelRect(l.bounds(), 1), 1, m_measure);
    }
    void layOutLabels() {
        for (std::size_t k = 0; k < m_order.size(); ++k)
            if (m_order[k]->kind() == Kind::Label) layOutLabel(static_cast<int>(k));
    }

    void everything() {
        m_dirty.assign(m_order.size(), true);
        m_area = {0, 0, m_width, m_height};
    }

    void repaint(const RectF& twips) {
        const double scale = m_k * kTwipsPerPixel / m_ratio;
        const view::PixelRect r = view::repaintPixels(twips, scale, m_ratio, 0, 0);
        const auto device = [this](int v) { return static_cast<int>(pageRound(v * m_ratio)); };
        const int l = device(r.left), t = device(r.top);
        m_area = m_area.united({l, t, device(r.right()) - l, device(r.bottom()) - t});
    }

    int indexOf(const Control& c) const {
        for (std::size_t k = 0; k < m_order.size(); ++k)
            if (m_order[k] == &c) return static_cast<int>(k);
        return -1;
    }

    // Whole device pixels for a box in twips: edges that do not shimmer at 1.25 or 1.5.
    Box device(double x, double y, double w, double h) const {
        const double l = pageRound(x * m_k), t = pageRound(y * m_k);
        const double r = std::max(l + 1, pageRound((x + w) * m_k));
        const double b = std::max(t + 1, pageRound((y + h) * m_k));
        return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                static_cast<int>(b - t)};
    }
    Box device(const RectF& r) const { return device(r.left, r.top, r.width, r.height); }

    // --- Items: what the page draws for a control, in device pixels, with
    // the area that drawing covers.

    val item(const Control& c) const {
        val it = val::object();
        Box bounds;
        switch (c.kind()) {
            case Kind::Shape:
                bounds = shapeItem(static_cast<const Shape&>(c), it);
                break;
            case Kind::Line:
                bounds = lineItem(static_cast<const Line&>(c), it);
                break;
            case Kind::Frame:
                bounds = device(boxOf(c));
                it.set("kind", "frame");
                it.set("box", array(bounds));
                it.set("px", m_px);
                it.set("back", css(m_form.BackColor));
                break;
            case Kind::Image: {
                const auto& i = static_cast<const Image&>(c);
                bounds = device(boxOf(c));
                it.set("kind", "image");
                it.set("box", array(bounds));
                it.set("picture", address(i.Picture));
                it.set("stretch", i.Stretch);
                it.set("scale", m_scale * m_ratio);
                break;
            }
            case Kind::Label:
                bounds = labelItem(static_cast<const Label&>(c), it);
                break;
            case Kind::CommandButton:
                bounds = buttonItem(static_cast<const CommandButton&>(c), it);
                break;
            default:
                break;
        }
        const bool inside = c.paintedByForm() || !c.container() || c.container()->shown();
        it.set("visible", c.shown() && inside);
        it.set("bounds", array(bounds));
        return it;
    }

    Box shapeItem(const Shape& s, val& it) const {
        it.set("fill", s.Filled ? css(s.FillColor) : "");
        it.set("border", css(s.BorderColor));
        if (s.Style != ShapeKind::Circle) {
            const Box b = device(s.bounds());
            it.set("kind", "rect");
            it.set("box", array(b));
            it.set("px", m_px);
            return b;
        }
        // In the box's shorter side, centred, antialiased at the device's resolution.
        const double dia = std::min(s.Width, s.Height) * m_k;
        const double cx = (s.Left + s.Width / 2.0) * m_k, cy = (s.Top + s.Height / 2.0) * m_k;
        it.set("kind", "circle");
        it.set("cx", cx);
        it.set("cy", cy);
        it.set("r", std::max(0.5, dia / 2 - m_ratio / 2));
        it.set("lineWidth", m_ratio);
        const int l = static_cast<int>(std::floor(cx - dia / 2)) - 1;
        const int t = static_cast<int>(std::floor(cy - dia / 2)) - 1;
        return {l, t, static_cast<int>(std::ceil(cx + dia / 2)) + 1 - l,
                static_cast<int>(std::ceil(cy + dia / 2)) + 1 - t};
    }

    Box lineItem(const Line& ln, val& it) const {
        it.set("color", css(ln.BorderColor));
        const double x1 = std::min(ln.X1, ln.X2), x2 = std::max(ln.X1, ln.X2);
        const double y1 = std::min(ln.Y1, ln.Y2), y2 = std::max(ln.Y1, ln.Y2);
        if (ln.X1 == ln.X2 || ln.Y1 == ln.Y2) {
            const double l = pageRound(x1 * m_k), t = pageRound(y1 * m_k);
            const Box b{static_cast<int>(l), static_cast<int>(t),
                        static_cast<int>(std::max(m_px, pageRound(x2 * m_k) - l)),
                        static_cast<int>(std::max(m_px, pageRound(y2 * m_k) - t))};
            it.set("kind", "bar");
            it.set("box", array(b));
            return b;
        }
        it.set("kind", "line");
        it.set("x1", ln.X1 * m_k);
        it.set("y1", ln.Y1 * m_k);
        it.set("x2", ln.X2 * m_k);
        it.set("y2", ln.Y2 * m_k);
        it.set("lineWidth", m_ratio);
        const int pad = static_cast<int>(std::ceil(m_ratio)) + 1;
        const int l = static_cast<int>(std::floor(x1 * m_k)) - pad;
        const int t = static_cast<int>(std::floor(y1 * m_k)) - pad;
        return {l, t, static_cast<int>(std::ceil(x2 * m_k)) + pad - l,
                static_cast<int>(std::ceil(y2 * m_k)) + pad - t};
    }

    // The caption in the label's layout at the desktop's scale, drawn at the
    // form's: condensed there to fit between the clear columns.
    Box labelItem(const Label& l, val& it) const {
        const view::LabelLayout& layout = m_labels[static_cast<std::size_t>(indexOf(l))];
        const Box b = device(boxOf(l));
        const double drawScale = m_scale * m_ratio;
        const double frame = layout.borderPx > 0 ? m_px : 0;
        it.set("kind", "label");
        it.set("box", array(b));
        it.set("back", l.Transparent ? "" : css(l.BackColor));
        it.set("frame", frame);
        it.set("frameColor", css(Color::windowText()));
        const auto texts = view::splitLines(l.Caption.get());
        view::FontRequest font = view::fontAt(l.Font, drawScale);
        const double clear = view::kLabelClearPx * drawScale;
        if (!l.AutoSize)
            font = view::fitFont(m_measure, font, l.Caption.get(), b.w - 2 * frame - 2 * clear);
        const view::FontRequest upright{font.font, font.pixelSize, 100};
        const double lineHeight = m_measure.textHeight(upright, 1);
        double y = b.t + frame;
        if (layout.centredVertically)
            y = b.t + (b.h - lineHeight * static_cast<double>(texts.size())) / 2;
        it.set("font", cssFont(upright));
        it.set("color", css(l.ForeColor));
        it.set("align", l.Alignment == Alignment::Center  ? "center"
                        : l.Alignment == Alignment::Right ? "right"
                                                          : "left");
        it.set("x", l.Alignment == Alignment::Center  ? b.l + b.w / 2.0
                    : l.Alignment == Alignment::Right ? b.l + b.w - frame
                                                      : b.l + frame);
        val out = val::array();
        const double ascent = m_measure.ascent(upright);
        for (const std::string_view t : texts) {
            out.call<void>("push", textLine(t, y + ascent, font.stretch / 100.0));
            y += lineHeight;
        }
        it.set("lines", out);
        it.set("thicken", thickening(l.Font, drawScale));
        if (l.AutoSize) {
            // Drawn unclipped: its ink may reach past its box.
            it.set("clip", val::null());
            return {0, 0, m_width, m_height};
        }
        const Box inner{static_cast<int>(b.l + frame), static_cast<int>(b.t + frame),
                        static_cast<int>(b.w - 2 * frame), static_cast<int>(b.h - 2 * frame)};
        it.set("clip", array(inner));
        return b;
    }

    // A face whose file lacks the bold the game asks for is thickened by a
    // stroke of about a 24th of its size, as FreeType emboldens on the desktop.
    static double thickening(const Font& f, double drawScale) {
        const view::Face* face = view::faceNamed(f.family);
        if (!face || !face->emboldened() || !f.bold) return 0;
        return std::max(0.5, f.points * 96.0 / 72.0 * drawScale / 24);
    }

    Box buttonItem(const CommandButton& c, val& it) const {
        const Box b = device(boxOf(c));
        const bool down = m_router.pressed() == &c;
        it.set("kind", "button");
        it.set("box", array(b));
        it.set("face", css(c.BackColor));
        it.set("px", m_px);
        it.set("down", down);
        const view::FontRequest font = view::fontAt(c.Font, m_scale * m_ratio);
        const double shift = down ? m_px : 0;
        it.set("font", cssFont(font));
        it.set("color", "#000000");
        it.set("align", "center");
        it.set("thicken", 0);
        it.set("x", b.l + b.w / 2.0 + shift);
        val out = val::array();
        if (!c.Caption.get().empty()) {
            const double h = m_measure.textHeight(font, 1);
            out.call<void>(
                "push",
                textLine(c.Caption.get(), b.t + (b.h - h) / 2 + m_measure.ascent(font) + shift, 1));
        }
        it.set("lines", out);
        return b;
    }

    int m_id;
    Form& m_form;
    const Bridge& m_bridge;
    const PageMeasure& m_measure;
    long long& m_raised;
    long long m_raisedAt = 0;
    view::TwipsSize m_fitClient;
    view::PointerRouter m_router;
    bool m_shown = false;
    double m_scale = 1, m_ratio = 1, m_k = 1.0 / kTwipsPerPixel, m_px = 1;
    int m_width = 1, m_height = 1;
    std::vector<Control*> m_order;            // the controls that show, in paint order
    std::vector<view::LabelLayout> m_labels;  // by paint index, for the labels
    std::vector<bool> m_dirty;
    Box m_area;  // to repaint at the next flush
    const Control* m_drawnPressed = nullptr;
};

PageView::PageView(const Bridge& bridge, const view::Layout& layout)
    : m_bridge(bridge), m_layout(layout), m_measure(bridge), m_viewport(bridge.viewport()) {}

PageView::~PageView() = default;

void PageView::attach(Form& form) {
    auto canvas = std::make_unique<FormCanvas>(static_cast<int>(m_canvases.size()), form, m_bridge,
                                               m_measure, m_layout, *m_host, m_raised);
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
    m_measure.forget();
    for (auto& c : m_canvases) c->remeasure();
}

void PageView::flush() {
    for (auto& c : m_canvases) c->flush();
}

}  // namespace host::web
