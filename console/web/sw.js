// The page's service worker: it keeps this build's files, so that after one
// visit the game loads and plays with the network gone. The build writes in
// its version and files; a new build is a new cache, and the old one goes.
"use strict";

const version = "@PAGE_VERSION@";
const files = "@PAGE_FILES@".split(",");
const cacheName = `crawlie-${version}`;

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(cacheName);
        // Straight from the server, never from the browser's HTTP cache,
        // so the files kept are all of this build.
        await cache.addAll(files.map((file) => new Request(file, { cache: "reload" })));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith("crawlie-") && name !== cacheName) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

// The network first, so a player online always has the build the server
// has; the kept files only when it cannot be reached. What the network
// gives is not kept: the cache holds one whole build, never a mixture.
self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(fetch(request).catch(async () => {
        const cache = await caches.open(cacheName);
        const kept = (await cache.match(request, { ignoreSearch: true })) ||
            (request.mode === "navigate" ? await cache.match("./") : undefined);
        return kept || Response.error();
    }));
});
