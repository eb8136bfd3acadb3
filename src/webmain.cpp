// Tamborel in the browser: the page's script loads the module, whose main
// starts the host with the splash window and returns; from then on the
// page's events and timeouts call in, one at a time.
#include <emscripten/emscripten.h>

#include "board/form1.h"
#include "platforms/web/webprogram.h"
#include "splash/frmsplash.h"

int main() {
    // The title card is drawn at the board's scale, so that both look alike
    // on a small window.
    static host::WebProgram program(view::Layout{Form1::kClientWidth, Form1::kClientHeight});
    program.host().start<frmSplash>();
    program.started();
    // Keeps the runtime alive after main returns: the page drives it from now on.
    emscripten_exit_with_live_runtime();
}
