// The page by every hand: a phone's and a tablet's touch at their sizes
// and pixel ratios held either way, the keyboard's menu, and what a screen
// reader is told (chromium's accessibility tree). Touch goes in through the
// DevTools protocol as a phone's touchscreen gives it.
//
// Usage: node reach.mjs PAGE SHOTS   (PAGE: the built page, build/web; SHOTS:
// a folder for what a failing check saw)
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { servedPage, until } from "./lib.mjs";

const [pageDir, shots] = process.argv.slice(2);
if (!pageDir || !shots) {
    console.error("usage: node reach.mjs PAGE SHOTS");
    process.exit(2);
}
mkdirSync(shots, { recursive: true });

const BOARD = { width: 13920, height: 10800 };
const SPLASH = { width: 7290, height: 4170 };
const PADDLE = { left: 6120, top: 9720, width: 1815, height: 240 };
const FRAME_BARE = { x: 1120, y: 3250 };  // the splash frame's own surface
const SURFACE = { x: 7000, y: 5000 };      // the board's, between the bricks and the paddle

const run = servedPage(pageDir);

// A game in a fresh page of its own; `body` gets it, and a failure keeps its screen.
async function play(name, options, body) {
    const context = await run.browser.newContext(options);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const game = { page, cdp: await context.newCDPSession(page) };
    try {
        await page.goto(run.server.url);
        await until("the splash", async () => (await form(page, "splash"))?.shown);
        await body(game);
        assert.deepEqual(errors, [], "the page raised nothing");
    } catch (e) {
        await page.screenshot({ path: path.join(shots, `failed-${name}.png`) }).catch(() => {});
        throw e;
    } finally {
        await context.close();
    }
}

// A form's canvas on the page (the board has the caption "Tamborel", the splash none).
async function form(page, which) {
    return page.evaluate((caption) => {
        const c = document.querySelector(`canvas[data-caption="${caption}"]`);
        if (!c) return null;
        const r = c.getBoundingClientRect();
        return { shown: getComputedStyle(c).display !== "none", left: r.left, top: r.top, width: r.width, height: r.height };
    }, which === "board" ? "Tamborel" : "");
}

// A point of a form in twips, in the page's CSS pixels.
async function at(page, which, x, y) {
    const f = await form(page, which);
    const size = which === "board" ? BOARD : SPLASH;
    return { x: f.left + (x / size.width) * f.width, y: f.top + (y / size.height) * f.height };
}

const paddleMiddle = (left = PADDLE.left) => [left + PADDLE.width / 2, PADDLE.top + PADDLE.height / 2];

// The board's canvas pixels at points in twips.
async function colours(page, points) {
    return page.evaluate(({ points, width }) => {
        const c = document.querySelector('canvas[data-caption="Tamborel"]');
        const k = c.width / width, ctx = c.getContext("2d");
        return points.map(([x, y]) => Array.from(ctx.getImageData(Math.floor(x * k), Math.floor(y * k), 1, 1).data.slice(0, 3)));
    }, { points, width: BOARD.width });
}
const isRed = ([r, g, b]) => r > 200 && g < 70 && b < 70;
const markersShown = async (page) =>
    (await colours(page, [0, 1, 2].map((k) => [11040 + 960 * k + 187, 10200 + 187]))).map(isRed);

// The paddle's left edge in twips: the first red pixel across its middle
// (the caption's ink comes later in the row).
async function paddleAt(page) {
    return page.evaluate(({ y, width }) => {
        const c = document.querySelector('canvas[data-caption="Tamborel"]');
        const k = c.width / width;
        const d = c.getContext("2d").getImageData(0, Math.floor(y * k), c.width, 1).data;
        for (let i = 0; i < c.width; ++i) if (d[4 * i] > 200 && d[4 * i + 1] < 70 && d[4 * i + 2] < 70) return i / k;
        return null;
    }, { y: PADDLE.top + PADDLE.height / 2, width: BOARD.width });
}

// One finger (or two) on the touchscreen, as the browser's input gets it.
async function touch(cdp, type, points) {
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}
async function tap(game, which, x, y) {
    const p = await at(game.page, which, x, y);
    await touch(game.cdp, "touchStart", [[p.x, p.y]]);
    await touch(game.cdp, "touchEnd", []);
}
async function drag(game, from, to, steps = 8) {
    const a = await at(game.page, "board", ...from), b = await at(game.page, "board", ...to);
    await touch(game.cdp, "touchStart", [[a.x, a.y]]);
    for (let i = 1; i <= steps; ++i) {
        await touch(game.cdp, "touchMove", [[a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps]]);
    }
    await touch(game.cdp, "touchEnd", []);
}
const zoom = (page) => page.evaluate(() => visualViewport.scale);

// Two fingers spread apart round a point of the page, and a double tap
// there; neither may zoom. (The protocol's synthesized pinch zooms nothing
// in headless chromium: raw touches, as a screen gives them, do.)
async function pinchAndDoubleTap(game, p, where) {
    await touch(game.cdp, "touchStart", [[p.x - 10, p.y], [p.x + 10, p.y]]);
    for (let i = 1; i <= 12; ++i) await touch(game.cdp, "touchMove", [[p.x - 10 - 8 * i, p.y], [p.x + 10 + 8 * i, p.y]]);
    await touch(game.cdp, "touchEnd", []);
    assert.equal(await zoom(game.page), 1, `a pinch on ${where} zooms nothing`);
    for (let i = 0; i < 2; ++i) {
        await touch(game.cdp, "touchStart", [[p.x, p.y]]);
        await touch(game.cdp, "touchEnd", []);
    }
    await game.page.waitForTimeout(400);  // past the double tap's own wait
    assert.equal(await zoom(game.page), 1, `a double tap on ${where} zooms nothing`);
}

const SIZES = [
    { width: 390, height: 844, ratio: 3 },
    { width: 844, height: 390, ratio: 3 },
    { width: 1024, height: 768, ratio: 2 },
    { width: 768, height: 1024, ratio: 2 },
];

for (const size of SIZES) {
    const name = `${size.width}x${size.height}@${size.ratio}`;
    test(`touch alone at ${name}: tap to serve, drag from the paddle, long press for the menu, no zoom`, () =>
        play(`touch-${name}`, { viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.ratio,
            isMobile: true, hasTouch: true }, async (game) => {
            const { page } = game;
            await tap(game, "splash", FRAME_BARE.x, FRAME_BARE.y);
            await until("the board after a tap on the splash", async () => (await form(page, "board"))?.shown);

            // As large as its proportions allow: one side fills the screen.
            const b = await form(page, "board");
            assert.ok(Math.abs(b.width - size.width) <= 1 || Math.abs(b.height - size.height) <= 1,
                `the board ${b.width}x${b.height} fills neither side of ${size.width}x${size.height}`);
            assert.ok(b.left >= 0 && b.top >= 0 && b.left + b.width <= size.width + 0.5 && b.top + b.height <= size.height + 0.5);
            assert.ok(Math.abs(b.width / b.height - BOARD.width / BOARD.height) < 0.01, "in the board's proportions");

            // A tap on the paddle serves: the prompt, whose backdrop takes no pinch.
            await tap(game, "board", ...paddleMiddle());
            const ok = page.locator(".dialog button", { hasText: "OK" });
            await ok.waitFor({ state: "visible", timeout: 5000 });
            await pinchAndDoubleTap(game, { x: 4, y: size.height - 4 }, "the dialog's backdrop");
            const box = await ok.boundingBox();
            await touch(game.cdp, "touchStart", [[box.x + box.width / 2, box.y + box.height / 2]]);
            await touch(game.cdp, "touchEnd", []);
            await page.locator(".dialog").waitFor({ state: "detached", timeout: 5000 });
            await until("the first marker gone", async () => (await markersShown(page)).join() === "false,true,true");
            assert.equal(await zoom(page), 1, "nothing is left zoomed after the dialog");

            // A drag that starts on the paddle steers it: its left edge 700 twips left of the finger.
            await drag(game, paddleMiddle(), [3000, PADDLE.top + 120]);
            const left = await until("the paddle under the finger", async () => {
                const l = await paddleAt(page);
                return l !== null && Math.abs(l - 2300) <= 60 && l;
            });
            assert.ok(Math.abs(left - 2300) <= 60);

            // Half a second held still on the surface: the menu at the finger.
            const p = await at(page, "board", SURFACE.x, SURFACE.y);
            await touch(game.cdp, "touchStart", [[p.x, p.y]]);
            const menu = page.locator(".menu");
            await menu.waitFor({ state: "visible", timeout: 3000 });
            await touch(game.cdp, "touchEnd", []);
            const m = await menu.boundingBox();
            assert.ok(Math.abs(m.x - Math.min(p.x, size.width - m.width)) <= 1 && Math.abs(m.y - Math.min(p.y, size.height - m.height)) <= 1,
                `the menu at +${m.x}+${m.y}, the finger at +${p.x}+${p.y}`);
            await page.screenshot({ path: path.join(shots, `menu-${name}.png`) });
            const reset = await page.locator(".menu div", { hasText: "Reset" }).boundingBox();
            await touch(game.cdp, "touchStart", [[reset.x + reset.width / 2, reset.y + reset.height / 2]]);
            await touch(game.cdp, "touchEnd", []);
            await menu.waitFor({ state: "detached", timeout: 3000 });
            await until("the board reset", async () => (await markersShown(page)).join() === "true,true,true"
                && Math.abs((await paddleAt(page)) - PADDLE.left) <= 60);

            // The board itself takes no pinch nor double tap, and a tap there serves nothing.
            await pinchAndDoubleTap(game, await at(page, "board", SURFACE.x, SURFACE.y), "the board");
            assert.equal(await page.locator(".dialog").count(), 0, "a tap on the surface opens nothing");

            // And Exit, by touch too.
            await touch(game.cdp, "touchStart", [[p.x, p.y]]);
            await menu.waitFor({ state: "visible", timeout: 3000 });
            await touch(game.cdp, "touchEnd", []);
            const exit = await page.locator(".menu div", { hasText: "Exit" }).boundingBox();
            await touch(game.cdp, "touchStart", [[exit.x + exit.width / 2, exit.y + exit.height / 2]]);
            await touch(game.cdp, "touchEnd", []);
            await page.locator("#ended").waitFor({ state: "visible", timeout: 5000 });
        }));
}

// The paddle's middle on the page, where the keyboard's menu comes.
async function paddleOnPage(page) {
    return at(page, "board", ...paddleMiddle());
}
const focusedName = (page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? null);
const highlighted = (page) => page.evaluate(() => {
    const menu = document.querySelector(".menu");
    const id = menu?.getAttribute("aria-activedescendant");
    return id ? document.getElementById(id)?.textContent : null;
});

async function openBoard(page) {
    const p = await at(page, "splash", FRAME_BARE.x, FRAME_BARE.y);
    await page.mouse.click(p.x, p.y);
    await until("the board", async () => (await form(page, "board"))?.shown);
}

test("the Menu key and Shift+F10 open the menu at the paddle; arrows, Enter and Escape", () =>
    play("keyboard-menu", { viewport: { width: 1024, height: 768 } }, async ({ page }) => {
        await openBoard(page);
        assert.equal(await focusedName(page), "Paddle START", "the keyboard on the paddle");
        const menu = page.locator(".menu");
        for (const key of ["ContextMenu", "Shift+F10"]) {
            await page.keyboard.press(key);
            await menu.waitFor({ state: "visible", timeout: 3000 });
            const m = await menu.boundingBox(), p = await paddleOnPage(page);
            assert.ok(Math.abs(m.x - p.x) <= 1 && Math.abs(m.y - p.y) <= 1, `${key}: the menu at +${m.x}+${m.y}, the paddle's middle +${p.x}+${p.y}`);
            assert.equal(await highlighted(page), "Reset", `${key}: Reset highlighted for the screen reader`);
            await page.keyboard.press("ArrowDown");
            assert.equal(await highlighted(page), "Exit");
            await page.keyboard.press("ArrowUp");
            assert.equal(await highlighted(page), "Reset");
            await page.keyboard.press("Escape");
            await menu.waitFor({ state: "detached", timeout: 3000 });
            assert.equal(await focusedName(page), "Paddle START", `${key}: the keyboard back on the paddle`);
        }
        // F10 alone opens nothing.
        await page.keyboard.press("F10");
        assert.equal(await menu.count(), 0);

        // A serve, then Reset from the keyboard.
        await page.keyboard.press("Space");
        await page.locator(".dialog input").waitFor({ state: "visible", timeout: 5000 });
        await page.keyboard.press("Enter");
        await until("in play", async () => (await markersShown(page)).join() === "false,true,true");
        assert.equal(await focusedName(page), "Paddle", "the keyboard back on the paddle after the prompt");
        await page.keyboard.press("Shift+F10");
        await menu.waitFor({ state: "visible", timeout: 3000 });
        await page.keyboard.press("Enter");
        await until("the board reset", async () => (await markersShown(page)).join() === "true,true,true");
        assert.equal(await focusedName(page), "Paddle START");

        await page.keyboard.press("ContextMenu");
        await menu.waitFor({ state: "visible", timeout: 3000 });
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        await page.locator("#ended").waitFor({ state: "visible", timeout: 5000 });
    }));

// The accessibility tree as chromium gives it to a screen reader: each
// node's role and name, and the texts under the live region.
async function tree(cdp) {
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const texts = (n) => (n.childIds || []).flatMap((id) => {
        const c = byId.get(id);
        if (!c) return [];
        return c.role?.value === "StaticText" ? [c.name.value] : texts(c);
    });
    const shown = nodes.filter((n) => !n.ignored);
    const find = (role, name) => shown.find((n) => n.role?.value === role && (name === undefined || n.name?.value === name));
    const live = find("status");
    const focused = shown.find((n) => n.role?.value !== "RootWebArea" && n.properties?.some((p) => p.name === "focused" && p.value.value));
    return {
        find,
        roles: shown.map((n) => `${n.role?.value} ${JSON.stringify(n.name?.value ?? "")}`),
        live: live ? texts(live) : [],
        politeness: live?.properties?.find((p) => p.name === "live")?.value.value,
        focused: focused ? `${focused.role?.value} ${focused.name?.value}` : null,
    };
}

test("a screen reader hears the score and the balls left follow a serve, and the paddle's state", () =>
    play("tree", { viewport: { width: 1024, height: 768 } }, async ({ page, cdp }) => {
        let t = await tree(cdp);
        assert.ok(t.find("application", "Tamborel"), `the splash is a window named Tamborel: ${t.roles.join("; ")}`);
        assert.equal(t.find("image"), undefined, "no form is a bare image");
        await openBoard(page);
        t = await until("the board read", async () => {
            const r = await tree(cdp);
            return r.find("button", "Paddle START") && r.live.join() === "Score 0,Balls Remaining 3" && r;
        });
        assert.ok(t.find("application", "Tamborel"));
        assert.equal(t.politeness, "polite");
        assert.equal(t.focused, "button Paddle START");

        await page.keyboard.press("Space");
        await page.locator(".dialog input").waitFor({ state: "visible", timeout: 5000 });
        await page.keyboard.press("Enter");
        t = await until("the serve read", async () => {
            const r = await tree(cdp);
            return r.find("button", "Paddle") && r.live.includes("Balls Remaining 2") && r;
        });
        assert.equal(t.focused, "button Paddle", "the focus back on the paddle, named in play");
        t = await until("a brick's hit read", async () => {
            const r = await tree(cdp);
            const score = r.live.find((s) => /^Score \d+$/.test(s));
            return score && score !== "Score 0" && r;
        }, 10000);
        assert.match(t.live[0], /^Score [1-9]\d*0$/);
        assert.equal(t.live[1], "Balls Remaining 2");
    }));
