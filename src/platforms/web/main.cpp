// Tamborel in the browser: the page's script loads this module, which starts
// the host with the splash window and returns; from then on the page's events
// and timeouts call in through the functions below, one at a time.
#include <emscripten.h>

#include "board/form1.h"
#include "host/controls.h"
#include "host/host.h"
#include "splash/frmsplash.h"
#include "webplatform.h"

namespace {

struct Program {
    host::web::WebPlatform platform{{Form1::kClientWidth, Form1::kClientHeight}};
    host::web::PageClock clock;
    host::Host host{platform, clock};
};

// Lives as long as the page: the module's runtime never exits.
Program* program = nullptr;

host::Control* control(int formId, int index) {
    host::Form* form = program ? program->platform.form(formId) : nullptr;
    if (!form || index < 0 || index >= static_cast<int>(form->controls().size())) return nullptr;
    return form->controls()[static_cast<std::size_t>(index)];
}

}  // namespace

extern "C" {

// The page's timeout for the period at `periodStartMs` fired.
EMSCRIPTEN_KEEPALIVE void tamborel_period(double periodStartMs) {
    if (program) program->clock.reached(static_cast<long long>(periodStartMs));
}

// The pointer over a form's own surface, in twips of its client area: moved
// (0) or a button released (1). Button as the rules number them.
EMSCRIPTEN_KEEPALIVE void tamborel_pointer(int formId, int what, int button, int shift, float x,
                                           float y) {
    host::Form* form = program ? program->platform.form(formId) : nullptr;
    if (!form) return;
    // The page sends buttons 1, 2 and 4 and the three modifier bits only.
    const host::Int16 b(button & 7), s(shift & 7);
    program->host.dispatch([&] {
        if (what == 0)
            form->Form_MouseMove(b, s, x, y);
        else
            form->Form_MouseUp(b, s, x, y);
    });
}

// A click on a control that takes its own: the paddle (pointer or Space) or
// the splash frame's own surface.
EMSCRIPTEN_KEEPALIVE void tamborel_click(int formId, int index) {
    host::Control* c = control(formId, index);
    if (!c) return;
    if (c->kind() == host::Kind::CommandButton) {
        auto& button = static_cast<host::CommandButton&>(*c);
        if (button.onClick) program->host.dispatch(button.onClick);
    } else if (c->kind() == host::Kind::Frame) {
        auto& frame = static_cast<host::Frame&>(*c);
        if (frame.onClick) program->host.dispatch(frame.onClick);
    }
}

}  // extern "C"

int main() {
    program = new Program;
    program->host.start<frmSplash>();
    // Keeps the runtime alive after main returns: the page drives it from now on.
    emscripten_exit_with_live_runtime();
}
