#pragma once

#include <emscripten/val.h>

#include <optional>
#include <string>
#include <vector>

#include "pageinput.h"

namespace host::web {

// The page's events, as the bridge hands them in: the program takes them
// (WebProgram), one at a time, on the page's one thread.
class PageEvents {
public:
    // The page's timeout for the clock's wake-up fired.
    virtual void periodDue() = 0;
    // A pointer event on the canvas of form `formId`.
    virtual void pointer(int formId, const DomPointer& event) = 0;
    // Space pressed (down) or released, anywhere on the page but a dialog.
    virtual void space(bool down, bool repeat) = 0;
    // The window's size or pixel ratio changed.
    virtual void viewportChanged(const Viewport& viewport) = 0;
    // A face finished loading: what was measured in a fallback is measured again.
    virtual void facesChanged() = 0;

protected:
    ~PageEvents() = default;
};

// One line of a text as the page measured it in a font, with textAlign
// "left": its advance and how far its ink reaches left and right of its origin.
struct MeasuredLine {
    double advance = 0, left = 0, right = 0;
};
struct LineMetrics {
    double ascent = 0, descent = 0;
    double height() const { return ascent + descent; }
};

// The module's half of the bridge to the page's script (page/main.js hands
// the module its `page` object): every call into the page goes through here,
// typed, with strings as UTF-8 of their own length, so a NUL is kept. Made
// once, by WebProgram, before any form exists.
class Bridge {
public:
    Bridge();

    // The page's events go to `events` from now on (null: nowhere).
    void listen(PageEvents* events);

    double nowMs() const;
    // One timeout at a time: the page's next periodDue, after `delayMs`;
    // a negative delay cancels it.
    void wakeAfter(double delayMs) const;
    Viewport viewport() const;

    MeasuredLine measure(const std::string& font, const std::string& text) const;
    LineMetrics lineMetrics(const std::string& font) const;

    // The page's forms: made once, placed on every fit, drawn from the items
    // they are given, repainted in the areas named (device pixels).
    void attachForm(int id, const emscripten::val& form) const;
    void placeForm(int id, const emscripten::val& place) const;
    void setItem(int id, int index, const emscripten::val& item) const;
    void repaint(int id, int left, int top, int width, int height) const;
    void showForm(int id, bool shown) const;

    void beep() const;
    // The modal ones return when the player answers: the handler that
    // opened them waits (Asyncify), and the page's events meanwhile reach
    // the host, which takes none of them for its forms.
    void msgBox(const std::string& text, bool error, const std::string& title) const;
    // The edited text, or nothing for Cancel.
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) const;
    // The index of the entry chosen, or -1.
    int popup(const std::vector<std::string>& captions) const;
    void closeModal() const;
    void end(int status, const std::string& message) const;

private:
    emscripten::val m_page;
};

}  // namespace host::web
