// What a screen reader is told of the forms. Each form's canvas is an
// application named for the game and holds, as fallback content that the
// browser never draws, the form's buttons by their names (the paddle
// "Paddle", with START while no ball is in play), a polite live region with
// its readouts ("Score 10", "Balls Remaining 2") and the texts of its other
// labels. The module sends each form's description when it changes
// (src/platforms/web/pageaccess.cpp); a screen reader's press of a button
// goes back to it. The keyboard's focus is on the form in front, and comes
// back there after a dialog or the menu.

export class Access {
    constructor(module) {
        this.module = module;
        this.forms = [];
    }

    // The canvas of form `id`, as the page made it.
    attach(id, canvas) {
        canvas.setAttribute("role", "application");
        canvas.setAttribute("aria-label", "Tamborel");
        canvas.tabIndex = -1;
        const texts = document.createElement("div");
        canvas.append(texts);
        this.forms[id] = { canvas, buttons: new Map(), texts, live: null, readouts: [] };
    }

    describe(id, desc) {
        const form = this.forms[id];
        if (!form) return;
        if (form.canvas.getAttribute("aria-label") !== desc.name) form.canvas.setAttribute("aria-label", desc.name);
        for (const b of desc.buttons) {
            let button = form.buttons.get(b.index);
            if (!button) {
                button = document.createElement("button");
                button.type = "button";
                // A screen reader's press; the keys of the page are input.js's,
                // and Enter presses nothing, as on the desktop.
                button.addEventListener("click", () => this.module._tamborel_press(id, b.index));
                button.addEventListener("keydown", (e) => {
                    if (e.key === "Enter") e.preventDefault();
                });
                form.canvas.insertBefore(button, form.texts);
                form.buttons.set(b.index, button);
            }
            if (button.getAttribute("aria-label") !== b.name) button.setAttribute("aria-label", b.name);
            button.hidden = !b.shown;
        }
        const texts = desc.texts.join("\n");
        if (form.texts.dataset.all !== texts) {
            form.texts.dataset.all = texts;
            form.texts.replaceChildren(...desc.texts.map((t) => Object.assign(document.createElement("p"), { textContent: t })));
        }
        // One line a readout, rewritten only where it changed: the region
        // then tells only what changed.
        if (desc.readouts.length && !form.live) {
            form.live = document.createElement("div");
            form.live.setAttribute("role", "status");
            form.live.setAttribute("aria-live", "polite");
            form.canvas.append(form.live);
        }
        desc.readouts.forEach((text, i) => {
            let line = form.readouts[i];
            if (!line) {
                line = document.createElement("div");
                form.live.append(line);
                form.readouts[i] = line;
            }
            if (line.textContent !== text) line.textContent = text;
        });
    }

    // The keyboard on form `id`: its first button that shows, else the form itself.
    focus(id) {
        const form = this.forms[id];
        if (!form) return;
        const button = [...form.buttons.values()].find((b) => !b.hidden);
        (button || form.canvas).focus({ preventScroll: true });
    }

    forget() {
        this.forms = [];
    }
}
