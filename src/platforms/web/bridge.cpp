/*
 * Carries calls both ways between the program and the page's script. Outward, each Bridge method
 * calls the function of the same name on the module's `page` object and converts its result to a
 * plain C++ type; the modal ones also wait for a promise. Inward, the exported C functions at the
 * end hand the page's events to the one registered listener, and drop them while there is none.
 */
#include "bridge.h"

#include <emscripten/emscripten.h>

namespace host::web {

using emscripten::val;

namespace {
// Shared by the whole module, since the exports are plain C functions with no object to find it
// through. Not owned: whoever registers must call listen(nullptr) before it goes away, or the next
// event reaches a dead object.
PageEvents* listener = nullptr;
}  // namespace

// Reads the module's `page` property once, so the page must have set it before a Bridge is made.
Bridge::Bridge() : m_page(val::module_property("page")) {}

void Bridge::listen(PageEvents* events) {
    listener = events;
}

double Bridge::nowMs() const {
    return m_page.call<double>("now");
}

void Bridge::wakeAfter(double delayMs) const {
    m_page.call<void>("wakeAfter", delayMs);
}

Viewport Bridge::viewport() const {
    const val v = m_page.call<val>("viewport");
    return {v["width"].as<double>(), v["height"].as<double>(), v["ratio"].as<double>()};
}

MeasuredLine Bridge::measure(const std::string& font, const std::string& text) const {
    const val m = m_page.call<val>("measure", font, text);
    return {m["advance"].as<double>(), m["left"].as<double>(), m["right"].as<double>()};
}

LineMetrics Bridge::lineMetrics(const std::string& font) const {
    const val m = m_page.call<val>("lineMetrics", font);
    return {m["ascent"].as<double>(), m["descent"].as<double>()};
}

void Bridge::attachForm(int id, const val& form) const {
    m_page.call<void>("attachForm", id, form);
}

void Bridge::placeForm(int id, const val& place) const {
    m_page.call<void>("placeForm", id, place);
}

void Bridge::setItem(int id, int index, const val& item) const {
    m_page.call<void>("setItem", id, index, item);
}

void Bridge::repaint(int id, int left, int top, int width, int height) const {
    m_page.call<void>("repaint", id, left, top, width, height);
}

void Bridge::showForm(int id, bool shown) const {
    m_page.call<void>("showForm", id, shown);
}

void Bridge::beep() const {
    m_page.call<void>("beep");
}

// await() suspends the calling C++ until the page's promise settles, while the browser goes on
// running. Its result carries nothing and is dropped.
void Bridge::msgBox(const std::string& text, bool error, const std::string& title) const {
    m_page.call<val>("msgBox", text, error, title).await();
}

std::optional<std::string> Bridge::inputBox(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText) const {
    const val answer = m_page.call<val>("inputBox", prompt, title, defaultText).await();
    // Only a string counts as an answer, so an empty text confirmed by the player stays distinct
    // from Cancel.
    if (!answer.isString()) return std::nullopt;
    return answer.as<std::string>();
}

int Bridge::popup(const std::vector<std::string>& captions) const {
    val list = val::array();
    for (const std::string& c : captions) list.call<void>("push", c);
    const val chosen = m_page.call<val>("popup", list).await();
    // Whatever is not a number, such as null, means no choice; -1 can't clash with an index, as
    // those start at 0.
    return chosen.isNumber() ? chosen.as<int>() : -1;
}

void Bridge::closeModal() const {
    m_page.call<void>("closeModal");
}

void Bridge::end(int status, const std::string& message) const {
    m_page.call<void>("end", status, message);
}

}  // namespace host::web

// The page's events come in through these exports (page/input.js and
// page/canvas.js call them on the module): plain numbers only, so that a
// handler they start may wait in a dialog (Asyncify unwinds through them).
extern "C" {

EMSCRIPTEN_KEEPALIVE void tamborel_period() {
    if (host::web::listener) host::web::listener->periodDue();
}

// `pointerType` is the index of PointerEvent.pointerType in kPointerTypes.
EMSCRIPTEN_KEEPALIVE void tamborel_pointer(int formId, int type, int pointerType, int pointerId,
                                           int button, int buttons, int shiftKey, int ctrlKey,
                                           int altKey, double clientX, double clientY,
                                           double boxLeft, double boxTop, double boxWidth,
                                           double boxHeight) {
    static const char* const kPointerTypes[] = {"mouse", "pen", "touch"};
    // The number is cast straight to DomPointer::Type, so the page must count in that enum's
    // order: 0 Down, 1 Move, 2 Up, 3 Cancel. The range check keeps the cast within it.
    if (!host::web::listener || type < 0 || type > 3) return;
    host::web::DomPointer e;
    e.type = static_cast<host::web::DomPointer::Type>(type);
    // An index outside the table gives an empty type, which toPointerEvent then treats as a mouse.
    e.pointerType = pointerType >= 0 && pointerType < 3 ? kPointerTypes[pointerType] : "";
    e.pointerId = pointerId;
    e.button = button;
    e.buttons = buttons;
    e.shiftKey = shiftKey != 0;
    e.ctrlKey = ctrlKey != 0;
    e.altKey = altKey != 0;
    e.clientX = clientX;
    e.clientY = clientY;
    e.boxLeft = boxLeft;
    e.boxTop = boxTop;
    e.boxWidth = boxWidth;
    e.boxHeight = boxHeight;
    host::web::listener->pointer(formId, e);
}

EMSCRIPTEN_KEEPALIVE void tamborel_space(int down, int repeat) {
    if (host::web::listener) host::web::listener->space(down != 0, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void tamborel_viewport(double width, double height, double ratio) {
    if (host::web::listener) host::web::listener->viewportChanged({width, height, ratio});
}

EMSCRIPTEN_KEEPALIVE void tamborel_faces() {
    if (host::web::listener) host::web::listener->facesChanged();
}

}  // extern "C"
