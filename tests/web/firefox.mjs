// Debian's firefox-esr for the browser walk, driven by puppeteer-core over
// WebDriver BiDi (Playwright drives only its own patched Firefox), behind the
// Playwright calls the walk and its checks make: contexts with a viewport and
// init scripts, the mouse and keys, evaluate, screenshots, and locators by
// CSS, text and a button's name. A call it lacks fails by its name.
import puppeteer from "puppeteer-core";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs in the page: the elements a locator's steps reach, in document order.
function resolve(steps) {
    let found = [document];
    for (const s of steps) {
        const next = [];
        for (const parent of found) {
            for (const el of parent.querySelectorAll(s.css)) {
                if (s.hasText !== undefined && !el.textContent.includes(s.hasText)) continue;
                if (s.name !== undefined && el.textContent.trim() !== s.name && el.getAttribute("aria-label") !== s.name) continue;
                if (!next.includes(el)) next.push(el);
            }
        }
        found = next;
    }
    return found;
}
// Page functions made here as source, since the page's policy allows no eval
// inside it: one given the locator's elements, one its first element (and
// whether there is one).
const onElements = (fn) => new Function("steps", "arg", `return (${fn})((${resolve})(steps), arg);`);
const onFirst = (fn) => new Function("steps", "arg",
    `const el = (${resolve})(steps)[0]; return el ? [true, (${fn})(el, arg)] : [false, null];`);

class Locator {
    constructor(page, steps) {
        this.page = page;
        this.steps = steps;
    }
    locator(css, { hasText } = {}) {
        return new Locator(this.page, [...this.steps, { css, hasText }]);
    }
    getByRole(role, { name } = {}) {
        if (role !== "button") throw new Error(`firefox.mjs: getByRole("${role}") is not supported`);
        return new Locator(this.page, [...this.steps, { css: "button, [role=button]", name }]);
    }
    all(fn, arg) {
        return this.page.raw.evaluate(onElements(fn), this.steps, arg);
    }
    async first(fn, arg) {
        const deadline = Date.now() + 5000;
        for (;;) {
            const [found, value] = await this.page.raw.evaluate(onFirst(fn), this.steps, arg);
            if (found) return value;
            if (Date.now() > deadline) throw new Error(`firefox.mjs: nothing matches ${JSON.stringify(this.steps)}`);
            await sleep(25);
        }
    }
    count() {
        return this.all((els) => els.length);
    }
    textContent() {
        return this.first((el) => el.textContent);
    }
    allTextContents() {
        return this.all((els) => els.map((el) => el.textContent));
    }
    inputValue() {
        return this.first((el) => el.value);
    }
    isVisible() {
        return this.all((els) => els.length > 0 && (() => {
            const r = els[0].getBoundingClientRect();
            return r.width > 0 && r.height > 0 && getComputedStyle(els[0]).visibility !== "hidden";
        })());
    }
    async waitFor({ state = "visible", timeout = 30000 } = {}) {
        const deadline = Date.now() + timeout;
        for (;;) {
            const [count, visible] = await this.all((els) => [els.length, els.some((el) => {
                const r = el.getBoundingClientRect();
                return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
            })]);
            const met = { visible, hidden: !visible, attached: count > 0, detached: count === 0 }[state];
            if (met) return;
            if (Date.now() > deadline) throw new Error(`firefox.mjs: ${JSON.stringify(this.steps)} not ${state} within ${timeout} ms`);
            await sleep(25);
        }
    }
    async click(options = {}) {
        await this.waitFor();
        const { x, y } = await this.first((el) => {
            el.scrollIntoView({ block: "nearest" });
            const r = el.getBoundingClientRect();
            return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
        });
        await this.page.mouse.click(x, y, options);
    }
    async fill(text) {
        await this.waitFor();
        await this.first((el, value) => {
            el.focus();
            el.value = value;
            el.dispatchEvent(new Event("input", { bubbles: true }));
        }, text);
    }
    async evaluate(fn, arg) {
        await this.waitFor({ state: "attached" });
        const handle = await this.page.raw.evaluateHandle(onElements((els) => els[0]), this.steps);
        try {
            return await handle.evaluate(fn, arg);
        } finally {
            await handle.dispose();
        }
    }
}

class Page {
    constructor(raw, viewport) {
        this.raw = raw;
        this.viewport = viewport;
        this.mouse = raw.mouse;
        // Playwright's name for the space bar; the rest are the same.
        const key = (k) => (k === "Space" ? " " : k);
        this.keyboard = {
            press: (k, options) => raw.keyboard.press(key(k), options),
            down: (k) => raw.keyboard.down(key(k)),
            up: (k) => raw.keyboard.up(key(k)),
            type: (text) => raw.keyboard.type(text),
        };
    }
    goto(url) {
        return this.raw.goto(url);
    }
    reload() {
        return this.raw.reload();
    }
    evaluate(fn, arg) {
        return this.raw.evaluate(fn, arg);
    }
    async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
        return this.raw.waitForFunction(fn, { timeout, polling: 25 }, arg);
    }
    waitForTimeout(ms) {
        return sleep(ms);
    }
    screenshot({ path }) {
        return this.raw.screenshot({ path });
    }
    locator(css, options) {
        return new Locator(this, []).locator(css, options);
    }
    on(event, handler) {
        this.raw.on(event, handler);
    }
    viewportSize() {
        return { width: this.viewport.width, height: this.viewport.height };
    }
    async setViewportSize({ width, height }) {
        this.viewport = { ...this.viewport, width, height };
        await this.raw.setViewport(this.viewport);
    }
    close() {
        return this.raw.close();
    }
}

class Context {
    constructor(raw, { viewport = { width: 1280, height: 720 }, deviceScaleFactor = 1 } = {}) {
        this.raw = raw;
        this.viewport = { ...viewport, deviceScaleFactor };
        this.scripts = [];
    }
    async addInitScript(fn) {
        this.scripts.push(fn);
    }
    async newPage() {
        const raw = await this.raw.newPage();
        await raw.setViewport(this.viewport);
        for (const fn of this.scripts) await raw.evaluateOnNewDocument(fn);
        return new Page(raw, this.viewport);
    }
    // The one device call the walk makes: a new pixel ratio, as a screen of
    // another ratio or the browser's zoom gives.
    async newCDPSession(page) {
        return {
            async send(method, params) {
                if (method !== "Emulation.setDeviceMetricsOverride") throw new Error(`firefox.mjs: ${method} is chromium's`);
                page.viewport = { width: params.width, height: params.height, deviceScaleFactor: params.deviceScaleFactor };
                await page.raw.setViewport(page.viewport);
            },
        };
    }
    close() {
        return this.raw.close();
    }
}

export async function launchFirefox(executablePath) {
    const raw = await puppeteer.launch({
        browser: "firefox",
        executablePath,
        headless: true,
        // The bell plays without a gesture of the player's, as chromium's flag lets it.
        extraPrefsFirefox: { "media.autoplay.default": 0, "media.autoplay.blocking_policy": 0 },
    });
    return {
        name: "firefox",
        newContext: async (options) => new Context(await raw.createBrowserContext(), options),
        close: () => raw.close(),
    };
}
