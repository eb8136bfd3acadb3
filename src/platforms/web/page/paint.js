// How the page paints each kind of item the module hands a form's canvas
// (in device pixels, every place and size worked out by the module), and the
// pictures it paints, each fetched once.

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

export const painters = {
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
