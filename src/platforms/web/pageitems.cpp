/*
 * Turns a control into the script object the page draws it from, together with the device-pixel
 * box it covers. pageItem picks a helper by the control's kind; the helper fills in the object and
 * returns the box, and pageItem then adds visibility and bounds. Positions go through CanvasScale,
 * while text is sized by the view layer's font rules and the page's own measurements.
 */
#include "pageitems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "pagemeasure.h"
#include "view/faces.h"
#include "view/lines.h"

namespace host::web {

using emscripten::val;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Edges thus round alike wherever they lie.
double pageRound(double v) {
    return std::floor(v + 0.5);
}

std::string cssColor(const Color& c) {
    switch (c.system) {
        case Color::System::WindowText:
            return "#000000";
        case Color::System::ButtonFace:
            return "#efefef";
        case Color::System::None:
            break;
    }
    // Room for '#', six digits and the closing NUL; the mask keeps the number to six digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c.rgb & 0xFFFFFF));
    return text;
}

// Drops a leading ":/", so ":/a/b.png" becomes "a/b.png"; other paths pass unchanged.
std::string pageAddress(const std::string& picture) {
    return picture.rfind(":/", 0) == 0 ? picture.substr(2) : picture;
}

// An empty box adds nothing, or its corner would stretch the union. {2,3,4,5} with {5,1,4,4} gives
// {2,1,7,7}: right edge 9 less 2, bottom edge 8 less 1.
DeviceBox DeviceBox::united(const DeviceBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int l2 = std::min(l, o.l), t2 = std::min(t, o.t);
    return {l2, t2, std::max(l + w, o.l + o.w) - l2, std::max(t + h, o.t + o.h) - t2};
}

// Rounds the edges and not the size, so boxes that touch in twips touch on the device too. With k
// 0.25, left 14 and width 10 run from 4 (3.5 rounded) to 6, so 2 pixels wide. Nothing gets thinner
// than one pixel.
DeviceBox CanvasScale::device(const RectF& r) const {
    const double l = pageRound(r.left * k), t = pageRound(r.top * k);
    const double right = std::max(l + 1, pageRound((r.left + r.width) * k));
    const double bottom = std::max(t + 1, pageRound((r.top + r.height) * k));
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(right - l),
            static_cast<int>(bottom - t)};
}

namespace {

val array(const DeviceBox& b) {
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

DeviceBox shapeItem(const Shape& s, const RectF& box, const CanvasScale& at, val& it) {
    it.set("fill", s.Filled ? cssColor(s.FillColor) : "");
    it.set("border", cssColor(s.BorderColor));
    if (s.Style != ShapeKind::Circle) {
        const DeviceBox b = at.device(box);
        it.set("kind", "rect");
        it.set("box", array(b));
        it.set("px", at.px);
        return b;
    }
    // In the box's shorter side, centred, antialiased at the device's resolution.
    const double dia = std::min(box.width, box.height) * at.k;
    const double cx = (box.left + box.width / 2.0) * at.k;
    const double cy = (box.top + box.height / 2.0) * at.k;
    it.set("kind", "circle");
    it.set("cx", cx);
    it.set("cy", cy);
    // The stroke is centred on the radius, so half its width comes off to keep the outer edge
    // within the diameter: 20 across at ratio 2 gives radius 9, reaching 10.
    it.set("r", std::max(0.5, dia / 2 - at.ratio / 2));
    it.set("lineWidth", at.ratio);
    // Rounded outward with a pixel to spare for the antialiased edge.
    const int l = static_cast<int>(std::floor(cx - dia / 2)) - 1;
    const int t = static_cast<int>(std::floor(cy - dia / 2)) - 1;
    return {l, t, static_cast<int>(std::ceil(cx + dia / 2)) + 1 - l,
            static_cast<int>(std::ceil(cy + dia / 2)) + 1 - t};
}

DeviceBox lineItem(const Line& ln, const CanvasScale& at, val& it) {
    it.set("color", cssColor(ln.BorderColor));
    const double x1 = std::min(ln.X1, ln.X2), x2 = std::max(ln.X1, ln.X2);
    const double y1 = std::min(ln.Y1, ln.Y2), y2 = std::max(ln.Y1, ln.Y2);
    if (ln.X1 == ln.X2 || ln.Y1 == ln.Y2) {
        // Along an axis: whole device pixels, a logical pixel thick.
        const double l = pageRound(x1 * at.k), t = pageRound(y1 * at.k);
        // The side without length takes the line's thickness: a vertical line has x2 equal to x1,
        // so its width is at.px.
        const DeviceBox b{static_cast<int>(l), static_cast<int>(t),
                          static_cast<int>(std::max(at.px, pageRound(x2 * at.k) - l)),
                          static_cast<int>(std::max(at.px, pageRound(y2 * at.k) - t))};
        it.set("kind", "bar");
        it.set("box", array(b));
        return b;
    }
    it.set("kind", "line");
    // The endpoints go as given; the sorted pairs serve only for the bounds, and would turn a
    // rising line into a falling one.
    it.set("x1", ln.X1 * at.k);
    it.set("y1", ln.Y1 * at.k);
    it.set("x2", ln.X2 * at.k);
    it.set("y2", ln.Y2 * at.k);
    it.set("lineWidth", at.ratio);
    // Allows for the stroke's thickness and antialiasing: a ratio of 1.5 pads by 3.
    const int pad = static_cast<int>(std::ceil(at.ratio)) + 1;
    const int l = static_cast<int>(std::floor(x1 * at.k)) - pad;
    const int t = static_cast<int>(std::floor(y1 * at.k)) - pad;
    return {l, t, static_cast<int>(std::ceil(x2 * at.k)) + pad - l,
            static_cast<int>(std::ceil(y2 * at.k)) + pad - t};
}

// A face whose file lacks the bold the game asks for is thickened by a
// stroke of about a 24th of its size, as FreeType emboldens on the desktop.
double thickening(const Font& f, double drawScale) {
    const view::Face* face = view::faceNamed(f.family);
    if (!face || !face->emboldened() || !f.bold) return 0;
    // Points become pixels at 96 to the inch: 12 points are 16, at drawScale 1.5 they are 24, and
    // the stroke is 1.
    return std::max(0.5, f.points * 96.0 / 72.0 * drawScale / 24);
}

// The caption in the label's layout at the desktop's scale, drawn at the
// form's: condensed there to fit between the clear columns.
DeviceBox labelItem(const Label& l, const ItemPlace& place, const CanvasScale& at,
                    const PageMeasure& measure, val& it) {
    const DeviceBox b = at.device(place.box);
    const double drawScale = at.scale * at.ratio;
    const double frame = place.label->borderPx > 0 ? at.px : 0;
    it.set("kind", "label");
    it.set("box", array(b));
    it.set("back", l.Transparent ? "" : cssColor(l.BackColor));
    it.set("frame", frame);
    it.set("frameColor", cssColor(Color::windowText()));
    const auto texts = view::splitLines(l.Caption.get());
    view::FontRequest font = view::fontAt(l.Font, drawScale);
    const double clear = view::kLabelClearPx * drawScale;
    // An AutoSize label isn't held to its box, so only the others are condensed, to the width left
    // between the frame and the clear columns on both sides.
    if (!l.AutoSize)
        font = view::fitFont(measure, font, l.Caption.get(), b.w - 2 * frame - 2 * clear);
    // Same size, uncondensed. The condensing travels apart, as each line's `squeeze` (a stretch of
    // 85 gives 0.85), so the font string must not hold it as well.
    const view::FontRequest upright{font.font, font.pixelSize, 100};
    const double lineHeight = measure.textHeight(upright, 1);
    double y = b.t + frame;
    // Centres the lines as one block: two lines of 15 in a box 40 high start 5 below its top.
    if (place.label->centredVertically)
        y = b.t + (b.h - lineHeight * static_cast<double>(texts.size())) / 2;
    it.set("font", cssFont(upright));
    it.set("color", cssColor(l.ForeColor));
    it.set("align", l.Alignment == Alignment::Center  ? "center"
                    : l.Alignment == Alignment::Right ? "right"
                                                      : "left");
    // The anchor that `align` refers to: the middle, or the left or right edge inside the frame.
    it.set("x", l.Alignment == Alignment::Center  ? b.l + b.w / 2.0
                : l.Alignment == Alignment::Right ? b.l + b.w - frame
                                                  : b.l + frame);
    val out = val::array();
    const double ascent = measure.ascent(upright);
    for (const std::string_view t : texts) {
        // `y` is the baseline, hence the ascent below the line's top.
        out.call<void>("push", textLine(t, y + ascent, font.stretch / 100.0));
        y += lineHeight;
    }
    it.set("lines", out);
    it.set("thicken", thickening(l.Font, drawScale));
    if (l.AutoSize) {
        // Drawn unclipped: its ink may reach past its box.
        it.set("clip", val::null());
        // Claims the whole canvas, as the ink's true reach isn't worked out here.
        return {0, 0, at.width, at.height};
    }
    // Text is clipped inside the frame, so it can't paint over the border.
    const DeviceBox inner{static_cast<int>(b.l + frame), static_cast<int>(b.t + frame),
                          static_cast<int>(b.w - 2 * frame), static_cast<int>(b.h - 2 * frame)};
    it.set("clip", array(inner));
    return b;
}

DeviceBox buttonItem(const CommandButton& c, const ItemPlace& place, const CanvasScale& at,
                     const PageMeasure& measure, val& it) {
    const DeviceBox b = at.device(place.box);
    it.set("kind", "button");
    it.set("box", array(b));
    it.set("face", cssColor(c.BackColor));
    it.set("px", at.px);
    it.set("down", place.pressed);
    const view::FontRequest font = view::fontAt(c.Font, at.scale * at.ratio);
    // A pressed button's caption moves right and down by the same step.
    const double shift = place.pressed ? at.px : 0;
    it.set("font", cssFont(font));
    it.set("color", "#000000");
    it.set("align", "center");
    it.set("thicken", 0);
    it.set("x", b.l + b.w / 2.0 + shift);
    val out = val::array();
    // With no caption, `lines` stays an empty array.
    if (!c.Caption.get().empty()) {
        const double h = measure.textHeight(font, 1);
        out.call<void>("push", textLine(c.Caption.get(),
                                        b.t + (b.h - h) / 2 + measure.ascent(font) + shift, 1));
    }
    it.set("lines", out);
    return b;
}

}  // namespace

Item pageItem(const Control& c, const ItemPlace& place, const CanvasScale& at,
              const PageMeasure& measure) {
    val it = val::object();
    DeviceBox covers;
    switch (c.kind()) {
        case Kind::Shape:
            covers = shapeItem(static_cast<const Shape&>(c), place.box, at, it);
            break;
        case Kind::Line:
            covers = lineItem(static_cast<const Line&>(c), at, it);
            break;
        case Kind::Frame:
            covers = at.device(place.box);
            it.set("kind", "frame");
            it.set("box", array(covers));
            it.set("px", at.px);
            it.set("back", cssColor(place.formBack));
            break;
        case Kind::Image: {
            const auto& i = static_cast<const Image&>(c);
            covers = at.device(place.box);
            it.set("kind", "image");
            it.set("box", array(covers));
            it.set("picture", pageAddress(i.Picture));
            it.set("stretch", i.Stretch);
            it.set("scale", at.scale * at.ratio);
            break;
        }
        case Kind::Label:
            covers = labelItem(static_cast<const Label&>(c), place, at, measure, it);
            break;
        case Kind::CommandButton:
            covers = buttonItem(static_cast<const CommandButton&>(c), place, at, measure, it);
            break;
        // Other kinds leave the item without a `kind`.
        default:
            break;
    }
    // A control in a container shows only while the container does, unless the form itself paints
    // it.
    const bool inside = c.paintedByForm() || !c.container() || c.container()->shown();
    it.set("visible", c.shown() && inside);
    it.set("bounds", array(covers));
    return {it, covers};
}

}  // namespace host::web
