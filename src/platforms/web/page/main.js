// The page: loads the game's module (tamborel.js and tamborel.wasm, built from
// the C++ with src/platforms/web) and wires the page's parts to it. The module
// calls the `page` object below (its bridge: src/platforms/web/bridge.cpp)
// and hears the page's events through its exports.
import { Canvases } from "./canvas.js";
import { picture } from "./paint.js";
import { Input } from "./input.js";
import { Dialogs } from "./dialogs.js";
import { Menu } from "./menu.js";
import { Bell } from "./bell.js";
import { Access } from "./access.js";

// Fetched at once, beside the faces and pictures below.
const factory = location.protocol === "file:" ? null : import("./tamborel.js");
let module = null;
let ended = false;
let started = false;
let wakeTimer = null;

const bell = new Bell();
const dialogs = new Dialogs(() => canvases.front()?.canvas ?? null);
const menu = new Menu();
const canvases = new Canvases(() => {
    performance.mark("tamborel-first-frame");
    // The dialogs' face, which the first frame does not need.
    for (const face of document.fonts) face.load().catch(() => {});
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
    dialogs.close();
    menu.close();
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
        if (shown && !dialogs.open && !menu.open) access.focus(id);
    },
    describe: (id, desc) => access.describe(id, desc),
    touchWakeAfter: (id, delayMs) => input.wakeTouch(id, delayMs),
    beep: () => bell.ring(),
    msgBox: (text, error, title) => dialogs.message(text, error, title).then(refocus),
    inputBox: (prompt, title, defaultText) => dialogs.prompt(prompt, title, defaultText).then(refocus),
    popup: (captions, at) => menu.show(captions, at ?? input.last, at !== null).then(refocus),
    closeModal() {
        dialogs.close();
        menu.close();
    },
    // The status is the desktop's exit status; a page has none to give.
    end: (_status, message) => end(message),
};

// The window's size, or its pixel ratio alone (a move to another screen, the
// browser's zoom): the module fits the forms again.
function viewportChanged() {
    if (module && !ended) module._tamborel_viewport(innerWidth, innerHeight, devicePixelRatio || 1);
    dialogs.place();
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

// The forms' faces and pictures are fetched at once, while the module
// loads, rather than when the forms first ask for them; the dialogs' face
// comes after the first frame. The game starts once the faces are in (or
// failed), so that its first measurements are in them.
const dialogFace = "DejaVu Sans";
const faces = [];
for (const face of document.fonts) {
    if (face.family.replace(/"/g, "") !== dialogFace) faces.push(face.load().catch(() => {}));
}
picture("assets/logo.png");
picture("assets/background.png");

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
    input = new Input(config, () => dialogs.open || menu.open, () => bell.wake());
    access = new Access(config);
    window.addEventListener("resize", viewportChanged);
    watchRatio();
    // What was measured in a fallback face is measured again once the face
    // is in; the dialogs' face is no form's.
    document.fonts.addEventListener("loadingdone", (e) => {
        if (running && !ended && e.fontfaces.some((f) => f.family.replace(/"/g, "") !== dialogFace)) module._tamborel_faces();
    });
    if (createTamborel) {
        Promise.all([createTamborel(config), ...faces]).then(() => {
            running = true;
            config.callMain([]);
        }).catch((e) => notStarted(e && e.message ? e.message : String(e)));
    }
}
