/*
 * Keeps one canvas per form in step with the form's controls. A property write, a press or a new
 * fit marks items dirty and grows a pending area; nothing is drawn until flush() sends the dirty
 * items and then one repaint. Input runs the other way, from the page through PageView to a
 * canvas's router. A control's place in m_order is also its item number on the page and its index
 * in m_dirty and m_labels, so the three must stay the same length and order.
 */
#include "pageview.h"

#include <emscripten/val.h>

#include <algorithm>
#include <string>

#include "bridge.h"
#include "host/controls.h"
#include "host/form.h"
#include "host/host.h"
#include "pageitems.h"
#include "view/boxes.h"
#include "view/labelbox.h"
#include "view/repaint.h"
#include "view/router.h"
#include "view/twips.h"

namespace host::web {

using emscripten::val;
using view::kTwipsPerPixel;

// One form's canvas: its fit in the window, one item for each control that
// shows, in paint order (the form's own shapes and lines, then the controls
// with a window of their own), and the form's pointer routing.
class FormCanvas final : public FormView, private view::ControlBoxes, private view::FormCalls {
public:
    // The router and the base get references to this object while it is still being built. The
    // arrays are sized before the labels are laid out into them, and the form is given its view
    // last, so its notifications find the labels measured.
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
        // Two passes give the paint order: what the form paints itself lies under the controls
        // that take their own mouse. A control in neither group gets no item, and indexOf answers
        // -1 for it.
        for (Control* c : form.controls())
            if (c->paintedByForm()) m_order.push_back(c);
        for (Control* c : form.controls())
            if (c->takesOwnMouse()) m_order.push_back(c);
        m_dirty.assign(m_order.size(), true);
        m_labels.resize(m_order.size());
        val desc = val::object();
        desc.set("caption", form.Caption);
        desc.set("titleCard", view::isTitleCard(form));
        desc.set("back", cssColor(form.BackColor));
        desc.set("picture", pageAddress(form.Picture));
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

    // Runs while the old value still stands and adds the area the control is about to leave;
    // controlChanged adds the one it then covers. Without the first, a moved control would leave
    // its old picture behind.
    void controlChanging(Control& c, Prop prop) override {
        if (view::repaints(c, prop)) repaint(view::repaintArea(c, *this));
    }
    void controlChanged(Control& c, Prop prop) override {
        if (!view::repaints(c, prop)) return;
        const int k = indexOf(c);
        if (k < 0) return;
        // Laid out before the repaint below, because boxOf reads the label's new box from
        // m_labels.
        if (c.kind() == Kind::Label && prop == Prop::Caption) layOutLabel(k);
        m_dirty[static_cast<std::size_t>(k)] = true;
        repaint(view::repaintArea(c, *this));
    }
    void showForm() override {
        m_shown = true;
        // The counter belongs to PageView and is shared by its canvases, so the numbers can be
        // compared between forms and no two raises are equal.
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
        CanvasScale& at = m_at;
        // The smaller ratio wins, so both sides fit. A fit client of 9600 x 7200 twips is 640 x
        // 480 logical pixels; in an 800 x 600 window the scale is 1.25.
        at.scale = std::min(v.width / (m_fitClient.width / kTwipsPerPixel),
                            v.height / (m_fitClient.height / kTwipsPerPixel));
        at.ratio = v.ratio;
        const double cssW =
            std::max(1.0, pageRound(m_form.ClientWidth / kTwipsPerPixel * at.scale));
        const double cssH =
            std::max(1.0, pageRound(m_form.ClientHeight / kTwipsPerPixel * at.scale));
        // Taken from the rounded CSS width rather than from the scale, so that the client's right
        // edge meets the canvas's edge. With 9600 twips shown 800 CSS pixels wide at ratio 1.5, k
        // is 1.5 * 800 / 640 / 15 = 0.125, and 9600 * 0.125 is the canvas's 1200 device pixels.
        at.k = at.ratio * cssW / (m_form.ClientWidth / kTwipsPerPixel) / kTwipsPerPixel;
        at.px = std::max(1.0, pageRound(at.ratio));
        at.width = static_cast<int>(pageRound(cssW * at.ratio));
        at.height = static_cast<int>(pageRound(cssH * at.ratio));
        val place = val::object();
        place.set("cssWidth", cssW);
        place.set("cssHeight", cssH);
        place.set("left", pageRound((v.width - cssW) / 2));
        place.set("top", pageRound((v.height - cssH) / 2));
        place.set("width", at.width);
        place.set("height", at.height);
        place.set("pictureScale", kTwipsPerPixel * at.k);
        m_bridge.placeForm(m_id, place);
        // Items are in device pixels, so a new scale outdates each of them. The label layouts
        // stay, being independent of the window.
        everything();
    }

    // Every measurement again: a face came in.
    void remeasure() {
        layOutLabels();
        everything();
    }

    // Items go before the repaint, so that the page draws the area from current ones. Both the
    // flags and the area are cleared, and a second call with no change between sends nothing.
    void flush() {
        for (std::size_t k = 0; k < m_order.size(); ++k) {
            if (!m_dirty[k]) continue;
            m_dirty[k] = false;
            const Control& c = *m_order[k];
            ItemPlace place{boxOf(c), nullptr, m_router.pressed() == &c, m_form.BackColor};
            if (c.kind() == Kind::Label) place.label = &m_labels[k];
            m_bridge.setItem(m_id, static_cast<int>(k), pageItem(c, place, m_at, m_measure).value);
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
        // With no push button showing, focus is null and the router still hears of the key.
        m_router.key(down ? view::KeyAction::Down : view::KeyAction::Up, repeat, focus);
    }

private:
    // Where each control lies in the client: a label as its layout put it.
    RectF boxOf(const Control& c) const override {
        // Labels use the laid-out box, in desktop pixels relative to the container: a left of 10
        // in a frame at 300 twips gives 300 + 10 * 15 = 450.
        const int k = c.kind() == Kind::Label ? indexOf(c) : -1;
        if (k < 0) return view::clientBounds(c);
        const view::PixelRect& box = m_labels[static_cast<std::size_t>(k)].box;
        const RectF parent = c.container() ? view::clientBounds(*c.container()) : RectF{};
        return {parent.left + box.left * kTwipsPerPixel, parent.top + box.top * kTwipsPerPixel,
                box.width * kTwipsPerPixel, box.height * kTwipsPerPixel};
    }

    void pressedChanged(const Control* pressed) override {
        // The router names only the new button, so the one last drawn down is remembered here and
        // both are redrawn. Either may be null.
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
        m_area = {0, 0, m_at.width, m_at.height};
    }

    void repaint(const RectF& twips) {
        // CSS pixels per logical pixel as the rounded canvas has them: 0.125 * 15 / 1.5 = 1.25.
        const double scale = m_at.k * kTwipsPerPixel / m_at.ratio;
        const view::PixelRect r = view::repaintPixels(twips, scale, m_at.ratio, 0, 0);
        const auto device = [this](int v) { return static_cast<int>(pageRound(v * m_at.ratio)); };
        // Edges are rounded, not the width: at ratio 1.5, edges 3 and 6 become 5 and 9, a width of
        // 4.
        const int l = device(r.left), t = device(r.top);
        m_area = m_area.united({l, t, device(r.right()) - l, device(r.bottom()) - t});
    }

    int indexOf(const Control& c) const {
        for (std::size_t k = 0; k < m_order.size(); ++k)
            if (m_order[k] == &c) return static_cast<int>(k);
        return -1;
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
    CanvasScale m_at;
    std::vector<Control*> m_order;            // the controls that show, in paint order
    std::vector<view::LabelLayout> m_labels;  // by paint index, for the labels
    std::vector<bool> m_dirty;
    DeviceBox m_area;  // to repaint at the next flush
    const Control* m_drawnPressed = nullptr;
};

PageView::PageView(const Bridge& bridge, const view::Layout& layout)
    : m_bridge(bridge), m_layout(layout), m_measure(bridge), m_viewport(bridge.viewport()) {}

// Defined here, where FormCanvas is complete, as unique_ptr needs to delete it.
PageView::~PageView() = default;

void PageView::attach(Form& form) {
    // The id is the index the canvas is about to take, which pointer() relies on. serve() must
    // have set m_host by now, since it is dereferenced.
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
    // The id comes from the page; one that matches no canvas is ignored.
    if (formId < 0 || formId >= static_cast<int>(m_canvases.size())) return;
    m_canvases[static_cast<std::size_t>(formId)]->pointer(event);
}

void PageView::space(bool down, bool repeat) {
    if (FormCanvas* f = front()) f->space(down, repeat);
}

void PageView::viewportChanged(const Viewport& viewport) {
    // Kept for forms attached later, which are fitted to it at once.
    m_viewport = viewport;
    for (auto& c : m_canvases) c->fit(viewport);
}

void PageView::facesChanged() {
    // The cache goes first, or the labels would be laid out again from the old face's widths.
    m_measure.forget();
    for (auto& c : m_canvases) c->remeasure();
}

void PageView::flush() {
    for (auto& c : m_canvases) c->flush();
}

}  // namespace host::web
