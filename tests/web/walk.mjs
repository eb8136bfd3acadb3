// The browser walk: the built page in headless chromium, played as a player
// would, with the pointer, Space and the keyboard in the dialogs. It reads
// the board's own canvas to see what the player sees, counts the bells that
// the page starts through Web Audio, and waits on what the page shows, never
// on a fixed time.
//
// Usage: node walk.mjs PAGE SHOTS   (PAGE: the built page, build/web; SHOTS:
// a folder for the screenshots it takes, to be looked at). Runs on node:test.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { serve, launch, until } from "./lib.mjs";

const [pageDir, shots] = process.argv.slice(2);
if (!pageDir || !shots) {
    console.error("usage: node walk.mjs PAGE SHOTS");
    process.exit(2);
}
mkdirSync(shots, { recursive: true });
// A failure's screenshot of an earlier run would read as this run's.
for (const name of readdirSync(shots)) if (name.startsWith("failed-")) rmSync(path.join(shots, name));

const BOARD = { width: 13920, height: 10800 };
const SPLASH = { width: 7290, height: 4170 };
const SERVE = { paddle: 6120, ballLeft: 6840, ballTop: 9360 };

// Each bell the page starts, with the audio clock's time it starts at.
function countBells() {
    window.bells = [];
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (when, ...rest) {
        window.bells.push(when ?? this.context.currentTime);
        return start.call(this, when, ...rest);
    };
}

// Whether the last right click's own menu of the browser was kept away
// (seen last, once the page's listeners have run).
function watchContextMenu() {
    window.addEventListener("contextmenu", (e) => {
        window.browserMenuKept = e.defaultPrevented;
    });
}

// The timeouts and frames the page has asked for and not yet had: with none,
// nothing of the page's runs until the player does something.
function watchWakes() {
    const pending = { timeouts: new Set(), frames: new Set() };
    window.pending = pending;
    const [setT, clearT, askF, cancelF] = [setTimeout, clearTimeout, requestAnimationFrame, cancelAnimationFrame];
    window.setTimeout = function (fn, ...rest) {
        const id = setT.call(window, (...args) => {
            pending.timeouts.delete(id);
            if (typeof fn === "function") fn(...args);
        }, ...rest);
        pending.timeouts.add(id);
        return id;
    };
    window.clearTimeout = (id) => {
        pending.timeouts.delete(id);
        clearT.call(window, id);
    };
    window.requestAnimationFrame = (fn) => {
        const id = askF.call(window, (t) => {
            pending.frames.delete(id);
            fn(t);
        });
        pending.frames.add(id);
        return id;
    };
    window.cancelAnimationFrame = (id) => {
        pending.frames.delete(id);
        cancelF.call(window, id);
    };
}

// A form's canvas: the board has the caption "Tamborel", the splash none.
const selector = (form) => `canvas[data-caption="${form === "board" ? "Tamborel" : ""}"]`;

async function formState(page, form) {
    return page.evaluate((sel) => {
        const c = document.querySelector(sel);
        if (!c) return { exists: false, shown: false };
        const r = c.getBoundingClientRect();
        return {
            exists: true,
            shown: getComputedStyle(c).display !== "none",
            rect: { left: r.left, top: r.top, width: r.width, height: r.height },
            backing: { width: c.width, height: c.height },
        };
    }, selector(form));
}

// The colours of the board at points given in twips of its client area.
async function pixels(page, points) {
    return page.evaluate(({ sel, points, width }) => {
        const c = document.querySelector(sel);
        const k = c.width / width;
        const ctx = c.getContext("2d");
        return points.map(([x, y]) => Array.from(ctx.getImageData(Math.floor(x * k), Math.floor(y * k), 1, 1).data.slice(0, 3)));
    }, { sel: selector("board"), points, width: BOARD.width });
}

// One row of the board in device pixels, at a height in twips.
async function row(page, y) {
    return page.evaluate(({ sel, y, width }) => {
        const c = document.querySelector(sel);
        const k = c.width / width;
        const d = c.getContext("2d").getImageData(0, Math.floor(y * k), c.width, 1).data;
        const out = [];
        for (let i = 0; i < c.width; ++i) out.push([d[4 * i], d[4 * i + 1], d[4 * i + 2]]);
        return { k, pixels: out };
    }, { sel: selector("board"), y, width: BOARD.width });
}

// The whole board's pixels, summed into one number: equal while nothing moves.
async function fingerprint(page) {
    return page.evaluate((sel) => {
        const c = document.querySelector(sel);
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let h = 0;
        for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) | 0;
        return h;
    }, selector("board"));
}

const red = ([r, g, b]) => r > 200 && g < 70 && b < 70;
const green = ([r, g, b]) => r < 30 && g > 100 && g < 150 && b < 30;

async function markers(page) {
    const px = await pixels(page, [0, 1, 2].map((k) => [11040 + 960 * k + 187, 10200 + 187]));
    return px.map(red);
}
async function bricksLeft(page) {
    const points = [];
    for (let k = 0; k < 27; ++k) points.push([1560 * (k % 9) + 780, 1440 - 720 * Math.floor(k / 9) + 360]);
    return (await pixels(page, points)).filter(green).length;
}
async function ballOnServeSpot(page) {
    const [p] = await pixels(page, [[SERVE.ballLeft + 187, SERVE.ballTop + 187]]);
    return red(p);
}
// The paddle's left edge in twips, to a device pixel: the first red pixel of its row.
async function paddleLeft(page) {
    const { k, pixels: px } = await row(page, 9840);
    const i = px.findIndex(red);
    return i < 0 ? null : i / k;
}
const near = (twips, expected) => twips !== null && Math.abs(twips - expected) <= 30;

// A point of a form in twips, as the page's pixels the pointer takes.
async function at(page, form, x, y) {
    const s = await formState(page, form);
    const size = form === "board" ? BOARD : SPLASH;
    return { x: s.rect.left + (x / size.width) * s.rect.width, y: s.rect.top + (y / size.height) * s.rect.height };
}
async function clickAt(page, form, x, y, options = {}) {
    const p = await at(page, form, x, y);
    await page.mouse.click(p.x, p.y, options);
}
async function moveTo(page, form, x, y) {
    const p = await at(page, form, x, y);
    await page.mouse.move(p.x, p.y);
}

async function dialog(page) {
    const box = page.locator("dialog.dialog[open]");
    await box.waitFor({ state: "visible", timeout: 5000 });
    return {
        box,
        title: await box.locator(".title span").textContent(),
        text: await box.locator(".text").textContent(),
        hasInput: (await box.locator("input").count()) > 0,
    };
}
// Two frames of the page's: what the last event changed is drawn by then.
async function settle(page) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}
async function noDialog(page) {
    await until("the dialog or menu to close", () => page.evaluate(() => !document.querySelector("dialog[open], .backdrop")));
    await settle(page);
}
// The game's clock asks for no wake-up: no timer of the rules runs.
async function clockStopped(page) {
    await until("the game's clock to stop", () => page.evaluate(() => window.pending.timeouts.size === 0));
}
// Nothing moves: the clock is stopped, and frames later the board is as it was.
async function stillBoard(page, why) {
    await clockStopped(page);
    const before = await fingerprint(page);
    await settle(page);
    await settle(page);
    assert.equal(await fingerprint(page), before, why);
}

// The frame's bare surface, clear of the labels and the logo (twips of the splash).
const FRAME_BARE = { x: 1120, y: 3250 };

async function openBoard(page) {
    await until("the splash", async () => (await formState(page, "splash")).shown);
    await clickAt(page, "splash", FRAME_BARE.x, FRAME_BARE.y);
    await until("the board", async () => (await formState(page, "board")).shown);
}

async function prompt(page) {
    const d = await dialog(page);
    assert.equal(d.title, "Tamborel");
    assert.equal(d.text, "Enter\n'e' Or 'E' for EASY\n'm' Or 'M' for MEDIUM\n'h' Or 'H' for HARD");
    assert.ok(d.hasInput, "the prompt has a field");
    return d;
}

async function pressSpace(page) {
    await page.keyboard.press("Space");
    await settle(page);
}

async function resetFromMenu(page) {
    await clickAt(page, "board", 3000, 6000, { button: "right" });
    await page.locator(".menu").waitFor({ state: "visible", timeout: 5000 });
    await page.keyboard.press("r");
    await noDialog(page);
}

async function endedPage(page) {
    await page.locator("#ended").waitFor({ state: "visible", timeout: 5000 });
    assert.match(await page.locator("#ended-text").textContent(), /The game has ended\./);
    assert.equal(await page.locator("canvas").count(), 0, "no form is left on the end page");
}

// The ball's top edge in twips: the highest red of the play area, above the paddle.
async function ballTop(page) {
    return page.evaluate(({ sel, width, below }) => {
        const c = document.querySelector(sel);
        const k = c.width / width;
        const rows = Math.floor(below * k);
        const d = c.getContext("2d").getImageData(0, 0, c.width, rows).data;
        for (let i = 0; i < d.length; i += 4) {
            if (d[i] > 200 && d[i + 1] < 70 && d[i + 2] < 70) return Math.floor(i / 4 / c.width) / k;
        }
        return null;
    }, { sel: selector("board"), width: BOARD.width, below: 9700 });
}

const steps = [];
const step = (name, fn) => steps.push({ name, fn });

step("splash, a label's click kept, the frame's click hands over", async ({ page }) => {
    assert.ok((await formState(page, "splash")).shown);
    assert.equal((await formState(page, "board")).exists, false, "the board is made at the hand-over");
    await page.screenshot({ path: path.join(shots, "splash.png") });
    await clickAt(page, "splash", 120 + 2220 + 2190, 1440 + 470);  // lblProductName
    await settle(page);
    assert.equal((await formState(page, "board")).exists, false, "a click on a label does not hand over");
    await clickAt(page, "splash", FRAME_BARE.x, FRAME_BARE.y);
    await until("the board", async () => (await formState(page, "board")).shown);
    assert.equal((await formState(page, "splash")).shown, false, "the splash hides at the hand-over");
    assert.ok(near(await paddleLeft(page), SERVE.paddle), "the paddle on its serve spot");
    assert.deepEqual(await markers(page), [true, true, true]);
    assert.equal(await bricksLeft(page), 27);
    assert.ok(await ballOnServeSpot(page));
    await page.screenshot({ path: path.join(shots, "board.png") });
});

step("the countdown hands over at the sixth second, then nothing runs", async ({ context, url }) => {
    const page = await context.newPage();
    try {
        const started = Date.now();
        await page.goto(url);
        await until("the splash", async () => (await formState(page, "splash")).shown);
        const handed = await until("the hand-over", async () => (await formState(page, "board")).shown && Date.now(), 12000);
        const seconds = (handed - started) / 1000;
        assert.ok(seconds > 5 && seconds < 9, `the board came after ${seconds} s`);
        assert.equal((await formState(page, "splash")).shown, false);
        // At rest, with the countdown over and no ball in play, the page
        // holds no timeout and asks for no frame: nothing of it runs.
        await until("the page at rest", () => page.evaluate(() => window.pending.timeouts.size === 0 && window.pending.frames.size === 0));
    } finally {
        await page.close();
    }
});

step("the prompt, a serve, a brick hit with its bell, steering", async ({ page }) => {
    await clickAt(page, "board", SERVE.paddle + 907, 9720 + 120);
    const d = await prompt(page);
    assert.equal(await d.box.locator("input").inputValue(), "E");
    await page.screenshot({ path: path.join(shots, "prompt.png") });
    await page.keyboard.press("Enter");
    await noDialog(page);
    assert.deepEqual(await markers(page), [false, true, true], "the serve hides the first marker");
    await until("the ball to leave the paddle", async () => !(await ballOnServeSpot(page)));
    await until("a brick hit", async () => (await bricksLeft(page)) < 27, 8000);
    // One bell a brick: the count and the bricks gone agree once the tick is drawn.
    await until("a bell for each brick gone", async () =>
        (await page.evaluate(() => window.bells.length)) === 27 - (await bricksLeft(page)));
    // The paddle's left edge 700 twips left of the pointer; not at 13000 or beyond.
    await moveTo(page, "board", 3000, 5000);
    await until("the paddle to follow", async () => near(await paddleLeft(page), 2300));
    await moveTo(page, "board", 13100, 5000);
    await settle(page);
    assert.ok(near(await paddleLeft(page), 2300), "a pointer past 13000 leaves the paddle");
});

step("the popup menu suspends the game, its Reset refills the board", async ({ page }) => {
    await clickAt(page, "board", 5000, 6000, { button: "right" });
    const menu = page.locator(".menu");
    await menu.waitFor({ state: "visible", timeout: 5000 });
    assert.deepEqual(await menu.locator("[role=menuitem]").allTextContents(), ["Reset", "Exit"]);
    assert.equal(await page.evaluate(() => window.browserMenuKept), true, "the browser's own menu never opens");
    await page.screenshot({ path: path.join(shots, "menu.png") });
    await stillBoard(page, "nothing moves while the menu is open");
    await menu.locator("[role=menuitem]", { hasText: "Reset" }).click();
    await noDialog(page);
    assert.deepEqual(await markers(page), [true, true, true]);
    assert.equal(await bricksLeft(page), 27);
    assert.ok(near(await paddleLeft(page), SERVE.paddle), "the paddle on its serve spot");
    assert.ok(await ballOnServeSpot(page));
});

step("every accepted answer serves", async ({ page }) => {
    for (const answer of ["e", "E", "m", "M", "h", "H"]) {
        await pressSpace(page);
        const d = await prompt(page);
        await d.box.locator("input").fill(answer);
        await d.box.getByRole("button", { name: "OK" }).click();
        await noDialog(page);
        assert.deepEqual(await markers(page), [false, true, true], `"${answer}" serves`);
        await resetFromMenu(page);
    }
});

step("a click on the prompt's text, then Enter: the answer is taken", async ({ page }) => {
    await pressSpace(page);
    const d = await prompt(page);
    await d.box.locator(".text").click();
    await page.keyboard.press("Enter");
    await noDialog(page);
    assert.deepEqual(await markers(page), [false, true, true], "Enter after a click on the text serves");
    await resetFromMenu(page);
});

step("a loss: four bells 160 ms apart, the ball back on the paddle", async ({ page }) => {
    await pressSpace(page);
    await prompt(page);
    await page.keyboard.press("h");  // over the selected "E"
    await page.keyboard.press("Enter");
    await noDialog(page);
    // The paddle far left, out of the ball's way.
    await moveTo(page, "board", 0, 5000);
    const bells = await until("a lost ball", async () => {
        const b = await page.evaluate(() => window.bells.slice());
        const last = b.slice(-4);
        const gaps = last.slice(1).map((t, i) => t - last[i]);
        return last.length === 4 && gaps.every((g) => Math.abs(g - 0.16) < 0.005) && (await ballOnServeSpot(page)) && b;
    }, 20000);
    assert.ok(bells.length >= 4);
    assert.ok(near(await paddleLeft(page), SERVE.paddle), "the paddle is back on its spot");
    assert.deepEqual(await markers(page), [false, true, true], "a loss shows no marker again");
    await stillBoard(page, "after a loss nothing moves");
});

step("the areas redrawn in play leave the board as a whole redraw does", async ({ page }) => {
    const played = await fingerprint(page);
    const [width, height] = [1000, 760];  // the walk's window
    await page.setViewportSize({ width: width - 100, height });
    await until("the board refitted", async () => (await formState(page, "board")).rect.height < height);
    await page.setViewportSize({ width, height });
    await until("the board refitted back", async () => (await formState(page, "board")).rect.height === height);
    await settle(page);
    assert.equal(await fingerprint(page), played, "the same pixels after a whole redraw");
});

step("\"Game Over\" with the ball in play, the board reset after it", async ({ page }) => {
    await pressSpace(page);  // the second ball
    await pressSpace(page);  // the third, at once
    assert.deepEqual(await markers(page), [false, false, false]);
    await pressSpace(page);
    const d = await dialog(page);
    assert.equal(d.title, "Game Over");
    assert.match(d.text, /^CONGRATS!!!\nYour Score is:  \d+$/);
    assert.equal(d.hasInput, false);
    await page.screenshot({ path: path.join(shots, "gameover.png") });
    await stillBoard(page, "nothing moves while the message is open");
    await page.keyboard.press("Enter");
    await noDialog(page);
    assert.deepEqual(await markers(page), [true, true, true]);
    assert.equal(await bricksLeft(page), 27);
    assert.ok(near(await paddleLeft(page), SERVE.paddle), "the paddle on its serve spot");
});

step("a button held while the game ends leaves the next press to the paddle", async ({ page }) => {
    await pressSpace(page);
    await prompt(page);
    await page.keyboard.press("Enter");
    await noDialog(page);
    const p = await at(page, "board", 3000, 6000);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await pressSpace(page);
    await pressSpace(page);
    await pressSpace(page);  // "Game Over", with the button still down
    await dialog(page);
    await page.mouse.up();
    await page.keyboard.press("Enter");
    await noDialog(page);
    await clickAt(page, "board", SERVE.paddle + 907, 9720 + 120);
    await prompt(page);
    await page.keyboard.press("Enter");
    await noDialog(page);
    await resetFromMenu(page);
});

step("Exit ends the game; the end page starts it again", async ({ page }) => {
    await clickAt(page, "board", 5000, 6000, { button: "right" });
    await page.locator(".menu").waitFor({ state: "visible", timeout: 5000 });
    await page.keyboard.press("x");
    await endedPage(page);
    await page.screenshot({ path: path.join(shots, "ended.png") });
    await page.keyboard.press("Space");  // the focused "Play again", as any button takes Space
    await until("the splash again", async () => (await formState(page, "splash")).shown, 10000);
});

// Each refused answer, with how it is given: typed and Enter, or Escape, after
// a click on the dialog's title (the keys stay in the dialog).
for (const [how, answer, clickFirst] of [
    ["Escape", null],
    ["Escape after a click on the title", null, ".title span"],
    ["\"easy\"", "easy"],
    ["an E and a blank", "E "],
    ["an E, a NUL and more", "E\u0000junk"],
    ["an E and a NUL", "E\u0000"],
]) {
    step(`${how} at the prompt: "Invalid Option", then the end`, async ({ page }) => {
        if (!(await formState(page, "board")).shown) await openBoard(page);
        await pressSpace(page);
        const d = await prompt(page);
        if (answer !== null) {
            // As typed or pasted: the field keeps every character it is given.
            await page.evaluate((text) => {
                document.querySelector("dialog[open] input").value = text;
            }, answer);
            assert.equal(await d.box.locator("input").inputValue(), answer);
        }
        if (clickFirst) await d.box.locator(clickFirst).click();
        await page.keyboard.press(answer === null ? "Escape" : "Enter");
        const e = await dialog(page);
        assert.equal(e.title, "Error");
        assert.equal(e.text, "Invalid Option");
        await page.keyboard.press("Enter");
        await endedPage(page);
        assert.deepEqual(await page.evaluate(() => window.bells.length), 0, "no ball was served");
        await page.reload();
    });
}

let server, browser;
before(async () => {
    server = await serve(pageDir);
    browser = await launch(process.env.TAMBOREL_BROWSER);
});
after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
});

// Each step starts where the last one left the game: after a failure the
// rest are skipped, and say so.
test("the walk", async (t) => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    for (const script of [countBells, watchWakes, watchContextMenu]) await context.addInitScript(script);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(server.url);
    await until("the splash", async () => (await formState(page, "splash")).shown);
    let broken = false;
    for (const [k, { name, fn }] of steps.entries()) {
        await t.test(name, { skip: broken && "an earlier step failed" }, async () => {
            try {
                await fn({ page, context, url: server.url });
            } catch (e) {
                broken = true;
                await page.screenshot({ path: path.join(shots, `failed-${k}.png`) }).catch(() => {});
                throw e;
            }
        });
    }
    assert.deepEqual(errors, [], "the page raised no error");
    await context.close();
});

// A stall of the page's thread (a busy tab, a long collection) costs the game
// the time it lasted: the periods it missed are dropped, not played fast.
test("a stall of 2 s is not made up by a fast-forward", async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    try {
        const page = await context.newPage();
        await page.goto(server.url);
        await openBoard(page);
        await pressSpace(page);
        await prompt(page);
        await page.keyboard.press("Enter");  // "E": 100 twips a period
        await noDialog(page);
        const topBefore = await ballTop(page);
        const stallEnd = await page.evaluate(() => {
            const end = performance.now() + 2000;
            while (performance.now() < end);
            return performance.now();
        });
        const sample = await until("a tenth of a second of play after the stall", async () => {
            const [top, now] = await Promise.all([ballTop(page), page.evaluate(() => performance.now())]);
            return now - stallEnd >= 100 && { top, now };
        });
        // At most one period a period since the stall, and a few for the frame
        // drawn before it and the period the stall ended in.
        const periods = (topBefore - sample.top) / 100;
        const allowed = (sample.now - stallEnd) / 15 + 5;
        assert.ok(periods <= allowed, `${periods} periods of play ${Math.round(sample.now - stallEnd)} ms after the stall`);
        await until("the ball to go on", async () => (await ballTop(page)) < sample.top - 300);
    } finally {
        await context.close();
    }
});

// The board whole and sharp at two viewport sizes, refitted on a resize, at
// device pixel ratios 1, 1.25, 1.5 and 2.
for (const ratio of [1, 1.25, 1.5, 2]) {
    test(`the board whole and sharp at ${ratio}x`, async () => {
        const context = await browser.newContext({ viewport: { width: 1000, height: 760 }, deviceScaleFactor: ratio });
        try {
            const page = await context.newPage();
            await page.goto(server.url);
            await openBoard(page);
            for (const [w, h] of [[1000, 760], [640, 900]]) {
                await page.setViewportSize({ width: w, height: h });
                await until(`the board refitted to ${w}x${h}`, async () => {
                    const s = await formState(page, "board");
                    return Math.abs(s.rect.width - Math.min(w, (h * BOARD.width) / BOARD.height)) <= 1;
                });
                const s = await formState(page, "board");
                assert.ok(s.rect.left >= 0 && s.rect.top >= 0 && s.rect.left + s.rect.width <= w && s.rect.top + s.rect.height <= h, "the board fits whole");
                assert.ok(Math.abs(s.rect.width / s.rect.height - BOARD.width / BOARD.height) < 0.01, "in the board's proportions");
                await sharp(page, ratio);
                await page.screenshot({ path: path.join(shots, `board-${w}x${h}@${ratio}.png`) });
            }
        } finally {
            await context.close();
        }
    });
}

// One canvas pixel a device pixel, and across two bricks' shared edge only
// their own green and white.
async function sharp(page, ratio) {
    const s = await formState(page, "board");
    assert.equal(s.backing.width, Math.round(s.rect.width * ratio), `one canvas pixel a device pixel at ${ratio}x`);
    const { k, pixels: px } = await row(page, 1440 + 360);
    const span = px.slice(Math.floor(1400 * k), Math.ceil(1700 * k));
    assert.ok(span.every((p) => green(p) || p.every((v) => v === 255)), `no blended edge at ${ratio}x`);
    assert.ok(span.some((p) => p.every((v) => v === 255)), "the edge is drawn");
}

// The media queries the page asks about, with what each matched when asked.
function watchMediaQueries() {
    window.mediaQueries = [];
    const ask = window.matchMedia;
    window.matchMedia = function (query) {
        const list = ask.call(window, query);
        window.mediaQueries.push({ list, matched: list.matches });
        return list;
    };
}

// The window moved to a screen of another pixel ratio, or the browser's zoom:
// no resize, and the board is drawn sharp at the new ratio. Headless
// chromium emulates the new ratio but tells no media query list of it, so
// the walk tells each list whose answer changed, as a browser does.
// Chromium's own protocol changes the ratio; the other browsers' drivers cannot.
const chromiumOnly = (process.env.TAMBOREL_BROWSER || "chromium") !== "chromium" && "the pixel ratio changes only through chromium's protocol";
test("a change of pixel ratio alone redraws the board sharp", { skip: chromiumOnly }, async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    try {
        await context.addInitScript(watchMediaQueries);
        const page = await context.newPage();
        await page.goto(server.url);
        await openBoard(page);
        await sharp(page, 1);
        const cdp = await context.newCDPSession(page);
        await cdp.send("Emulation.setDeviceMetricsOverride", { width: 1000, height: 760, deviceScaleFactor: 2, mobile: false });
        await page.evaluate(() => {
            for (const q of window.mediaQueries) {
                if (q.list.matches === q.matched) continue;
                q.matched = q.list.matches;
                q.list.dispatchEvent(new MediaQueryListEvent("change", { media: q.list.media, matches: q.list.matches }));
            }
        });
        await until("the board at 2x", async () => {
            const s = await formState(page, "board");
            return s.backing.width === Math.round(s.rect.width * 2);
        });
        await settle(page);
        await sharp(page, 2);
        await page.screenshot({ path: path.join(shots, "board-ratio-changed@2.png") });
    } finally {
        await context.close();
    }
});
