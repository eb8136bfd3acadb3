// The page's half of the browser platform: draws each form on a canvas,
// turns the pointer and Space into the rules' events, opens the in-page
// dialogs and the popup menu, rings the bell, and shows the end page. The
// module (tamborel.js, from src/platforms/web) calls the Tamborel functions
// and is called back through Module._tamborel_*.
"use strict";

// The module fails to load or start (opened as a file, say, where a browser
// refuses to fetch it): the end page says so instead of a blank page.
function notStarted(what) {
    const hint = location.protocol === "file:" ? "\nServe the folder (make web-run) and open its address." : "";
    Tamborel.fail(`The game could not start: ${what}.${hint}`);
}
var Module = { noExitRuntime: true, onAbort: notStarted };
window.addEventListener("unhandledrejection", (e) => notStarted(e.reason && e.reason.message ? e.reason.message : String(e.reason)));
window.addEventListener("error", (e) => notStarted(e.message));

const Tamborel = (() => {
    const kTwipsPerPixel = 15;
    const kBellMs = 160;  // a lost ball's four bells start this far apart, as on the desktop
    const palette = { windowText: "#000000", buttonFace: "#efefef", buttonText: "#000000" };
    const forms = [];
    let modal = null;  // the open dialog or menu: { cancel() }
    let ended = false;
    let front = null;
    let zOrder = 10;
    let pointer = { x: 0, y: 0 };  // the last position, in the page's pixels
    let wakeTimer = null;
    let drawQueued = false;
    let firstFrameMarked = false;
    const pictures = new Map();

    const color = (c) => palette[c] || c;
    // Faces whose bold is their regular file thickened (index.html): by about
    // a 24th of the size, as FreeType emboldens on the desktop.
    const thickened = new Set(["Bambi Bold", "Blackadder ITC"]);
    const dpr = () => window.devicePixelRatio || 1;

    // A picture by the game's resource path (":/assets/x.png" is assets/x.png here).
    function picture(path) {
        if (!path) return null;
        if (!pictures.has(path)) {
            const img = new Image();
            img.onload = queueDraw;
            img.src = path.replace(/^:\//, "");
            pictures.set(path, img);
        }
        const img = pictures.get(path);
        return img.complete && img.naturalWidth > 0 ? img : null;
    }

    // Points at 96 dpi, as the layout's twips assume, then the form's scale.
    function fontOf(f, scale) {
        const px = Math.max(1, Math.round(f.points * 96 / 72 * scale));
        return `${f.italic ? "italic " : ""}${f.bold ? "700 " : ""}${px}px "${f.family}", sans-serif`;
    }

    const metricsCache = new Map();
    function lineMetrics(ctx, font) {
        if (!metricsCache.has(font)) {
            ctx.font = font;
            const m = ctx.measureText("Hg");
            const ascent = m.fontBoundingBoxAscent ?? m.actualBoundingBoxAscent;
            const descent = m.fontBoundingBoxDescent ?? m.actualBoundingBoxDescent;
            metricsCache.set(font, { ascent, descent, height: ascent + descent });
        }
        return metricsCache.get(font);
    }

    // The width a line needs, centred on its advance, with its ink's overhang.
    function inkWidth(ctx, text) {
        const m = ctx.measureText(text);
        return Math.max(m.width, m.width + 2 * m.actualBoundingBoxLeft, 2 * m.actualBoundingBoxRight - m.width);
    }

    // --- Layout: every form at the scale that fits the board's client in the viewport.

    function scaleOf(form) {
        const w = (form.desc.fitWidth || form.desc.width) / kTwipsPerPixel;
        const h = (form.desc.fitHeight || form.desc.height) / kTwipsPerPixel;
        return Math.min(window.innerWidth / w, window.innerHeight / h);
    }

    function layOut(form) {
        const s = scaleOf(form);
        const ratio = dpr();
        const cssW = Math.max(1, Math.round(form.desc.width / kTwipsPerPixel * s));
        const cssH = Math.max(1, Math.round(form.desc.height / kTwipsPerPixel * s));
        const c = form.canvas;
        c.style.width = cssW + "px";
        c.style.height = cssH + "px";
        c.style.left = Math.round((window.innerWidth - cssW) / 2) + "px";
        c.style.top = Math.round((window.innerHeight - cssH) / 2) + "px";
        c.width = Math.round(cssW * ratio);
        c.height = Math.round(cssH * ratio);
        form.scale = s;
        form.ratio = ratio;
        form.k = ratio * cssW / (form.desc.width / kTwipsPerPixel) / kTwipsPerPixel;  // device px per twip
    }

    // --- Drawing: the form's picture, its shapes and lines, then the controls with windows of their own.

    function queueDraw() {
        if (drawQueued) return;
        drawQueued = true;
        requestAnimationFrame(() => {
            drawQueued = false;
            let complete = true;
            for (const f of forms) if (f.shown) complete = draw(f) && complete;
            if (complete && !firstFrameMarked && forms.some((f) => f.shown)) {
                firstFrameMarked = true;
                performance.mark("tamborel-first-frame");
                // The board's picture and faces, and the dialogs' face, behind
                // the splash's six seconds: not before, where they would share
                // a slow link with what the splash needs.
                for (const face of document.fonts) face.load().catch(() => {});
                picture(":/assets/background.png");
            }
        });
    }

    // Whole device pixels for a box in twips: edges that do not shimmer at 1.25 or 1.5.
    function deviceBox(form, x, y, w, h) {
        const k = form.k;
        const l = Math.round(x * k), t = Math.round(y * k);
        const r = Math.max(l + 1, Math.round((x + w) * k)), b = Math.max(t + 1, Math.round((y + h) * k));
        return { l, t, w: r - l, h: b - t };
    }

    function origin(form, c) {
        const box = c.container >= 0 ? form.desc.controls[c.container] : null;
        return box ? { x: box.left, y: box.top } : { x: 0, y: 0 };
    }

    // Returns whether everything it needed (pictures, faces) was there.
    function draw(form) {
        const ctx = form.ctx;
        const d = form.desc;
        const px = Math.max(1, Math.round(form.ratio));  // one logical pixel, in device pixels
        let complete = d.controls.every((c) => !c.font || document.fonts.check(fontOf(c.font, 1)));
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.fillStyle = color(d.back);
        ctx.fillRect(0, 0, form.canvas.width, form.canvas.height);
        if (d.picture) {
            const img = picture(d.picture);
            if (img) {
                ctx.imageSmoothingEnabled = true;
                ctx.drawImage(img, 0, 0, img.naturalWidth * kTwipsPerPixel * form.k, img.naturalHeight * kTwipsPerPixel * form.k);
            } else {
                complete = false;
            }
        }
        for (const c of d.controls) {
            if (!c.visible) continue;
            if (c.kind === "shape") drawShape(form, c, px);
            else if (c.kind === "line") drawLine(form, c, px);
        }
        for (const c of d.controls) {
            if (!c.visible || (c.container >= 0 && !d.controls[c.container].visible)) continue;
            if (c.kind === "frame") drawFrame(form, c, px);
            else if (c.kind === "image") complete = drawImage(form, c) && complete;
            else if (c.kind === "label") drawLabel(form, c, px);
            else if (c.kind === "button") drawButton(form, c, px);
        }
        return complete;
    }

    function drawShape(form, c, px) {
        const ctx = form.ctx;
        if (!c.circle) {
            const b = deviceBox(form, c.left, c.top, c.width, c.height);
            ctx.fillStyle = color(c.border);
            ctx.fillRect(b.l, b.t, b.w, b.h);
            if (c.filled) {
                ctx.fillStyle = color(c.fill);
                ctx.fillRect(b.l + px, b.t + px, b.w - 2 * px, b.h - 2 * px);
            }
            return;
        }
        // In the box's shorter side, centred, antialiased at the device's resolution.
        const k = form.k;
        const dia = Math.min(c.width, c.height) * k;
        const cx = (c.left + c.width / 2) * k, cy = (c.top + c.height / 2) * k;
        ctx.beginPath();
        ctx.arc(cx, cy, Math.max(0.5, dia / 2 - form.ratio / 2), 0, 2 * Math.PI);
        if (c.filled) {
            ctx.fillStyle = color(c.fill);
            ctx.fill();
        }
        ctx.lineWidth = form.ratio;
        ctx.strokeStyle = color(c.border);
        ctx.stroke();
    }

    function drawLine(form, c, px) {
        const ctx = form.ctx;
        const k = form.k;
        ctx.fillStyle = color(c.color);
        if (c.x1 === c.x2 || c.y1 === c.y2) {
            const l = Math.round(Math.min(c.x1, c.x2) * k), t = Math.round(Math.min(c.y1, c.y2) * k);
            const w = Math.max(px, Math.round(Math.max(c.x1, c.x2) * k) - l);
            const h = Math.max(px, Math.round(Math.max(c.y1, c.y2) * k) - t);
            ctx.fillRect(l, t, w, h);
            return;
        }
        ctx.beginPath();
        ctx.moveTo(c.x1 * k, c.y1 * k);
        ctx.lineTo(c.x2 * k, c.y2 * k);
        ctx.lineWidth = form.ratio;
        ctx.strokeStyle = color(c.color);
        ctx.stroke();
    }

    function drawFrame(form, c, px) {
        const ctx = form.ctx;
        const b = deviceBox(form, c.left, c.top, c.width, c.height);
        // Etched: a shadow line, and a light one inside it.
        ctx.fillStyle = "#a0a0a0";
        ctx.fillRect(b.l, b.t, b.w, b.h);
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(b.l + px, b.t + px, b.w - px, b.h - px);
        ctx.fillStyle = "#a0a0a0";
        ctx.fillRect(b.l + px, b.t + px, b.w - 3 * px, b.h - 3 * px);
        ctx.fillStyle = color(form.desc.back);
        ctx.fillRect(b.l + 2 * px, b.t + 2 * px, b.w - 4 * px, b.h - 4 * px);
    }

    function drawImage(form, c) {
        const img = picture(c.picture);
        if (!img) return false;
        const o = origin(form, c);
        const b = deviceBox(form, o.x + c.left, o.y + c.top, c.width, c.height);
        form.ctx.imageSmoothingEnabled = true;
        if (c.stretch) form.ctx.drawImage(img, b.l, b.t, b.w, b.h);
        else form.ctx.drawImage(img, b.l, b.t, img.naturalWidth * form.scale * form.ratio, img.naturalHeight * form.scale * form.ratio);
        return true;
    }

    // A label's own area on the page, in twips of its form: its design box, or
    // for one sized to its text, the text's box anchored by the alignment.
    function labelBox(form, c) {
        const o = origin(form, c);
        const box = { x: o.x + c.left, y: o.y + c.top, w: c.width, h: c.height };
        if (!c.autoSize) return box;
        const ctx = form.ctx;
        const font = fontOf(c.font, 1);
        ctx.font = font;
        const lines = c.caption.split(/\r\n|\r|\n/);
        const frame = c.boxed ? 1 : 0;
        const w = (Math.ceil(Math.max(0, ...lines.map((l) => (l ? inkWidth(ctx, l) : 0)))) + 2 * frame) * kTwipsPerPixel;
        const h = (lineMetrics(ctx, font).height * lines.length + 2 * frame) * kTwipsPerPixel;
        let x = box.x;
        if (c.align === "center") x = box.x + (box.w - w) / 2;
        else if (c.align === "right") x = box.x + box.w - w;
        return { x, y: box.y, w, h };
    }

    function drawLabel(form, c, px) {
        const ctx = form.ctx;
        const box = labelBox(form, c);
        const b = deviceBox(form, box.x, box.y, box.w, box.h);
        if (!c.transparent) {
            ctx.fillStyle = color(c.back);
            ctx.fillRect(b.l, b.t, b.w, b.h);
        }
        const frame = c.boxed ? px : 0;
        if (c.boxed) {
            ctx.fillStyle = color("windowText");
            ctx.fillRect(b.l, b.t, b.w, px);
            ctx.fillRect(b.l, b.t + b.h - px, b.w, px);
            ctx.fillRect(b.l, b.t, px, b.h);
            ctx.fillRect(b.l + b.w - px, b.t, px, b.h);
        }
        const font = fontOf(c.font, form.scale * form.ratio);
        const m = lineMetrics(ctx, font);
        const lines = c.caption.split(/\r\n|\r|\n/);
        // At the top, as laid out; a face taller than the box (judged at the
        // desktop's scale, so alike at every scale) is centred in it instead.
        const unscaled = lineMetrics(ctx, fontOf(c.font, 1)).height * lines.length;
        const innerUnscaled = c.height / kTwipsPerPixel - (c.boxed ? 2 : 0);
        const textH = m.height * lines.length;
        let y = b.t + frame;
        if (!c.autoSize && unscaled > innerUnscaled) y = b.t + (b.h - textH) / 2;
        ctx.save();
        if (!c.autoSize) {
            ctx.beginPath();
            ctx.rect(b.l + frame, b.t + frame, b.w - 2 * frame, b.h - 2 * frame);
            ctx.clip();
        }
        ctx.font = font;
        ctx.fillStyle = color(c.fore);
        ctx.textBaseline = "alphabetic";
        ctx.textAlign = c.align;
        const clear = 2 * form.scale * form.ratio;
        const inner = b.w - 2 * frame - 2 * clear;
        const anchor = c.align === "center" ? b.l + b.w / 2 : c.align === "right" ? b.l + b.w - frame : b.l + frame;
        for (const line of lines) {
            // Wider than its box in the face that loaded: condensed just enough to fit, never clipped.
            const needed = inkWidth(ctx, line);
            const squeeze = !c.autoSize && needed > inner && needed > 0 ? Math.max(0.5, inner / needed) : 1;
            ctx.save();
            ctx.translate(anchor, y + m.ascent);
            ctx.scale(squeeze, 1);
            ctx.fillText(line, 0, 0);
            if (c.font.bold && thickened.has(c.font.family)) {
                ctx.lineWidth = Math.max(0.5, c.font.points * 96 / 72 * form.scale * form.ratio / 24);
                ctx.lineJoin = "round";
                ctx.strokeStyle = ctx.fillStyle;
                ctx.strokeText(line, 0, 0);
            }
            ctx.restore();
            y += m.height;
        }
        ctx.restore();
    }

    function drawButton(form, c, px) {
        const ctx = form.ctx;
        const o = origin(form, c);
        const b = deviceBox(form, o.x + c.left, o.y + c.top, c.width, c.height);
        const face = color(c.back);
        const down = form.pressed === c;
        const light = shade(face, down ? 1 / 1.6 : 1.5), dark = shade(face, down ? 1.5 : 1 / 1.6);
        ctx.fillStyle = face;
        ctx.fillRect(b.l, b.t, b.w, b.h);
        ctx.fillStyle = light;
        ctx.fillRect(b.l, b.t, b.w, px);
        ctx.fillRect(b.l, b.t, px, b.h);
        ctx.fillStyle = dark;
        ctx.fillRect(b.l, b.t + b.h - px, b.w, px);
        ctx.fillRect(b.l + b.w - px, b.t, px, b.h);
        if (c.caption) {
            const font = fontOf(c.font, form.scale * form.ratio);
            const m = lineMetrics(ctx, font);
            ctx.font = font;
            ctx.fillStyle = color("buttonText");
            ctx.textAlign = "center";
            ctx.textBaseline = "alphabetic";
            const shift = down ? px : 0;
            ctx.fillText(c.caption, b.l + b.w / 2 + shift, b.t + (b.h - m.height) / 2 + m.ascent + shift);
        }
    }

    function shade(hex, factor) {
        const v = parseInt(hex.slice(1), 16);
        const ch = (n) => Math.max(0, Math.min(255, Math.round(((v >> n) & 255) * factor + (factor > 1 ? 40 : 0))));
        return `rgb(${ch(16)},${ch(8)},${ch(0)})`;
    }

    // --- Input: the pointer in twips, routed as the desktop routes it.

    function toTwips(form, e) {
        const r = form.canvas.getBoundingClientRect();
        return {
            x: Math.fround((e.clientX - r.left) * form.desc.width / r.width),
            y: Math.fround((e.clientY - r.top) * form.desc.height / r.height),
        };
    }

    // The topmost control with a window of its own under the point, or null for the form's surface.
    function hit(form, p) {
        const d = form.desc;
        for (let i = d.controls.length - 1; i >= 0; --i) {
            const c = d.controls[i];
            if (!c.visible || !["label", "button", "frame", "image"].includes(c.kind)) continue;
            if (c.container >= 0 && !d.controls[c.container].visible) continue;
            let box;
            if (c.kind === "label") box = labelBox(form, c);
            else {
                const o = origin(form, c);
                box = { x: o.x + c.left, y: o.y + c.top, w: c.width, h: c.height };
            }
            if (p.x >= box.x && p.x < box.x + box.w && p.y >= box.y && p.y < box.y + box.h) return c;
        }
        return null;
    }

    const shiftState = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const buttonOf = (e) => ({ 0: 1, 1: 4, 2: 2 })[e.button] || 0;
    const live = () => !ended && !modal && Module._tamborel_pointer;

    function listen(form) {
        const c = form.canvas;
        c.addEventListener("contextmenu", (e) => e.preventDefault());
        c.addEventListener("pointerdown", (e) => {
            pointer = { x: e.clientX, y: e.clientY };
            startAudio();
            if (!live()) return;
            e.preventDefault();
            const p = toTwips(form, e);
            // The control pressed takes the pointer until the last button is released.
            if (form.grab === undefined) {
                form.grab = hit(form, p);
                try { c.setPointerCapture(e.pointerId); } catch (_) { /* a pointer already gone */ }
            }
            if (form.grab && form.grab.kind === "button" && e.button === 0) {
                form.pressed = form.grab;
                queueDraw();
            }
            if (form.grab && form.grab.kind === "frame" && e.button === 0) form.framePressed = true;
        });
        c.addEventListener("pointermove", (e) => {
            pointer = { x: e.clientX, y: e.clientY };
            if (!live()) return;
            const p = toTwips(form, e);
            const target = form.grab !== undefined ? form.grab : hit(form, p);
            if (target === null) Module._tamborel_pointer(form.id, 0, e.buttons & 7, shiftState(e), p.x, p.y);
        });
        c.addEventListener("pointerup", (e) => {
            pointer = { x: e.clientX, y: e.clientY };
            const p = toTwips(form, e);
            const target = form.grab !== undefined ? form.grab : hit(form, p);
            // The grab ends with the last button, also when a dialog opened meanwhile.
            if ((e.buttons & 7) === 0) form.grab = undefined;
            const wasPressed = form.pressed === target;
            if (form.pressed && e.button === 0) {
                form.pressed = null;
                queueDraw();
            }
            if (!live()) {
                form.framePressed = false;
                return;
            }
            if (target === null) {
                Module._tamborel_pointer(form.id, 1, buttonOf(e), shiftState(e), p.x, p.y);
            } else if (target.kind === "button" && wasPressed && e.button === 0 && hit(form, p) === target) {
                Module._tamborel_click(form.id, form.desc.controls.indexOf(target));
            } else if (target.kind === "frame" && form.framePressed && e.button === 0) {
                form.framePressed = false;
                const o = target;
                if (p.x >= o.left && p.x < o.left + o.width && p.y >= o.top && p.y < o.top + o.height)
                    Module._tamborel_click(form.id, form.desc.controls.indexOf(target));
            }
        });
        c.addEventListener("pointercancel", () => {
            form.grab = undefined;
            form.pressed = null;
            form.framePressed = false;
            queueDraw();
        });
    }

    // Space on the paddle of the form in front: pressed on the key going down, clicked on its release.
    function keyTarget() {
        if (!front || !front.shown) return null;
        return front.desc.controls.find((c) => c.kind === "button" && c.visible) || null;
    }
    document.addEventListener("keydown", (e) => {
        startAudio();
        if (modal || ended) return;
        if (e.key === " " || e.code === "Space") {
            e.preventDefault();
            const b = keyTarget();
            if (!b || ended || e.repeat) return;
            front.pressed = b;
            front.spaceDown = true;
            queueDraw();
        }
    });
    document.addEventListener("keyup", (e) => {
        if (modal || ended || !(e.key === " " || e.code === "Space")) return;
        e.preventDefault();
        const form = front;
        if (!form || !form.spaceDown) return;
        form.spaceDown = false;
        const b = form.pressed;
        form.pressed = null;
        queueDraw();
        if (b && live()) Module._tamborel_click(form.id, form.desc.controls.indexOf(b));
    });
    document.addEventListener("contextmenu", (e) => e.preventDefault());
    window.addEventListener("resize", () => {
        for (const f of forms) layOut(f);
        if (modal && modal.place) modal.place();
        queueDraw();
    });

    // --- The bell: a short tone through Web Audio, queued so that bells asked
    // for together are heard one after the other.

    let audio = null;
    let nextFree = 0;
    function startAudio() {
        if (!audio) {
            const Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return;
            audio = new Context();
        }
        if (audio.state === "suspended") audio.resume();
    }
    function beep() {
        startAudio();
        if (!audio) return;
        const start = Math.max(audio.currentTime, nextFree);
        nextFree = start + kBellMs / 1000;
        const osc = audio.createOscillator();
        const gain = audio.createGain();
        osc.type = "sine";
        osc.frequency.value = 880;
        gain.gain.setValueAtTime(0.0001, start);
        gain.gain.exponentialRampToValueAtTime(0.3, start + 0.005);
        gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.14);
        osc.connect(gain).connect(audio.destination);
        osc.start(start);
        osc.stop(start + 0.15);
    }

    // --- Dialogs and the popup menu: in the page, over everything, modal.

    function accessKeyed(caption) {
        // "E&xit": the letter after & underlined, && a plain &.
        const span = document.createElement("span");
        let key = null;
        for (let i = 0; i < caption.length; ++i) {
            const ch = caption[i];
            if (ch === "&" && i + 1 < caption.length) {
                const next = caption[++i];
                if (next === "&") { span.append("&"); continue; }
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

    function openDialog({ title, text, icon, input, defaultText }) {
        return new Promise((resolve) => {
            const backdrop = document.createElement("div");
            backdrop.className = "backdrop";
            backdrop.addEventListener("contextmenu", (e) => e.preventDefault());
            const box = document.createElement("div");
            box.className = "dialog";
            box.setAttribute("role", input ? "dialog" : "alertdialog");
            box.setAttribute("aria-modal", "true");
            box.setAttribute("aria-label", title);
            const bar = document.createElement("div");
            bar.className = "title";
            const name = document.createElement("span");
            name.textContent = title;
            const close = document.createElement("button");
            close.type = "button";
            close.textContent = "\u00d7";
            close.setAttribute("aria-label", "Close");
            close.tabIndex = -1;
            bar.append(name, close);
            const body = document.createElement("div");
            body.className = "body";
            if (icon) body.append(iconOf(icon));
            const t = document.createElement("div");
            t.className = "text";
            t.textContent = text.replace(/\r\n|\r/g, "\n");
            body.append(t);
            box.append(bar, body);
            let field = null;
            if (input) {
                field = document.createElement("input");
                field.type = "text";
                field.value = defaultText;
                field.setAttribute("aria-label", text.replace(/\r\n|\r/g, " "));
                box.append(field);
            }
            const buttons = document.createElement("div");
            buttons.className = "buttons";
            const ok = document.createElement("button");
            ok.type = "button";
            ok.textContent = "OK";
            buttons.append(ok);
            let cancel = null;
            if (input) {
                cancel = document.createElement("button");
                cancel.type = "button";
                cancel.textContent = "Cancel";
                buttons.append(cancel);
            }
            box.append(buttons);
            backdrop.append(box);
            document.body.append(backdrop);

            const finish = (answer) => {
                if (modal !== entry) return;
                modal = null;
                backdrop.remove();
                queueDraw();
                resolve(answer);
            };
            const accept = () => finish(input ? field.value : true);
            const refuse = () => finish(input ? null : true);
            const entry = {
                cancel: refuse,
                place() {
                    const r = (front && front.shown ? front.canvas : document.body).getBoundingClientRect();
                    const w = box.offsetWidth, h = box.offsetHeight;
                    const x = Math.max(0, Math.min(window.innerWidth - w, r.left + (r.width - w) / 2));
                    const y = Math.max(0, Math.min(window.innerHeight - h, r.top + (r.height - h) / 2));
                    box.style.left = Math.round(x) + "px";
                    box.style.top = Math.round(y) + "px";
                },
            };
            modal = entry;
            ok.addEventListener("click", accept);
            if (cancel) cancel.addEventListener("click", refuse);
            close.addEventListener("click", refuse);
            box.addEventListener("keydown", (e) => {
                if (e.key === "Enter") {
                    e.preventDefault();
                    // Enter takes the default button, or the one that has the focus.
                    if (document.activeElement === cancel) refuse();
                    else accept();
                } else if (e.key === "Escape") {
                    e.preventDefault();
                    refuse();
                } else if (e.key === "Tab") {
                    // The focus stays inside the dialog.
                    const ring = [field, ok, cancel].filter(Boolean);
                    const at = ring.indexOf(document.activeElement);
                    e.preventDefault();
                    ring[(at + (e.shiftKey ? ring.length - 1 : 1)) % ring.length].focus();
                }
            });
            // A press outside the dialog goes nowhere, and leaves the focus in it.
            backdrop.addEventListener("pointerdown", (e) => {
                if (!box.contains(e.target)) {
                    e.preventDefault();
                    (field || ok).focus();
                }
            });
            entry.place();
            queueDraw();
            if (field) {
                field.focus();
                field.select();
            } else {
                ok.focus();
            }
        });
    }

    function iconOf(kind) {
        const ns = "http://www.w3.org/2000/svg";
        const svg = document.createElementNS(ns, "svg");
        svg.setAttribute("width", "32");
        svg.setAttribute("height", "32");
        svg.setAttribute("viewBox", "0 0 32 32");
        svg.setAttribute("aria-hidden", "true");
        const circle = document.createElementNS(ns, "circle");
        circle.setAttribute("cx", "16");
        circle.setAttribute("cy", "16");
        circle.setAttribute("r", "15");
        circle.setAttribute("fill", kind === "error" ? "#d32f2f" : "#1f6fc5");
        svg.append(circle);
        const mark = document.createElementNS(ns, "path");
        mark.setAttribute("stroke", "#fff");
        mark.setAttribute("stroke-width", "3.5");
        mark.setAttribute("stroke-linecap", "round");
        mark.setAttribute("d", kind === "error" ? "M10 10 L22 22 M22 10 L10 22" : "M16 14 L16 24 M16 8.5 L16 8.6");
        svg.append(mark);
        return svg;
    }

    function openMenu(captions) {
        return new Promise((resolve) => {
            const backdrop = document.createElement("div");
            backdrop.className = "backdrop";
            const menu = document.createElement("div");
            menu.className = "menu";
            menu.setAttribute("role", "menu");
            menu.tabIndex = -1;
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
            let current = -1;
            const select = (index) => {
                current = index;
                items.forEach((it, i) => it.item.classList.toggle("current", i === index));
            };
            const finish = (index) => {
                if (modal !== entry) return;
                modal = null;
                backdrop.remove();
                queueDraw();
                resolve(index);
            };
            const entry = { cancel: () => finish(-1) };
            modal = entry;
            // A press outside the menu closes it, choosing nothing.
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
            menu.style.left = Math.max(0, Math.min(window.innerWidth - w, pointer.x)) + "px";
            menu.style.top = Math.max(0, Math.min(window.innerHeight - h, pointer.y)) + "px";
            menu.focus();
        });
    }

    document.getElementById("again").addEventListener("click", () => location.reload());

    // The splash's faces and picture are on their way already (index.html
    // preloads them while the module loads).

    // A browser fetches no module for a page opened as a file.
    if (location.protocol === "file:") setTimeout(() => notStarted("the page was opened as a file"), 0);

    return {
        // From the module.
        attach(id, desc) {
            const canvas = document.createElement("canvas");
            canvas.className = "form" + (desc.dialogFrame && !desc.titleBar ? " dialogframe" : "");
            canvas.setAttribute("role", "img");
            canvas.setAttribute("aria-label", desc.caption || "Tamborel, title card");
            canvas.dataset.caption = desc.caption;
            const form = { id, desc, canvas, ctx: canvas.getContext("2d"), shown: false, pressed: null };
            forms[id] = form;
            document.body.append(canvas);
            layOut(form);
            listen(form);
            picture(desc.picture);
            for (const c of desc.controls) {
                if (c.kind === "image") picture(c.picture);
                if (c.font) document.fonts.load(fontOf(c.font, 1)).then(queueDraw, queueDraw);
            }
        },
        update(id, index, left, top, visible, caption) {
            const c = forms[id] && forms[id].desc.controls[index];
            if (!c) return;
            if (c.kind !== "line") {
                c.left = left;
                c.top = top;
            }
            c.visible = visible;
            if (caption !== null) c.caption = caption;
            queueDraw();
        },
        showForm(id, shown) {
            const form = forms[id];
            if (!form) return;
            form.shown = shown;
            form.canvas.style.display = shown ? "block" : "none";
            if (shown) {
                form.canvas.style.zIndex = String(++zOrder);
                front = form;
            } else if (front === form) {
                front = forms.filter((f) => f.shown).sort((a, b) => b.canvas.style.zIndex - a.canvas.style.zIndex)[0] || null;
            }
            queueDraw();
        },
        wakeAt(periodStartMs, delayMs) {
            if (wakeTimer !== null) clearTimeout(wakeTimer);
            wakeTimer = null;
            if (periodStartMs < 0 || ended) return;
            wakeTimer = setTimeout(() => {
                wakeTimer = null;
                Module._tamborel_period(periodStartMs);
            }, Math.max(0, delayMs));
        },
        beep,
        msgBox: (text, error, title) => openDialog({ title, text, icon: error ? "error" : "information" }),
        inputBox: (prompt, title, defaultText) => openDialog({ title, text: prompt, input: true, defaultText }),
        popup: (captions) => openMenu(captions),
        closeModal() {
            if (modal) modal.cancel();
        },
        // Before the first form: the module did not load or start.
        fail(message) {
            if (!ended && forms.length === 0) this.end(1, message);
        },
        // The status is the desktop's exit status; a page has none to give.
        end(_status, message) {
            ended = true;
            if (wakeTimer !== null) clearTimeout(wakeTimer);
            wakeTimer = null;
            if (modal) modal.cancel();
            for (const f of forms) f.canvas.remove();
            document.getElementById("ended-text").textContent =
                (message ? message.replace(/\r\n|\r/g, "\n") + "\n\n" : "") + "The game has ended.";
            document.getElementById("ended").style.display = "flex";
            document.getElementById("again").focus();
            document.title = "Tamborel: ended";
        },
    };
})();
