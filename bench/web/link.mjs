// The page on a link a player has, for bench/run: what the first 3 s of a
// first visit move from serve-web (make web-run), counted on the wire; the
// first complete frame on an emulated 20 Mbit/s link with a 40 ms round trip,
// beside the content floor's; and on 400 kbit/s with a 400 ms round trip, the
// first word or bar painted and the splash drawn. Chromium's own network
// emulation; a fresh context each load, so nothing is cached. Prints one
// "name value" line a figure.
//
// Usage: node link.mjs PAGE WORK [LOADS] [SLOW_LOADS]
import { countingProxy, serve, launch } from "../../tests/web/lib.mjs";
import { median, say, withFloor } from "./pages.mjs";

const [pageDir, work, loadsArg, slowArg] = process.argv.slice(2);
if (!pageDir || !work) {
    console.error("usage: node link.mjs PAGE WORK [LOADS] [SLOW_LOADS]");
    process.exit(2);
}
const loads = Number(loadsArg || 9);
const slowLoads = Number(slowArg || 3);
const viewport = { width: 1000, height: 760 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const floorPage = withFloor(pageDir, work);
const server = await serve(work);
const browser = await launch();
try {
    // A load under the given link: the time of each of the page's own marks
    // and paints that it reaches, from the start of the navigation.
    const load = async (url, link, wanted) => {
        const context = await browser.newContext({ viewport });
        try {
            const page = await context.newPage();
            if (link) {
                const cdp = await context.newCDPSession(page);
                await cdp.send("Network.enable");
                await cdp.send("Network.emulateNetworkConditions", {
                    offline: false, latency: link.rttMs, downloadThroughput: link.bitsPerSecond / 8, uploadThroughput: link.bitsPerSecond / 8,
                });
            }
            await page.goto(url, { waitUntil: "commit" });
            return await page.evaluate((names) => new Promise((resolve) => {
                const look = () => {
                    const times = names.map((n) => performance.getEntriesByName(n)[0]?.startTime);
                    if (times.every((t) => t !== undefined)) resolve(times);
                    else setTimeout(look, 5);
                };
                look();
            }), wanted);
        } finally {
            await context.close();
        }
    };

    // Bytes moved in the first 3 s of a first visit on the local link.
    const proxy = await countingProxy(server.url);
    const moved = [];
    for (let k = 0; k < 3; ++k) {
        const context = await browser.newContext({ viewport });
        const page = await context.newPage();
        const start = performance.now();
        await page.goto(proxy.url);
        await sleep(3000 - (performance.now() - start));
        moved.push(proxy.bytesBetween(start, start + 3000));
        await context.close();
    }
    proxy.close();
    say("moved_first_3s_kB", (median(moved) / 1000).toFixed(1));

    const fast = { bitsPerSecond: 20e6, rttMs: 40 };
    const game = [], floor = [];
    for (let k = 0; k < loads; ++k) {
        // In turn, so that a busy moment of the machine falls on both alike.
        game.push((await load(server.url, fast, ["tamborel-first-frame"]))[0]);
        floor.push((await load(server.url + floorPage, fast, ["floor-first-frame"]))[0]);
    }
    say("first_frame_20mbit_ms", median(game).toFixed(1));
    say("first_frame_20mbit_floor_ms", median(floor).toFixed(1));

    const slow = { bitsPerSecond: 400e3, rttMs: 400 };
    const paint = [], splash = [];
    for (let k = 0; k < slowLoads; ++k) {
        const [p, s] = await load(server.url, slow, ["first-contentful-paint", "tamborel-first-frame"]);
        paint.push(p);
        splash.push(s);
    }
    say("first_paint_400kbit_ms", median(paint).toFixed(0));
    say("splash_400kbit_ms", median(splash).toFixed(0));
} finally {
    await browser.close();
    server.close();
}
