// The forms' canvases: each placed where the module's fit puts it, drawn from
// the items the module hands it (in device pixels, in paint order), and
// redrawn only in the areas the module names. Measures texts for the module.

const pictures = new Map();

// A picture by its address in the page, fetched once.
export function picture(url, onLoad) {
    if (!url) return null;
    let entry = pictures.get(url);
    if (!entry) {
        const img = new Image();
        entry = { img, waiting: new Set() };
        img.onload = () => {
            for (const f of entry.waiting) f();
            entry.waiting.clear();
        };
        img.src = url;
        pictures.set(url, entry);
    }
    if (entry.img.complete && entry.img.naturalWidth > 0) return entry.img;
    if (onLoad) entry.waiting.add(onLoad);
    return null;
}

// Whether the face a CSS font names is in. check() alone says so of a face
// still loading too (chromium, for a preloaded face), whose metrics are the
// fallback's meanwhile.
function faceIn(font) {
    if (!document.fonts.check(font)) return false;
    const family = /"([^"]+)"/.exec(font)?.[1];
    for (const face of document.fonts) {
        if (face.status === "loading" && face.family.replace(/"/g, "") === family) return false;
    }
    return true;
}

// Faces whose bold is their regular file thickened (the module says which):
// a stroke of the text's own colour round it.
function text(ctx, item) {
    ctx.font = item.font;
    ctx.fillStyle = item.color;
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = item.align;
    for (const line of item.lines) {
        ctx.save();
        ctx.translate(item.x, line.y);
        ctx.scale(line.squeeze, 1);
        ctx.fillText(line.text, 0, 0);
        if (item.thicken > 0) {
            ctx.lineWidth = item.thicken;
            ctx.lineJoin = "round";
            ctx.strokeStyle = item.color;
            ctx.strokeText(line.text, 0, 0);
        }
        ctx.restore();
    }
}

function shade(hex, factor) {
    const v = parseInt(hex.slice(1), 16);
    const ch = (n) => Math.max(0, Math.min(255, Math.round(((v >> n) & 255) * factor + (factor > 1 ? 40 : 0))));
    return `rgb(${ch(16)},${ch(8)},${ch(0)})`;
}

function edges(ctx, [l, t, w, h], px, topLeft, bottomRight) {
    ctx.fillStyle = topLeft;
    ctx.fillRect(l, t, w, px);
    ctx.fillRect(l, t, px, h);
    ctx.fillStyle = bottomRight;
    ctx.fillRect(l, t + h - px, w, px);
    ctx.fillRect(l + w - px, t, px, h);
}

const painters = {
    rect(ctx, c) {
        const [l, t, w, h] = c.box;
        ctx.fillStyle = c.border;
        ctx.fillRect(l, t, w, h);
        if (c.fill) {
            ctx.fillStyle = c.fill;
            ctx.fillRect(l + c.px, t + c.px, w - 2 * c.px, h - 2 * c.px);
        }
    },
    circle(ctx, c) {
        ctx.beginPath();
        ctx.arc(c.cx, c.cy, c.r, 0, 2 * Math.PI);
        if (c.fill) {
            ctx.fillStyle = c.fill;
            ctx.fill();
        }
        ctx.lineWidth = c.lineWidth;
        ctx.strokeStyle = c.border;
        ctx.stroke();
    },
    bar(ctx, c) {
        ctx.fillStyle = c.color;
        ctx.fillRect(...c.box);
    },
    line(ctx, c) {
        ctx.beginPath();
        ctx.moveTo(c.x1, c.y1);
        ctx.lineTo(c.x2, c.y2);
        ctx.lineWidth = c.lineWidth;
        ctx.strokeStyle = c.color;
        ctx.stroke();
    },
    // Etched: a shadow line, and a light one inside it.
    frame(ctx, c) {
        const [l, t, w, h] = c.box, px = c.px;
        ctx.fillStyle = "#a0a0a0";
        ctx.fillRect(l, t, w, h);
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(l + px, t + px, w - px, h - px);
        ctx.fillStyle = "#a0a0a0";
        ctx.fillRect(l + px, t + px, w - 3 * px, h - 3 * px);
        ctx.fillStyle = c.back;
        ctx.fillRect(l + 2 * px, t + 2 * px, w - 4 * px, h - 4 * px);
    },
    image(ctx, c, redraw) {
        const img = picture(c.picture, redraw);
        if (!img) return;
        const [l, t, w, h] = c.box;
        ctx.imageSmoothingEnabled = true;
        if (c.stretch) ctx.drawImage(img, l, t, w, h);
        else ctx.drawImage(img, l, t, img.naturalWidth * c.scale, img.naturalHeight * c.scale);
    },
    label(ctx, c) {
        const [l, t, w, h] = c.box;
        if (c.back) {
            ctx.fillStyle = c.back;
            ctx.fillRect(l, t, w, h);
        }
        if (c.frame) edges(ctx, c.box, c.frame, c.frameColor, c.frameColor);
        ctx.save();
        if (c.clip) {
            ctx.beginPath();
            ctx.rect(...c.clip);
            ctx.clip();
        }
        text(ctx, c);
        ctx.restore();
    },
    button(ctx, c) {
        ctx.fillStyle = c.face;
        ctx.fillRect(...c.box);
        const light = shade(c.face, c.down ? 1 / 1.6 : 1.5), dark = shade(c.face, c.down ? 1.5 : 1 / 1.6);
        edges(ctx, c.box, c.px, light, dark);
        if (c.lines.length) text(ctx, c);
    },
};

const meets = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

export class Canvases {
    // `onComplete` runs once, after the first frame drawn with every face and picture in.
    constructor(onComplete) {
        this.forms = [];
        this.onComplete = onComplete;
        this.queued = false;
        this.zOrder = 10;
        this.scratch = document.createElement("canvas").getContext("2d");
        this.metrics = new Map();
    }

    attach(id, desc) {
        const canvas = document.createElement("canvas");
        canvas.className = "form" + (desc.titleCard ? " dialogframe" : "");
        canvas.setAttribute("role", "img");
        canvas.setAttribute("aria-label", desc.caption || "Tamborel, title card");
        canvas.dataset.caption = desc.caption;
        const form = { id, desc, canvas, ctx: canvas.getContext("2d"), items: [], dirty: [], shown: false };
        this.forms[id] = form;
        document.body.append(canvas);
        return canvas;
    }

    place(id, p) {
        const form = this.forms[id], c = form.canvas;
        c.style.width = p.cssWidth + "px";
        c.style.height = p.cssHeight + "px";
        c.style.left = p.left + "px";
        c.style.top = p.top + "px";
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

    repaintAll() {
        for (const f of this.forms) if (f) this.repaint(f.id, 0, 0, f.canvas.width, f.canvas.height);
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

    lineMetrics(font) {
        let m = this.metrics.get(font);
        if (!m) {
            const ctx = this.scratch;
            ctx.font = font;
            const hg = ctx.measureText("Hg");
            m = { ascent: hg.fontBoundingBoxAscent ?? hg.actualBoundingBoxAscent, descent: hg.fontBoundingBoxDescent ?? hg.actualBoundingBoxDescent };
            // Measured in a fallback, it is measured again once the face is in.
            if (faceIn(font)) this.metrics.set(font, m);
        }
        return m;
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
