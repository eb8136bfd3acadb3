// The message box and the prompt: <dialog> elements opened modal, so that the
// focus stays in them, Escape cancels and the page under them takes no input
// as the browser itself sees to. Each is placed over the form in front and
// answers through the promise its opener waits on.

const svgNs = "http://www.w3.org/2000/svg";

function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
}

function iconOf(kind) {
    const svg = document.createElementNS(svgNs, "svg");
    for (const [k, v] of [["width", "32"], ["height", "32"], ["viewBox", "0 0 32 32"], ["aria-hidden", "true"]]) svg.setAttribute(k, v);
    const circle = document.createElementNS(svgNs, "circle");
    for (const [k, v] of [["cx", "16"], ["cy", "16"], ["r", "15"], ["fill", kind === "error" ? "#d32f2f" : "#1f6fc5"]]) circle.setAttribute(k, v);
    const mark = document.createElementNS(svgNs, "path");
    mark.setAttribute("stroke", "#fff");
    mark.setAttribute("stroke-width", "3.5");
    mark.setAttribute("stroke-linecap", "round");
    mark.setAttribute("d", kind === "error" ? "M10 10 L22 22 M22 10 L10 22" : "M16 14 L16 24 M16 8.5 L16 8.6");
    svg.append(circle, mark);
    return svg;
}

export class Dialogs {
    // `over()`: the element to centre a dialog over (the form in front), or null.
    constructor(over) {
        this.over = over;
        this.current = null;  // the open dialog: { box, refuse }
    }

    get open() {
        return this.current !== null;
    }

    // Resolves with true once dismissed.
    message(text, error, title) {
        return this.show({ title, text, icon: error ? "error" : "information" });
    }

    // Resolves with the edited text, or null for Cancel, Escape or the close button.
    prompt(text, title, defaultText) {
        return this.show({ title, text, input: true, defaultText });
    }

    // Shuts the open dialog as Cancel would (the board was closed under it).
    close() {
        if (this.current) this.current.refuse();
    }

    // Centred over the form in front, kept inside the window.
    place() {
        if (!this.current) return;
        const box = this.current.box;
        const at = this.over();
        const r = at ? at.getBoundingClientRect() : { left: 0, top: 0, width: innerWidth, height: innerHeight };
        const w = box.offsetWidth, h = box.offsetHeight;
        box.style.left = Math.round(Math.max(0, Math.min(innerWidth - w, r.left + (r.width - w) / 2))) + "px";
        box.style.top = Math.round(Math.max(0, Math.min(innerHeight - h, r.top + (r.height - h) / 2))) + "px";
    }

    show({ title, text, icon, input, defaultText }) {
        return new Promise((resolve) => {
            const box = element("dialog", "dialog");
            if (!input) box.setAttribute("role", "alertdialog");
            box.setAttribute("aria-label", title);
            // Focusable itself, so that a click on its text or title keeps the keys in it.
            box.tabIndex = -1;
            const bar = element("div", "title");
            const close = element("button", "", "\u00d7");
            close.type = "button";
            close.tabIndex = -1;
            close.setAttribute("aria-label", "Close");
            bar.append(element("span", "", title), close);
            const body = element("div", "body");
            if (icon) body.append(iconOf(icon));
            body.append(element("div", "text", text));
            box.append(bar, body);
            let field = null;
            if (input) {
                field = element("input");
                field.type = "text";
                field.value = defaultText;
                field.setAttribute("aria-label", text.replace(/\n/g, " "));
                box.append(field);
            }
            const buttons = element("div", "buttons");
            const ok = element("button", "", "OK");
            ok.type = "button";
            buttons.append(ok);
            let cancel = null;
            if (input) {
                cancel = element("button", "", "Cancel");
                cancel.type = "button";
                buttons.append(cancel);
            }
            box.append(buttons);
            document.body.append(box);

            const finish = (answer) => {
                if (this.current !== entry) return;
                this.current = null;
                if (box.open) box.close();
                box.remove();
                resolve(answer);
            };
            const accept = () => finish(input ? field.value : true);
            const refuse = () => finish(input ? null : true);
            const entry = { box, refuse };
            this.current = entry;
            ok.addEventListener("click", accept);
            if (cancel) cancel.addEventListener("click", refuse);
            close.addEventListener("click", refuse);
            // Enter takes the default button, or Cancel where it has the focus.
            box.addEventListener("keydown", (e) => {
                if (e.key !== "Enter") return;
                e.preventDefault();
                if (document.activeElement === cancel) refuse();
                else accept();
            });
            // Escape, as the browser reports it; a close it made itself too.
            box.addEventListener("cancel", (e) => {
                e.preventDefault();
                refuse();
            });
            box.addEventListener("close", refuse);
            // A press on the backdrop (the dialog element itself, outside its
            // box) goes nowhere and leaves the focus where it was.
            box.addEventListener("pointerdown", (e) => {
                if (e.target !== box) return;
                const r = box.getBoundingClientRect();
                if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) e.preventDefault();
            });
            box.addEventListener("contextmenu", (e) => e.preventDefault());
            box.showModal();
            this.place();
            if (field) {
                field.focus();
                field.select();
            } else {
                ok.focus();
            }
        });
    }
}
