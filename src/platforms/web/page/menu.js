// The popup menu: opened at the pointer over everything, modal; a press
// outside it closes it choosing nothing. Answers with the index of the entry
// chosen, or -1.

// "E&xit": the letter after & underlined and the entry's access key; && a plain &.
function accessKeyed(caption) {
    const span = document.createElement("span");
    let key = null;
    for (let i = 0; i < caption.length; ++i) {
        const ch = caption[i];
        if (ch === "&" && i + 1 < caption.length) {
            const next = caption[++i];
            if (next === "&") {
                span.append("&");
                continue;
            }
            const u = document.createElement("u");
            u.textContent = next;
            span.append(u);
            if (key === null) key = next.toLowerCase();
            continue;
        }
        span.append(ch);
    }
    return { span, key };
}

export class Menu {
    constructor() {
        this.current = null;  // the open menu: { finish }
    }

    get open() {
        return this.current !== null;
    }

    close() {
        if (this.current) this.current.finish(-1);
    }

    // At `at` ({x, y} in the page's pixels), kept inside the window.
    show(captions, at) {
        return new Promise((resolve) => {
            const backdrop = document.createElement("div");
            backdrop.className = "backdrop";
            const menu = document.createElement("div");
            menu.className = "menu";
            menu.setAttribute("role", "menu");
            menu.tabIndex = -1;
            let current = -1;
            const items = captions.map((caption, index) => {
                const { span, key } = accessKeyed(caption);
                const item = document.createElement("div");
                item.setAttribute("role", "menuitem");
                item.append(span);
                item.addEventListener("pointerenter", () => select(index));
                item.addEventListener("pointerup", (e) => {
                    if (e.button === 0 || e.button === 2) finish(index);
                });
                menu.append(item);
                return { item, key };
            });
            const select = (index) => {
                current = index;
                items.forEach((it, i) => it.item.classList.toggle("current", i === index));
            };
            const finish = (index) => {
                if (this.current !== entry) return;
                this.current = null;
                backdrop.remove();
                resolve(index);
            };
            const entry = { finish };
            this.current = entry;
            backdrop.addEventListener("pointerdown", (e) => {
                if (!menu.contains(e.target)) {
                    e.preventDefault();
                    finish(-1);
                }
            });
            backdrop.addEventListener("contextmenu", (e) => e.preventDefault());
            menu.addEventListener("keydown", (e) => {
                e.preventDefault();
                if (e.key === "Escape") finish(-1);
                else if (e.key === "ArrowDown") select((current + 1) % items.length);
                else if (e.key === "ArrowUp") select((current + items.length - 1) % items.length);
                else if (e.key === "Enter" && current >= 0) finish(current);
                else {
                    const k = items.findIndex((it) => it.key === e.key.toLowerCase());
                    if (k >= 0) finish(k);
                }
            });
            backdrop.append(menu);
            document.body.append(backdrop);
            const w = menu.offsetWidth, h = menu.offsetHeight;
            menu.style.left = Math.max(0, Math.min(innerWidth - w, at.x)) + "px";
            menu.style.top = Math.max(0, Math.min(innerHeight - h, at.y)) + "px";
            menu.focus();
        });
    }
}
