// What the browser walk and the figures share: the page's server and a
// headless chromium driven by playwright-core, both ended with the run.
import { spawn } from "node:child_process";
import { before, after } from "node:test";
import { createInterface } from "node:readline";
import { existsSync } from "node:fs";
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

// The server of `make web-run`, on a port of the system's choosing.
export async function serve(folder) {
    const child = spawn(path.join(root, "scripts", "serve-web"), [folder], {
        stdio: ["ignore", "pipe", "inherit"],
    });
    // Never left behind: not by a crash, nor by a test runner's timeout.
    process.on("exit", () => child.kill());
    for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => process.exit(128 + 1));
    const line = await new Promise((resolve, reject) => {
        const lines = createInterface({ input: child.stdout });
        lines.once("line", resolve);
        child.once("exit", (code) => reject(new Error(`serve-web ended with status ${code}`)));
    });
    const url = line.replace(/^Tamborel: /, "");
    return { url, close: () => child.kill() };
}

// The machine's chromium (TAMBOREL_CHROMIUM, else chromium on PATH): a test
// tool never downloads a browser of its own.
export function chromiumPath() {
    if (process.env.TAMBOREL_CHROMIUM) return process.env.TAMBOREL_CHROMIUM;
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const p = path.join(dir, name);
            if (existsSync(p)) return p;
        }
    }
    throw new Error("no chromium on PATH (scripts/install-deps web installs it; TAMBOREL_CHROMIUM names another)");
}

export async function launch() {
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        // This machine's network is closed: none of chromium's own connections.
        args: [
            "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--autoplay-policy=no-user-gesture-required",
        ],
    });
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
