// The pointer and the keys: each event on a form's canvas goes to the module
// as the browser gives it (the module routes it, a finger's too: page/input.js
// decides nothing), and Space, the Menu key and Shift+F10 go there while no
// dialog or menu is open. The browser's own menu never opens over the game,
// and no pinch or double tap zooms the page, over a dialog's backdrop either.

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
        this.touchTimers = new Map();  // a form's long press the module waits on
        document.addEventListener("contextmenu", (e) => e.preventDefault());
        // Touch-action is not inherited, but a pinch or a double tap is the
        // document's to take: none, for every element of the page.
        document.documentElement.style.touchAction = "none";
        document.addEventListener("gesturestart", (e) => e.preventDefault());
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

    // The module's timeout for a form's long press (a negative delay: none).
    wakeTouch(id, delayMs) {
        clearTimeout(this.touchTimers.get(id));
        this.touchTimers.delete(id);
        if (delayMs < 0 || this.ended) return;
        this.touchTimers.set(id, setTimeout(() => {
            this.touchTimers.delete(id);
            if (!this.ended) this.module._tamborel_touch_due(id);
        }, delayMs));
    }

    key(e, down) {
        if (down) this.onGesture();
        if (this.ended || this.blocked()) return;
        const menuKey = e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey);
        if (menuKey) {
            e.preventDefault();
            if (down && !e.repeat) this.module._tamborel_menu_key(e.shiftKey ? 1 : 0);
            return;
        }
        if (!(e.key === " " || e.code === "Space")) return;
        e.preventDefault();
        this.module._tamborel_space(down ? 1 : 0, e.repeat ? 1 : 0);
    }
}
