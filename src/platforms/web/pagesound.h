#pragma once

namespace host::web {

class Bridge;

// The bell: a short tone of the page's own (page/bell.js, Web Audio), queued
// there so that bells asked for together sound one after another. Never
// waits. Owned by WebPlatform.
class PageSound {
public:
    explicit PageSound(const Bridge& bridge) : m_bridge(bridge) {}
    // From WebPlatform::beep, for a handler's Beep.
    void beep();

private:
    const Bridge& m_bridge;
};

}  // namespace host::web
