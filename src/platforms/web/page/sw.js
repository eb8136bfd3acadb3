// The page's service worker: keeps the files of the build it came with, so
// that the game starts with no network after one visit. A build's files sit
// under a folder of their own (v/HASH/) and never change: they come from the
// cache first. The page itself (index.html) is asked of the network first,
// so that a new build is taken at the first visit with a network, and comes
// from the cache when there is none. A new build brings a new sw.js, which
// keeps the new files and drops the old ones.
"use strict";

// Written by the page's build: this build's folder and every file it keeps.
const build = { folder: "", files: [] };

const cacheName = `tamborel-${build.folder}`;
const page = new URL("./", self.registration.scope).href;

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(cacheName);
        // What the visit has fetched already comes from the browser's own cache.
        await cache.addAll(build.files.map((f) => new Request(f, { cache: f === "./" ? "no-cache" : "default" })));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith("tamborel-") && name !== cacheName) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

async function fromCacheFirst(request) {
    const kept = await caches.match(request, { cacheName });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok) {
        const copy = response.clone();
        caches.open(cacheName).then((cache) => cache.put(request, copy));
    }
    return response;
}

async function fromNetworkFirst(request, key) {
    try {
        const response = await fetch(request);
        if (response.ok) {
            const copy = response.clone();
            caches.open(cacheName).then((cache) => cache.put(key, copy));
        }
        return response;
    } catch (e) {
        const kept = await caches.match(key, { cacheName });
        if (kept) return kept;
        throw e;
    }
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET") return;
    const url = new URL(request.url);
    if (url.origin !== self.location.origin) return;
    if (request.mode === "navigate") {
        // Any address of the page is the page: "./", "index.html", "?anything".
        const path = url.pathname.slice(new URL(page).pathname.length);
        if (path === "" || path === "index.html") event.respondWith(fromNetworkFirst(request, page));
        return;
    }
    if (url.href.startsWith(page + build.folder)) event.respondWith(fromCacheFirst(request));
});
