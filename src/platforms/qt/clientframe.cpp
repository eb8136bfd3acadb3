#include "clientframe.h"

#include "host/form.h"
#include "twips.h"

namespace host::qt {

ClientFrame::ClientFrame(const Form& form, const Layout& layout) {
    // Without a title bar there is no window manager's frame either: a fixed
    // dialog, the title card, draws its own edge outside its client.
    if (!view::isTitleCard(form)) return;
    m_edgePx = view::kTitleCardEdgePx;
    if (layout.titleCardFitWidth > 0 && layout.titleCardFitHeight > 0) {
        const TwipsScale desktop;
        m_fitSize = {desktop.toPixels(layout.titleCardFitWidth),
                     desktop.toPixels(layout.titleCardFitHeight)};
    }
}

}  // namespace host::qt
