// The page's figures for bench/run: its weight, the time to its first
// complete frame and its CPU in play, each beside the content floor
// (floor.html), and the period of the rules as the page's timers keep it.
// Prints one "name value" line a figure.
//
// Usage: node page.mjs PAGE WORK [LOADS] [PLAY_WINDOWS]
//   PAGE  the built page (build/web); WORK a folder for a copy of it with the floor
import { readdirSync, readFileSync, statSync } from "node:fs";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { buildFolder, serve, launch } from "../../tests/web/lib.mjs";
import { median, say, withFloor } from "./pages.mjs";
const [pageDir, work, loadsArg, windowsArg] = process.argv.slice(2);
if (!pageDir || !work) {
    console.error("usage: node page.mjs PAGE WORK [LOADS] [PLAY_WINDOWS]");
    process.exit(2);
}
const loads = Number(loadsArg || 9);
const windows = Number(windowsArg || 5);

// The weight: what a first visit fetches, raw and as gzip -9 would send it,
// by the file's place in the build's folder.
const folder = buildFolder(pageDir);
function weigh(dir, filter) {
    let raw = 0, gz = 0;
    const walk = (d) => {
        for (const name of readdirSync(d)) {
            const p = path.join(d, name);
            if (statSync(p).isDirectory()) walk(p);
            else if (!/\.(br|gz)$/.test(p) && filter(path.relative(dir, p).replace(folder, ""))) {
                const bytes = readFileSync(p);
                raw += bytes.length;
                gz += gzipSync(bytes, { level: 9 }).length;
            }
        }
    };
    walk(dir);
    return [raw / 1000, gz / 1000];
}
for (const [name, filter] of [
    ["module_wasm", (p) => p === "tamborel.wasm"],
    ["module_js", (p) => p === "tamborel.js"],
    ["page_script", (p) => p === "index.html" || (/\.(js|css)$/.test(p) && !p.includes("/") && p !== "tamborel.js")],
    ["pictures", (p) => p.startsWith("assets")],
    ["fonts", (p) => p.startsWith("fonts") && !p.endsWith(".copyright")],
]) {
    const [raw, gz] = weigh(pageDir, filter);
    say(`weight_${name}_kB`, raw.toFixed(1));
    say(`weight_${name}_gzip_kB`, gz.toFixed(1));
}

const floorPage = withFloor(pageDir, work);

const server = await serve(work);
const browser = await launch();
const viewport = { width: 1000, height: 760 };
try {
    // Time to the first complete frame: a fresh context each load, so nothing is cached.
    const firstFrame = async (url, mark) => {
        const context = await browser.newContext({ viewport });
        try {
            const page = await context.newPage();
            await page.goto(url);
            return await page.evaluate((m) => new Promise((resolve) => {
                const look = () => {
                    const e = performance.getEntriesByName(m)[0];
                    if (e) resolve(e.startTime);
                    else setTimeout(look, 5);
                };
                look();
            }), mark);
        } finally {
            await context.close();
        }
    };
    const game = [], floor = [];
    for (let k = 0; k < loads; ++k) {
        // In turn, so that a busy moment of the machine falls on both alike.
        game.push(await firstFrame(server.url, "tamborel-first-frame"));
        floor.push(await firstFrame(server.url + floorPage, "floor-first-frame"));
    }
    say("first_frame_ms", median(game).toFixed(1));
    say("first_frame_floor_ms", median(floor).toFixed(1));

    // CPU of the page's main thread with a ball in play: chromium's own
    // count of the time its tasks took, over windows of play.
    const busy = async (page, cdp, ms) => {
        const task = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
        const t0 = await task(), w0 = Date.now();
        await page.waitForTimeout(ms);
        return [(await task()) - t0, (Date.now() - w0) / 1000];
    };
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    await page.goto(server.url);
    await page.waitForSelector('canvas[data-caption=""]');
    const splash = await page.locator('canvas[data-caption=""]').boundingBox();
    await page.mouse.click(splash.x + splash.width * 0.15, splash.y + splash.height * 0.78);
    await page.waitForSelector('canvas[data-caption="Tamborel"]');
    await page.waitForTimeout(300);
    // Every run of the rules' period, timed: in play the page's only
    // timeout is the clock's, one a period.
    await page.evaluate(() => {
        window.periods = [];
        const set = window.setTimeout;
        window.setTimeout = (fn, ...rest) => set((...args) => {
            window.periods.push(performance.now());
            fn(...args);
        }, ...rest);
    });
    let gameTask = 0, gameWall = 0;
    const intervals = [];
    for (let k = 0; k < windows; ++k) {
        await page.keyboard.press("Space");
        await page.locator("dialog.dialog input").waitFor();
        await page.keyboard.press("Enter");
        await page.waitForTimeout(150);
        await page.evaluate(() => { window.periods = []; });
        const [task, wall] = await busy(page, cdp, 1800);
        const times = await page.evaluate(() => window.periods);
        for (let i = 1; i < times.length; ++i) intervals.push(times[i] - times[i - 1]);
        gameTask += task;
        gameWall += wall;
        const box = await page.locator('canvas[data-caption="Tamborel"]').boundingBox();
        await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.5, { button: "right" });
        await page.keyboard.press("r");
        await page.waitForTimeout(200);
    }
    say("cpu_play_percent", ((100 * gameTask) / gameWall).toFixed(2));
    intervals.sort((a, b) => a - b);
    say("period_ms_median", median(intervals).toFixed(2));
    say("period_ms_p90", intervals[Math.floor(0.9 * (intervals.length - 1))].toFixed(2));
    say("periods_timed", intervals.length);
    await context.close();

    const fcontext = await browser.newContext({ viewport });
    const fpage = await fcontext.newPage();
    const fcdp = await fcontext.newCDPSession(fpage);
    await fcdp.send("Performance.enable");
    await fpage.goto(server.url + floorPage);
    await fpage.evaluate(() => new Promise((r) => { const l = () => (performance.getEntriesByName("floor-first-frame").length ? r() : setTimeout(l, 5)); l(); }));
    await fpage.mouse.click(500, 380);
    await fpage.mouse.click(500, 380);
    await fpage.waitForTimeout(150);
    let floorTask = 0, floorWall = 0;
    for (let k = 0; k < windows; ++k) {
        const [task, wall] = await busy(fpage, fcdp, 1800);
        floorTask += task;
        floorWall += wall;
    }
    say("cpu_play_floor_percent", ((100 * floorTask) / floorWall).toFixed(2));
    await fcontext.close();
} finally {
    await browser.close();
    server.close();
}
