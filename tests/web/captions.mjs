// Every caption of the board and the splash drawn in the page at the width
// of ink the desktop draws it at, within a pixel, at the desktop's own scale
// (a 928 x 720 window at pixel ratio 1, where both forms are drawn at 1).
// The desktop's widths come from the Qt platform itself (caption-widths, on
// the offscreen platform); the page's from what its canvases draw: each
// caption drawn again, alone, in the font, condensing and thickening the
// page's canvases drew it with.
//
// Usage: node captions.mjs PAGE CAPTION_WIDTHS   (runs on node:test)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { serve, launch } from "./lib.mjs";

const [pageDir, tool] = process.argv.slice(2);
if (!pageDir || !tool) {
    console.error("usage: node captions.mjs PAGE CAPTION_WIDTHS");
    process.exit(2);
}

// Each text a form's canvas draws, with the font, the horizontal scale and
// the stroke it is drawn with.
function watchText() {
    window.drawn = [];
    const proto = CanvasRenderingContext2D.prototype;
    for (const how of ["fillText", "strokeText"]) {
        const draw = proto[how];
        proto[how] = function (text, ...rest) {
            if (this.canvas.dataset && "caption" in this.canvas.dataset) {
                window.drawn.push({ how, text, font: this.font, scale: this.getTransform().a, lineWidth: this.lineWidth });
            }
            return draw.call(this, text, ...rest);
        };
    }
}

// The ink's width of each caption as last drawn: drawn again in black, in
// its font, condensed and stroked as it was, alone on white; a column counts
// where a pixel is darker than three quarters white, as on the desktop.
async function pageWidths(page) {
    return page.evaluate(() => {
        const last = new Map();
        for (const d of window.drawn) {
            if (d.how === "fillText") last.set(d.text, { fill: d, stroke: null });
            else if (last.has(d.text)) last.get(d.text).stroke = d;
        }
        const widths = {};
        for (const [text, { fill, stroke }] of last) {
            const canvas = document.createElement("canvas");
            const ctx = canvas.getContext("2d");
            ctx.font = fill.font;
            const m = ctx.measureText(text);
            const margin = Math.ceil(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
            canvas.width = Math.ceil(m.width * fill.scale) + 2 * margin;
            canvas.height = 3 * margin;
            ctx.fillStyle = "#fff";
            ctx.fillRect(0, 0, canvas.width, canvas.height);
            ctx.font = fill.font;
            ctx.textAlign = "left";
            ctx.fillStyle = ctx.strokeStyle = "#000";
            ctx.setTransform(fill.scale, 0, 0, 1, margin, margin + m.fontBoundingBoxAscent);
            ctx.fillText(text, 0, 0);
            if (stroke) {
                ctx.lineWidth = stroke.lineWidth;
                ctx.lineJoin = "round";
                ctx.strokeText(text, 0, 0);
            }
            const d = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
            let left = canvas.width, right = -1;
            for (let i = 0; i < d.length; i += 4) {
                if (0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2] >= 192) continue;
                const x = (i / 4) % canvas.width;
                left = Math.min(left, x);
                right = Math.max(right, x);
            }
            widths[text] = right < left ? 0 : right - left + 1;
        }
        return widths;
    });
}

test("every caption drawn at the desktop's ink width", async () => {
    const desktop = execFileSync(tool, { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, encoding: "utf8" })
        .split("\n")
        .filter(Boolean)
        .map((line) => {
            const [name, width, ...text] = line.split("\t");
            return { name, width: Number(width), text: text.join("\t") };
        });
    assert.ok(desktop.length >= 12, `the desktop drew ${desktop.length} captions`);

    const server = await serve(pageDir);
    const browser = await launch();
    try {
        const context = await browser.newContext({ viewport: { width: 928, height: 720 }, deviceScaleFactor: 1 });
        await context.addInitScript(watchText);
        const page = await context.newPage();
        await page.goto(server.url);
        await page.waitForFunction(() => performance.getEntriesByName("tamborel-first-frame").length > 0);
        const splash = await pageWidths(page);
        const frame = await page.locator('canvas[data-caption=""]').boundingBox();
        await page.mouse.click(frame.x + frame.width * 0.15, frame.y + frame.height * 0.78);
        await page.waitForSelector('canvas[data-caption="Tamborel"]', { state: "visible" });
        await page.waitForFunction(() => document.fonts.status === "loaded");
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const drawn = { ...splash, ...(await pageWidths(page)) };
        const off = [];
        for (const { name, width, text } of desktop) {
            const w = drawn[text];
            if (w === undefined) off.push(`${name} "${text}": not drawn in the page`);
            else if (Math.abs(w - width) > 1) off.push(`${name} "${text}": ${w} px in the page, ${width} px on the desktop`);
        }
        assert.deepEqual(off, [], "captions off the desktop's width");
    } finally {
        await browser.close();
        server.close();
    }
});
