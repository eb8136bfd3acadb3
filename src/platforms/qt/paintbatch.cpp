#include "paintbatch.h"

namespace host::qt {

void PaintBatch::repaint(QWidget& window, const QRect& area) {
    if (!m_holding) {
        window.update(area);
        return;
    }
    for (auto& [w, region] : m_held) {
        if (w == &window) {
            region += area;
            return;
        }
    }
    m_held.emplace_back(&window, QRegion(area));
}

void PaintBatch::flush() {
    // Taken first: a paint may end in a write that asks for another.
    const auto held = std::exchange(m_held, {});
    for (const auto& [w, region] : held)
        if (w) w->repaint(region);
}

}  // namespace host::qt
