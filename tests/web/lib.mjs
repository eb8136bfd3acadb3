// What the browser walk and the figures share: the page's server and a
// headless chromium driven by playwright-core (or firefox-esr, driven by
// puppeteer-core behind the same calls), both ended with the run.
import { spawn } from "node:child_process";
import { before, after } from "node:test";
import { createInterface } from "node:readline";
import net from "node:net";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// playwright-core comes from tests/web/package.json (npm ci, which make test-web runs).
let chromium;
try {
    ({ chromium } = await import("playwright-core"));
} catch (e) {
    console.error("playwright-core is missing: run `npm ci` in tests/web (make test-web does)");
    process.exit(2);
}

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "..", "..");

// The servers started here, never left behind: not by a crash, nor by a
// test runner's timeout.
const servers = new Set();
process.on("exit", () => {
    for (const child of servers) child.kill();
});
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => process.exit(128 + 1));

// The server of `make web-run`, on a port of the system's choosing or the one given.
export async function serve(folder, port = 0) {
    const child = spawn(path.join(root, "scripts", "serve-web"), [folder], {
        stdio: ["ignore", "pipe", "inherit"],
        env: { ...process.env, PORT: String(port) },
    });
    servers.add(child);
    child.once("exit", () => servers.delete(child));
    const line = await new Promise((resolve, reject) => {
        const lines = createInterface({ input: child.stdout });
        lines.once("line", resolve);
        child.once("exit", (code) => reject(new Error(`serve-web ended with status ${code}`)));
    });
    const url = line.replace(/^Tamborel: /, "");
    return { url, close: () => child.kill() };
}

// A proxy in front of a server that counts the bytes it sends the browser,
// with the time each came: what a visit moved on the wire, headers and all.
export async function countingProxy(target) {
    const { hostname, port } = new URL(target);
    const arrivals = [];
    const sockets = new Set();
    const server = net.createServer((client) => {
        const upstream = net.connect(Number(port), hostname);
        sockets.add(client).add(upstream);
        upstream.on("data", (d) => arrivals.push([performance.now(), d.length]));
        client.pipe(upstream);
        upstream.pipe(client);
        for (const s of [client, upstream]) s.on("error", () => {}).on("close", () => sockets.delete(s));
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        bytes: () => arrivals.reduce((n, [, b]) => n + b, 0),
        bytesBetween: (from, to) => arrivals.filter(([t]) => t >= from && t < to).reduce((n, [, b]) => n + b, 0),
        quietFor: (ms) => performance.now() - (arrivals.at(-1)?.[0] ?? 0) >= ms,
        close: () => {
            for (const s of sockets) s.destroy();
            server.close();
        },
    };
}

// The built page's own folder (v/HASH/), as its index.html names it.
export function buildFolder(pageDir) {
    const base = readFileSync(path.join(pageDir, "index.html"), "utf8").match(/<base href="(v\/[0-9a-f]+\/)">/);
    if (!base) throw new Error(`${pageDir}/index.html names no build folder: is it make web's?`);
    return base[1];
}

// A browser of the machine's: the one the environment variable names, else
// the first of the names on PATH, else null. A test tool never downloads a
// browser of its own.
function browserPath(variable, names) {
    if (process.env[variable]) return process.env[variable];
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of names) {
            const p = path.join(dir, name);
            if (existsSync(p)) return p;
        }
    }
    return null;
}

export function chromiumPath() {
    const p = browserPath("TAMBOREL_CHROMIUM", ["chromium", "chromium-browser"]);
    if (!p) throw new Error("no chromium on PATH (scripts/install-deps web installs it; TAMBOREL_CHROMIUM names another)");
    return p;
}

// The status a check that cannot run ends with: ctest counts it as skipped.
export const kSkipped = 77;

// The browser a run is in: the one named, else TAMBOREL_BROWSER, else
// chromium. Firefox answers the same calls (firefox.mjs); a machine without
// it skips the run, saying so.
export async function launch(name = process.env.TAMBOREL_BROWSER || "chromium") {
    if (name === "firefox") {
        const executable = browserPath("TAMBOREL_FIREFOX", ["firefox-esr", "firefox"]);
        if (!executable) {
            console.log("skipped: no firefox-esr on PATH (scripts/install-deps web installs it; TAMBOREL_FIREFOX names another)");
            process.exit(kSkipped);
        }
        const { launchFirefox } = await import("./firefox.mjs");
        return launchFirefox(executable);
    }
    if (name !== "chromium") throw new Error(`no browser "${name}": chromium or firefox`);
    const browser = await chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        // This machine's network is closed: none of chromium's own connections.
        args: [
            "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--autoplay-policy=no-user-gesture-required",
        ],
    });
    browser.name = "chromium";
    return browser;
}

// Polls `check` (async) until it gives something true, and gives that; a
// check that throws (a page in the middle of loading) counts as not yet.
export async function until(what, check, timeoutMs = 5000) {
    const end = Date.now() + timeoutMs;
    let last = null;
    for (;;) {
        const v = await check().catch((e) => {
            last = e;
            return false;
        });
        if (v) return v;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? ` (last: ${last.message})` : ""}`);
        await new Promise((r) => setTimeout(r, 25));
    }
}

// The page's server and a browser for the tests of one file, up before the
// first and down after the last: `run.server.url`, `run.browser`.
export function servedPage(folder) {
    const run = {};
    before(async () => {
        run.server = await serve(folder);
        run.browser = await launch();
    });
    after(async () => {
        if (run.browser) await run.browser.close();
        if (run.server) run.server.close();
    });
    return run;
}
