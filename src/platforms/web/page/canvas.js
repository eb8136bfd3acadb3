// The forms' canvases: each placed where the module's fit puts it, drawn from
// the items the module hands it (in paint order, painted by paint.js), and
// redrawn only in the areas the module names. Measures texts for the module.
import { painters, picture } from "./paint.js";

// Whether the face a CSS font names is in. check() alone says so of a face
// still loading too (chromium, for a preloaded face), drawn meanwhile in the
// fallback.
function faceIn(font) {
    if (!document.fonts.check(font)) return false;
    const family = /"([^"]+)"/.exec(font)?.[1];
    for (const face of document.fonts) {
        if (face.status === "loading" && face.family.replace(/"/g, "") === family) return false;
    }
    return true;
}

const meets = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

export class Canvases {
    // `onComplete` runs once, after the first frame drawn with every face and picture in.
    constructor(onComplete) {
        this.forms = [];
        this.onComplete = onComplete;
        this.queued = false;
        this.zOrder = 10;
        this.scratch = document.createElement("canvas").getContext("2d");
    }

    attach(id, desc) {
        const canvas = document.createElement("canvas");
        canvas.className = "form" + (desc.titleCard ? " dialogframe" : "");
        canvas.dataset.caption = desc.caption;
        const form = { id, desc, canvas, ctx: canvas.getContext("2d"), items: [], dirty: [], shown: false };
        this.forms[id] = form;
        document.body.append(canvas);
        return canvas;
    }

    place(id, p) {
        const form = this.forms[id], c = form.canvas;
        Object.assign(c.style, { width: p.cssWidth + "px", height: p.cssHeight + "px", left: p.left + "px", top: p.top + "px" });
        c.width = p.width;
        c.height = p.height;
        form.pictureScale = p.pictureScale;
        this.repaint(id, 0, 0, p.width, p.height);
    }

    setItem(id, index, item) {
        this.forms[id].items[index] = item;
        if (item.font) document.fonts.load(item.font).catch(() => {});
    }

    repaint(id, l, t, w, h) {
        const form = this.forms[id];
        if (!form || w <= 0 || h <= 0) return;
        form.dirty.push([l, t, w, h]);
        this.queue();
    }

    show(id, shown) {
        const form = this.forms[id];
        form.shown = shown;
        form.canvas.style.display = shown ? "block" : "none";
        if (shown) form.canvas.style.zIndex = String(++this.zOrder);
        this.queue();
    }

    // The form in front, or null.
    front() {
        const shown = this.forms.filter((f) => f && f.shown);
        return shown.sort((a, b) => b.canvas.style.zIndex - a.canvas.style.zIndex)[0] || null;
    }

    removeAll() {
        for (const f of this.forms) if (f) f.canvas.remove();
        this.forms = [];
    }

    // A line's advance and its ink's reach left and right of its origin.
    measure(font, line) {
        const ctx = this.scratch;
        ctx.font = font;
        ctx.textAlign = "left";
        const m = ctx.measureText(line);
        return { advance: m.width, left: m.actualBoundingBoxLeft, right: m.actualBoundingBoxRight };
    }

    // The height of a line of the font, above and below its baseline.
    lineMetrics(font) {
        const ctx = this.scratch;
        ctx.font = font;
        const m = ctx.measureText("Hg");
        return { ascent: m.fontBoundingBoxAscent ?? m.actualBoundingBoxAscent, descent: m.fontBoundingBoxDescent ?? m.actualBoundingBoxDescent };
    }

    queue() {
        if (this.queued) return;
        this.queued = true;
        requestAnimationFrame(() => {
            this.queued = false;
            let complete = true, any = false;
            for (const f of this.forms) {
                if (!f || !f.shown) continue;
                any = true;
                this.draw(f);
                complete = complete && f.drawnReady;
            }
            if (complete && any && this.onComplete) {
                const done = this.onComplete;
                this.onComplete = null;
                done();
            }
        });
    }

    // Whether every face and picture the form shows is in.
    ready(form) {
        if (form.desc.picture && !picture(form.desc.picture)) return false;
        return form.items.every((c) => !c || (c.font ? faceIn(c.font) : c.kind !== "image" || picture(c.picture)));
    }

    // Redraws the form's dirty areas.
    draw(form) {
        const areas = form.dirty;
        if (!areas.length) return;
        form.dirty = [];
        const ctx = form.ctx, d = form.desc;
        const redraw = () => this.repaint(form.id, 0, 0, form.canvas.width, form.canvas.height);
        for (const area of areas) {
            ctx.save();
            ctx.beginPath();
            ctx.rect(...area);
            ctx.clip();
            ctx.fillStyle = d.back;
            ctx.fillRect(...area);
            const img = picture(d.picture, redraw);
            if (img) {
                ctx.imageSmoothingEnabled = true;
                ctx.drawImage(img, 0, 0, img.naturalWidth * form.pictureScale, img.naturalHeight * form.pictureScale);
            }
            for (const item of form.items) {
                if (item && item.visible && meets(item.bounds, area)) painters[item.kind](ctx, item, redraw);
            }
            ctx.restore();
        }
        if (this.ready(form)) form.drawnReady = true;
    }
}
