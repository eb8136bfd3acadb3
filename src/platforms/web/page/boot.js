// The page's first script, before the game's own: fills the loading bar as
// the files the splash needs come in, hides it once the splash is drawn,
// and, if a file the game cannot start without does not arrive, says which
// one in place of a dark page. Then it has the page kept for a visit with no
// network (sw.js). A classic script with no globals: it learns what happens
// from the page's own events, resource timings and marks.
"use strict";
(() => {
    const root = document.documentElement;
    // What each file the game cannot start without is, to a player.
    const roles = [
        [/\.wasm$/, "the game itself"],
        [/^tamborel\.js$/, "the game's loader"],
        [/\.js$/, "the page's script"],
        [/\.css$/, "the page's style sheet"],
    ];
    const base = () => document.baseURI;
    const nameOf = (url) => {
        const u = new URL(url, base());
        return u.href.startsWith(base()) ? u.href.slice(base().length) : u.pathname.split("/").pop();
    };

    // The reason the game cannot start, in the loading screen's place (which
    // may not be parsed yet: a preload in the head can fail before it is).
    function tell(message) {
        if (root.classList.contains("failed")) return;
        root.classList.add("failed");
        document.title = "Tamborel: could not start";
        const put = () => {
            document.getElementById("boot-text").textContent = message;
        };
        if (document.getElementById("boot-text")) put();
        else document.addEventListener("DOMContentLoaded", put);
    }
    function missing(file) {
        // A module whose import was refused fails as itself: the import is
        // the file to name, where the browser tells statuses.
        const refused = performance.getEntriesByType("resource").find((e) => e.responseStatus >= 400 && /\.(wasm|js|css)$/.test(e.name));
        if (refused) file = nameOf(refused.name);
        const role = roles.find(([pattern]) => pattern.test(file));
        tell(`Tamborel could not start: ${role ? role[1] : "a file of the game"}, ${file}, did not arrive.\n` +
            "Reload the page to try again. If this keeps happening, the site is missing that file.");
    }

    // A script, style sheet or preload that fails fires an error that does
    // not bubble: it is seen here, on its way down.
    window.addEventListener("error", (e) => {
        const el = e.target;
        if (el instanceof HTMLScriptElement) missing(nameOf(el.src));
        else if (el instanceof HTMLLinkElement && (el.rel === "stylesheet" || /\.(wasm|js)$/.test(el.href))) missing(nameOf(el.href));
    }, true);

    // A host whose policy forbids WebAssembly leaves the game no way to run.
    document.addEventListener("securitypolicyviolation", (e) => {
        if (e.blockedURI === "wasm-eval") {
            tell("Tamborel could not start: this site's Content-Security-Policy does not allow WebAssembly " +
                "(its script-src needs 'wasm-unsafe-eval').");
        }
    });

    // The bar: the share of the files the page asked for first that are in.
    function watch() {
        const bar = document.querySelector("#boot .bar");
        const wanted = new Set();
        for (const el of document.querySelectorAll("script[src], link[rel=stylesheet], link[rel=preload], link[rel=modulepreload]")) {
            wanted.add(new URL(el.src || el.href, base()).href);
        }
        const arrived = new Set();
        const show = () => {
            const share = Math.min(1, arrived.size / Math.max(1, wanted.size));
            bar.classList.add("counting");
            bar.firstElementChild.style.width = `${Math.round(100 * share)}%`;
            bar.setAttribute("aria-valuenow", String(Math.round(100 * share)));
        };
        if (!("PerformanceObserver" in window)) return;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                if (!wanted.has(entry.name)) continue;
                arrived.add(entry.name);
                // A preload that the server refused fires no error event; its
                // timing has the status, where the browser tells it.
                if (entry.responseStatus >= 400 && /\.(wasm|js|css)$/.test(entry.name)) missing(nameOf(entry.name));
            }
            if (arrived.size) show();
        }).observe({ type: "resource", buffered: true });
        // The page's script marks the first complete frame of the splash.
        new PerformanceObserver((list, observer) => {
            if (list.getEntries().some((m) => m.name === "tamborel-first-frame")) {
                root.classList.add("started");
                observer.disconnect();
            }
        }).observe({ type: "mark", buffered: true });
    }
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", watch);
    else watch();

    // Kept for the next visit, once this one has what it needs: the service
    // worker's copies then come from the browser's cache, not the network.
    if ("serviceWorker" in navigator && window.isSecureContext) {
        window.addEventListener("load", () => {
            navigator.serviceWorker.register(new URL("sw.js", location.href)).catch(() => {});
        });
    }
})();
