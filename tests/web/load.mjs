// The page as a host serves it: what a first visit moves, the copies and
// validators serve-web sends, the strict policy, the service worker's visit
// with no network and its new build, the loading screen's word for a missing
// file, and the faces cut to the game's letters drawing what the uncut
// faces draw, pixel for pixel. In headless chromium; each check on a copy of
// the page of its own where it changes one.
//
// Usage: node load.mjs PAGE FACES WORK
//   PAGE the built page (build/web); FACES the page build's faces.json (the
//   file each face was cut from); WORK a folder for the copies
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync, cpSync, readFileSync, rmSync, writeFileSync, mkdirSync, copyFileSync, renameSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { buildFolder, countingProxy, serve, launch, until } from "./lib.mjs";

const [pageDir, facesPath, work] = process.argv.slice(2);
if (!pageDir || !facesPath || !work) {
    console.error("usage: node load.mjs PAGE FACES WORK");
    process.exit(2);
}
const folder = buildFolder(pageDir);
const viewport = { width: 1000, height: 760 };
const FRAME_BARE = { x: 1120, y: 3250 };  // the splash frame's bare surface, in twips
const SPLASH = { width: 7290, height: 4170 };

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
// A copy of the page to change, served on a port of its own.
function copyOf(name) {
    const dir = path.join(work, name);
    cpSync(pageDir, dir, { recursive: true });
    return dir;
}

let browser;
before(async () => {
    browser = await launch();
});
after(async () => {
    await browser?.close();
});

// Until the splash has drawn its first complete frame.
async function splashDrawn(page, timeout = 15000) {
    await page.waitForFunction(() => performance.getEntriesByName("tamborel-first-frame").length > 0, null, { timeout });
}
// The board, from a click on the splash frame, with every face and picture in.
async function boardDrawn(page) {
    const splash = await page.locator('canvas[data-caption=""]').boundingBox();
    await page.mouse.click(splash.x + (FRAME_BARE.x / SPLASH.width) * splash.width, splash.y + (FRAME_BARE.y / SPLASH.height) * splash.height);
    await page.locator('canvas[data-caption="Tamborel"]').waitFor({ state: "visible" });
    await page.waitForFunction(() => document.fonts.status === "loaded" && [...document.fonts].every((f) => f.status === "loaded"));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// A fresh context's page, on `dir` served for it alone; both closed after `fn`.
async function onPage(dir, fn, initScript = null) {
    const server = await serve(dir);
    const context = await browser.newContext({ viewport });
    try {
        if (initScript) await context.addInitScript(initScript);
        return await fn(await context.newPage(), { server, context });
    } finally {
        await context.close();
        server.close();
    }
}

test("a first visit moves at most 450 kB, the module compressed, each file with its type", async () => {
    const server = await serve(pageDir);
    const proxy = await countingProxy(server.url);
    const context = await browser.newContext({ viewport });
    try {
        const page = await context.newPage();
        const responses = [];
        page.on("response", (r) => responses.push(r));
        await page.goto(proxy.url);
        await splashDrawn(page);
        await boardDrawn(page);
        await page.evaluate(() => navigator.serviceWorker.ready);
        // Everything the visit fetches, and what the service worker keeps.
        await until("the network to fall quiet", async () => proxy.quietFor(1500), 20000);
        console.log(`# a first visit moved ${(proxy.bytes() / 1000).toFixed(1)} kB`);
        assert.ok(proxy.bytes() <= 450_000, `a first visit moved ${proxy.bytes()} bytes`);
        const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
            ".woff2": "font/woff2", ".png": "image/png", ".webmanifest": "application/manifest+json" };
        for (const r of responses) {
            const ext = path.extname(new URL(r.url()).pathname) || ".html";
            assert.equal((r.headers()["content-type"] || "").split(";")[0], types[ext], `the type of ${r.url()}`);
        }
        const wasm = responses.find((r) => r.url().endsWith("/tamborel.wasm"));
        assert.equal(wasm.headers()["content-encoding"], "br", "the module comes as brotli");
    } finally {
        await context.close();
        proxy.close();
        server.close();
    }
});

// One request straight to serve-web: its status, headers and body's length.
function ask(url, headers = {}) {
    return new Promise((resolve, reject) => {
        const req = http.get(url, { headers }, (res) => {
            let length = 0;
            res.on("data", (d) => (length += d.length));
            res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, length, version: res.httpVersion }));
        });
        req.on("error", reject);
    });
}

test("serve-web: the copy a browser takes, validators, caching and types", async () => {
    const server = await serve(pageDir);
    try {
        const wasm = `${server.url}${folder}tamborel.wasm`;
        const raw = readFileSync(path.join(pageDir, folder, "tamborel.wasm")).length;
        for (const [accept, coding, file] of [
            ["br;q=1, gzip;q=0.8", "br", "tamborel.wasm.br"],
            ["gzip, deflate", "gzip", "tamborel.wasm.gz"],
            ["br;q=0, gzip", "gzip", "tamborel.wasm.gz"],
            ["identity", undefined, "tamborel.wasm"],
            [undefined, undefined, "tamborel.wasm"],
        ]) {
            const r = await ask(wasm, accept === undefined ? {} : { "Accept-Encoding": accept });
            assert.equal(r.status, 200);
            assert.equal(r.version, "1.1");
            assert.equal(r.headers["content-encoding"], coding, `Accept-Encoding: ${accept}`);
            assert.equal(r.length, readFileSync(path.join(pageDir, folder, file)).length, `the body of ${file}`);
            assert.equal(r.headers["content-type"], "application/wasm");
            assert.equal(r.headers.vary, "Accept-Encoding");
            assert.match(r.headers["cache-control"], /immutable/, "a build's folder is kept for good");
        }
        assert.ok(readFileSync(path.join(pageDir, folder, "tamborel.wasm.br")).length < raw / 3, "brotli saves two thirds");

        const first = await ask(server.url, { "Accept-Encoding": "br" });
        assert.equal(first.headers["cache-control"], "no-cache", "the page is asked again at each visit");
        assert.match(first.headers["content-security-policy"], /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'$/);
        const again = await ask(server.url, { "Accept-Encoding": "br", "If-None-Match": first.headers.etag });
        assert.equal(again.status, 304);
        assert.equal(again.length, 0);
        const since = await ask(server.url, { "If-Modified-Since": first.headers["last-modified"] });
        assert.equal(since.status, 304);
        const other = await ask(server.url, { "Accept-Encoding": "br", "If-None-Match": '"other"' });
        assert.equal(other.status, 200);
        for (const p of ["index.html/x", "v/", "../etc/passwd", "%2e%2e/etc/passwd", "nothing.js"]) {
            assert.equal((await ask(server.url + p)).status, 404, p);
        }
    } finally {
        server.close();
    }
});

test("under the strict policy the board and a dialog show, styled, and nothing is refused", () => onPage(pageDir, async (page, { server }) => {
    const refusedInConsole = [];
    page.on("console", (m) => {
        if (/Refused|Content.Security.Policy/i.test(m.text())) refusedInConsole.push(m.text());
    });
    const response = await page.goto(server.url);
    assert.match(response.headers()["content-security-policy"], /default-src 'self'/, "the page came under the policy");
    await splashDrawn(page);
    await boardDrawn(page);
    await page.keyboard.press("Space");
    const box = page.locator(".dialog");
    await box.waitFor({ state: "visible" });
    // Its style sheet applied: a box of its own colour, not bare text.
    assert.equal(await box.evaluate((b) => getComputedStyle(b).backgroundColor), "rgb(239, 239, 239)");
    assert.equal(await page.locator("#ended").evaluate((e) => getComputedStyle(e).display), "none", "no end page at the start");
    assert.deepEqual(await page.evaluate(() => window.refused), []);
    assert.deepEqual(refusedInConsole, []);
}, () => {
    window.refused = [];
    document.addEventListener("securitypolicyviolation", (e) => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
}));

test("the manifest: the game's name and icons, full screen, landscape", () => onPage(pageDir, async (page, { server, context }) => {
    await page.goto(server.url);
    await splashDrawn(page);
    const cdp = await context.newCDPSession(page);
    const { errors, data, url } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, [], "chromium reads the manifest whole");
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "Tamborel");
    assert.equal(manifest.display, "fullscreen");
    assert.equal(manifest.orientation, "landscape");
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.equal(new URL(manifest.start_url, url).href, server.url, "it starts the page, not its build's folder");
    for (const icon of manifest.icons) {
        const r = await ask(new URL(icon.src, url).href);
        assert.equal(r.status, 200, icon.src);
        assert.equal(r.headers["content-type"], icon.type, icon.src);
    }
    assert.ok(manifest.icons.some((i) => i.sizes === "512x512") && manifest.icons.some((i) => i.sizes === "192x192"));
}));

// A visit that leaves the service worker with the build kept.
async function visit(context, url) {
    const page = await context.newPage();
    await page.goto(url);
    await splashDrawn(page);
    await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller) {
            await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }));
        }
        return registration.active.state;
    });
    return page;
}

test("after one visit the page plays with no network; a new build is taken at the next visit", async () => {
    const dir = copyOf("offline");
    const server = await serve(dir);
    const context = await browser.newContext({ viewport });
    try {
        let page = await visit(context, server.url);
        server.close();
        await until("the server to stop", async () => (await ask(server.url).then(() => false, () => true)));
        await page.reload();
        await splashDrawn(page);
        await boardDrawn(page);
        const [r, g, b] = await page.evaluate(() => {
            const c = document.querySelector('canvas[data-caption="Tamborel"]');
            return Array.from(c.getContext("2d").getImageData(c.width / 2, c.height / 2, 1, 1).data);
        });
        assert.ok(b > 200 && r > 150, `the board's picture in the middle of the board, offline (${r}, ${g}, ${b})`);
        await page.close();

        // A new build: another folder, another sw.js; the old folder gone.
        const next = "v/0000000000aa/";
        renameSync(path.join(dir, folder), path.join(dir, next));
        appendFileSync(path.join(dir, next, "boot.js"), 'document.documentElement.dataset.build = "next";\n');
        rmSync(path.join(dir, next, "boot.js.br"));
        rmSync(path.join(dir, next, "boot.js.gz"));
        for (const name of ["index.html", "sw.js"]) {
            const p = path.join(dir, name);
            writeFileSync(p, readFileSync(p, "utf8").replaceAll(folder, next));
            rmSync(p + ".br", { force: true });
            rmSync(p + ".gz", { force: true });
        }
        const again = await serve(dir, Number(new URL(server.url).port));
        try {
            page = await context.newPage();
            await page.goto(server.url);
            await splashDrawn(page);
            assert.equal(await page.evaluate(() => document.documentElement.dataset.build), "next", "the new build, at once");
            await page.evaluate(async () => {
                const registration = await navigator.serviceWorker.ready;
                while (registration.installing || registration.waiting || !(await caches.has(`tamborel-${"v/0000000000aa/"}`))) {
                    await new Promise((r) => setTimeout(r, 50));
                }
            });
        } finally {
            again.close();
        }
        await until("the server to stop", async () => (await ask(server.url).then(() => false, () => true)));
        await page.reload();
        await splashDrawn(page);
        assert.equal(await page.evaluate(() => document.documentElement.dataset.build), "next", "the new build, kept");
        assert.deepEqual(await page.evaluate(() => caches.keys()), [`tamborel-${next}`], "the old build's files dropped");
    } finally {
        await context.close();
    }
});

test("a file the game cannot start without, missing, is named on the page", async () => {
    for (const [file, words] of [
        ["main.js", /the page's script, main\.js, did not arrive/],
        ["canvas.js", /the page's script, canvas\.js, did not arrive/],
        ["tamborel.js", /the game's loader, tamborel\.js, did not arrive/],
        ["tamborel.wasm", /the game itself, tamborel\.wasm, did not arrive/],
        ["style.css", /the page's style sheet, style\.css, did not arrive/],
    ]) {
        const dir = copyOf(`missing-${file}`);
        for (const suffix of ["", ".br", ".gz"]) rmSync(path.join(dir, folder, file + suffix), { force: true });
        await onPage(dir, async (page, { server }) => {
            await page.goto(server.url);
            const text = page.locator("#boot-text");
            await until(`the word for a missing ${file}`, async () => words.test(await text.textContent()));
            assert.ok(await text.isVisible(), `the word for a missing ${file} is shown`);
            // (Without its style sheet the page cannot hide what it draws.)
            if (file !== "style.css") assert.equal(await page.locator("canvas:visible, #ended:visible").count(), 0, "nothing else over it");
        });
    }
});

test("a host's policy that forbids WebAssembly is named on the page", () => onPage(pageDir, async (page, { server }) => {
    // The page as a host with `script-src 'self'` alone sends it.
    await page.route(server.url, async (route) => {
        const response = await route.fetch();
        const headers = { ...response.headers(), "content-security-policy": "default-src 'self'; script-src 'self'; style-src 'self'" };
        await route.fulfill({ response, headers });
    });
    await page.goto(server.url);
    const text = page.locator("#boot-text");
    await until("the word for the policy", async () => /does not allow WebAssembly \(its script-src needs 'wasm-unsafe-eval'\)/.test(await text.textContent()));
    assert.equal(await page.locator("canvas:visible, #ended:visible").count(), 0, "nothing else over it");
}));

// The canvas's pixels, as one buffer of RGBA.
async function pixelsOf(page, selector) {
    const b64 = await page.evaluate((sel) => {
        const c = document.querySelector(sel);
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let s = "";
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return `${c.width}x${c.height}:${btoa(s)}`;
    }, selector);
    const [size, data] = b64.split(":");
    return { size, data: Buffer.from(data, "base64") };
}
function differing(a, b) {
    let n = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2] || a.data[i + 3] !== b.data[i + 3]) n += 1;
    }
    return n;
}

test("the splash and the board drawn with the cut faces are the uncut faces' pixel for pixel", async () => {
    // The uncut page: each cut face's place taken by the whole file it was cut
    // from (a browser knows a font by its bytes, not by its name).
    const uncut = copyOf("uncut");
    const faces = JSON.parse(readFileSync(facesPath, "utf8"));
    for (const [file, face] of Object.entries(faces)) copyFileSync(face.source, path.join(uncut, folder, file));
    const servers = [await serve(pageDir), await serve(uncut)];
    try {
        for (const deviceScaleFactor of [1, 2]) {
            const shots = [];
            for (const server of servers) {
                const context = await browser.newContext({ viewport, deviceScaleFactor });
                try {
                    const page = await context.newPage();
                    await page.goto(server.url);
                    await splashDrawn(page);
                    await page.waitForFunction(() => document.fonts.status === "loaded");
                    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
                    const splash = await pixelsOf(page, 'canvas[data-caption=""]');
                    await boardDrawn(page);
                    shots.push({ splash, board: await pixelsOf(page, 'canvas[data-caption="Tamborel"]') });
                } finally {
                    await context.close();
                }
            }
            for (const form of ["splash", "board"]) {
                assert.equal(shots[0][form].size, shots[1][form].size);
                assert.equal(differing(shots[0][form], shots[1][form]), 0, `pixels of the ${form} that differ at ${deviceScaleFactor}x`);
            }
        }
    } finally {
        for (const s of servers) s.close();
    }
});
