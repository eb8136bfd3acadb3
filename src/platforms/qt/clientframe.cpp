#include "clientframe.h"

#include "host/form.h"
#include "twips.h"

namespace host::qt {

namespace {
// The raised edge a title card draws round its client, in logical pixels.
constexpr int kTitleCardEdgePx = 3;
}  // namespace

ClientFrame::ClientFrame(const Form& form, const Layout& layout) {
    // Without a title bar there is no window manager's frame either: a fixed
    // dialog, the title card, draws its own edge outside its client.
    const bool titleCard = !form.TitleBar && form.BorderStyle == BorderStyle::FixedDialog;
    if (!titleCard) return;
    m_edgePx = kTitleCardEdgePx;
    if (layout.titleCardFitWidth > 0 && layout.titleCardFitHeight > 0) {
        const TwipsScale desktop;
        m_fitSize = {desktop.toPixels(layout.titleCardFitWidth),
                     desktop.toPixels(layout.titleCardFitHeight)};
    }
}

}  // namespace host::qt
