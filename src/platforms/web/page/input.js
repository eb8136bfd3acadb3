// The pointer and the keys: each event on a form's canvas goes to the module
// as the browser gives it (the module routes it, page/input.js decides
// nothing), and Space goes there while no dialog or menu is open. The
// browser's own menu never opens over the game.

// As the module's bridge numbers them (src/platforms/web/bridge.cpp).
const pointerTypes = ["mouse", "pen", "touch"];

export class Input {
    // `module`: the game's module; `blocked()`: whether a dialog or the menu
    // has the keys; `onGesture()`: the first press that lets the page sound.
    constructor(module, blocked, onGesture) {
        this.module = module;
        this.blocked = blocked;
        this.onGesture = onGesture;
        this.ended = false;
        this.last = { x: 0, y: 0 };  // the pointer's last place in the page, for the menu
        document.addEventListener("contextmenu", (e) => e.preventDefault());
        document.addEventListener("keydown", (e) => this.key(e, true));
        document.addEventListener("keyup", (e) => this.key(e, false));
    }

    // Everything the canvas of form `id` hears goes to the module.
    listen(id, canvas) {
        const send = (type, e) => {
            this.last = { x: e.clientX, y: e.clientY };
            if (this.ended) return;
            const r = canvas.getBoundingClientRect();
            this.module._tamborel_pointer(id, type, pointerTypes.indexOf(e.pointerType), e.pointerId, e.button, e.buttons,
                e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.clientX, e.clientY, r.left, r.top, r.width, r.height);
        };
        canvas.addEventListener("pointerdown", (e) => {
            this.onGesture();
            e.preventDefault();
            // The canvas keeps the pointer while a button is held, off it too.
            try { canvas.setPointerCapture(e.pointerId); } catch (_) { /* a pointer already gone */ }
            send(0, e);
        });
        canvas.addEventListener("pointermove", (e) => send(1, e));
        canvas.addEventListener("pointerup", (e) => send(2, e));
        canvas.addEventListener("pointercancel", (e) => send(3, e));
    }

    key(e, down) {
        if (down) this.onGesture();
        if (this.ended || this.blocked() || !(e.key === " " || e.code === "Space")) return;
        e.preventDefault();
        this.module._tamborel_space(down ? 1 : 0, e.repeat ? 1 : 0);
    }
}
