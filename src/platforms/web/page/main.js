// The page: loads the game's module (tamborel.js and tamborel.wasm, built from
// the C++ with src/platforms/web) and wires the page's parts to it. The module
// calls the `page` object below (its bridge: src/platforms/web/bridge.cpp)
// and hears the page's events through its exports.
import { Canvases } from "./canvas.js";
import { picture } from "./paint.js";
import { Input } from "./input.js";
import { Access } from "./access.js";

// Fetched at once, beside the faces and pictures below.
const factory = location.protocol === "file:" ? null : import("./tamborel.js");
let module = null;
let ended = false;
let started = false;
let wakeTimer = null;

// What the splash does not need comes after its first frame, or when first
// asked for: the dialogs, the menu and the bell. A slow link gives the
// splash's own files first.
const parts = { dialogs: null, menu: null, bell: null };
let partsLoaded = null;
function loadParts() {
    partsLoaded ??= Promise.all([import("./dialogs.js"), import("./menu.js"), import("./bell.js")]).then(([d, m, b]) => {
        parts.dialogs = new d.Dialogs(() => canvases.front()?.canvas ?? null);
        parts.menu = new m.Menu();
        parts.bell = new b.Bell();
        return parts;
    });
    return partsLoaded;
}
const canvases = new Canvases(() => {
    performance.mark("tamborel-first-frame");
    loadParts().catch((e) => notStarted(e && e.message ? e.message : String(e)));
    // The board's picture and faces, and the dialogs' face, behind the
    // splash's six seconds: not before, where they would share a slow link
    // with what the splash needs.
    for (const face of document.fonts) face.load().catch(() => {});
    picture("assets/background.png");
});
let input = null;
let access = null;

// The keyboard back on the form in front, once a dialog or the menu is done.
function refocus(answer) {
    const front = canvases.front();
    if (front && !ended) access.focus(front.id);
    return answer;
}

function stopWaking() {
    if (wakeTimer !== null) clearTimeout(wakeTimer);
    wakeTimer = null;
}

// The end page: the game has ended (Exit, End, an invalid answer, a run-time
// error), or it never started.
function end(message) {
    if (ended) return;
    ended = true;
    if (input) input.ended = true;
    stopWaking();
    parts.dialogs?.close();
    parts.menu?.close();
    canvases.removeAll();
    if (access) access.forget();
    document.getElementById("ended-text").textContent = (message ? message + "\n\n" : "") + "The game has ended.";
    document.getElementById("ended").style.display = "flex";
    document.getElementById("again").focus();
    document.title = "Tamborel: ended";
}

function notStarted(what) {
    if (started) return;
    const hint = location.protocol === "file:" ? "\nServe the folder (make web-run) and open its address." : "";
    end(`The game could not start: ${what}.${hint}`);
}

const page = {
    now: () => performance.now(),
    wakeAfter(delayMs) {
        stopWaking();
        if (delayMs < 0 || ended) return;
        wakeTimer = setTimeout(() => {
            wakeTimer = null;
            module._tamborel_period();
        }, delayMs);
    },
    viewport: () => ({ width: innerWidth, height: innerHeight, ratio: devicePixelRatio || 1 }),
    measure: (font, text) => canvases.measure(font, text),
    lineMetrics: (font) => canvases.lineMetrics(font),
    attachForm(id, form) {
        started = true;
        const canvas = canvases.attach(id, form);
        input.listen(id, canvas);
        access.attach(id, canvas);
        picture(form.picture);
    },
    placeForm: (id, place) => canvases.place(id, place),
    setItem: (id, index, item) => canvases.setItem(id, index, item),
    repaint: (id, left, top, width, height) => canvases.repaint(id, left, top, width, height),
    showForm(id, shown) {
        canvases.show(id, shown);
        if (shown && !parts.dialogs?.open && !parts.menu?.open) access.focus(id);
    },
    describe: (id, desc) => access.describe(id, desc),
    touchWakeAfter: (id, delayMs) => input.wakeTouch(id, delayMs),
    beep: () => (parts.bell ? parts.bell.ring() : loadParts().then((p) => p.bell.ring())),
    // A dialog asked for while its module loads opens once it is in, unless
    // the game ended meanwhile; the keyboard goes back to the board after.
    async msgBox(text, error, title) {
        const p = await loadParts();
        if (!ended) refocus(await p.dialogs.message(text, error, title));
    },
    async inputBox(prompt, title, defaultText) {
        const p = await loadParts();
        return ended ? null : refocus(await p.dialogs.prompt(prompt, title, defaultText));
    },
    async popup(captions, at) {
        const p = await loadParts();
        return ended ? -1 : refocus(await p.menu.show(captions, at ?? input.last, at !== null));
    },
    closeModal() {
        parts.dialogs?.close();
        parts.menu?.close();
    },
    // The status is the desktop's exit status; a page has none to give.
    end: (_status, message) => end(message),
};

// The window's size, or its pixel ratio alone (a move to another screen, the
// browser's zoom): the module fits the forms again.
function viewportChanged() {
    if (module && !ended) module._tamborel_viewport(innerWidth, innerHeight, devicePixelRatio || 1);
    parts.dialogs?.place();
}
function watchRatio() {
    matchMedia(`(resolution: ${devicePixelRatio || 1}dppx)`).addEventListener("change", () => {
        viewportChanged();
        watchRatio();
    }, { once: true });
}

window.addEventListener("unhandledrejection", (e) => notStarted(e.reason && e.reason.message ? e.reason.message : String(e.reason)));
window.addEventListener("error", (e) => notStarted(e.message));
document.getElementById("again").addEventListener("click", () => location.reload());

// The faces the first form draws, which index.html preloads (the page's
// build names their families there), are loaded at once, while the module
// loads; the game starts once they are in (or failed), so that its first
// measurements are in them. The rest come after the first frame.
const dialogFace = "DejaVu Sans";
const unquoted = (family) => family.replace(/"/g, "");
const firstFaces = new Set([...document.querySelectorAll("link[rel=preload][data-families]")]
    .flatMap((link) => link.dataset.families.split(",")));
const faces = [];
for (const face of document.fonts) {
    const family = unquoted(face.family);
    if (firstFaces.size ? firstFaces.has(family) : family !== dialogFace) faces.push(face.load().catch(() => {}));
}
picture("assets/logo.png");

if (location.protocol === "file:") {
    notStarted("the page was opened as a file");
} else {
    let createTamborel = null;
    try {
        ({ default: createTamborel } = await factory);
    } catch (e) {
        notStarted("its module, tamborel.js, did not load");
    }
    let running = false;
    const config = { page, noExitRuntime: true, noInitialRun: true, onAbort: notStarted };
    module = config;
    input = new Input(config, () => parts.dialogs?.open || parts.menu?.open, () => parts.bell?.wake());
    access = new Access(config);
    window.addEventListener("resize", viewportChanged);
    watchRatio();
    // What was measured in a fallback face is measured again once the face
    // is in; the dialogs' face is no form's.
    document.fonts.addEventListener("loadingdone", (e) => {
        if (running && !ended && e.fontfaces.some((f) => unquoted(f.family) !== dialogFace)) module._tamborel_faces();
    });
    if (createTamborel) {
        Promise.all([createTamborel(config), ...faces]).then(() => {
            running = true;
            config.callMain([]);
        }).catch((e) => notStarted(e && e.message ? e.message : String(e)));
    }
}
