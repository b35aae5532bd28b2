// The page's service worker: it keeps this build's files, so that after one
// visit the game loads and plays with the network gone. The build writes in
// its version, its files and each file's SHA-256; a new build is a new
// cache, and the old one goes. A load takes every file from one whole
// build, checked against its digests: never a mixture of two.
"use strict";

const version = "@PAGE_VERSION@";
const files = "@PAGE_FILES@".split(",");
const digests = "@PAGE_DIGESTS@".split(",");
const ownBuild = { version, files, digests };
const cacheName = (build) => `crawlie-${build.version}`;

// The build each page loaded from, by its client: its later requests take
// their files from the same build. Noted here, and in that build's own
// cache for a worker stopped and started again while the page loads.
const pins = new Map();  // client: cache name
const pinOf = (clientId) => `pin/${encodeURIComponent(clientId)}`;

async function pin(clientId, build) {
    pins.set(clientId, cacheName(build));
    const cache = await caches.open(cacheName(build));
    await cache.put(pinOf(clientId), new Response(build.version));
}

// Notes of pages gone since are forgotten.
async function forgetGone(build) {
    const cache = await caches.open(cacheName(build));
    for (const request of await cache.keys()) {
        const path = new URL(request.url).pathname;
        if (!path.includes("/pin/")) continue;
        const clientId = decodeURIComponent(path.split("/").pop());
        if (!(await self.clients.get(clientId))) {
            pins.delete(clientId);
            await cache.delete(request);
        }
    }
}

// The cache of the build the page loaded from, or this worker's own.
async function buildCache(clientId) {
    if (!clientId) return cacheName(ownBuild);
    if (pins.has(clientId)) return pins.get(clientId);
    const pinned = await caches.match(pinOf(clientId));
    const name = cacheName(pinned ? { version: await pinned.text() } : ownBuild);
    pins.set(clientId, name);
    return name;
}

async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

// Whether the build's cache holds every file whole.
async function whole(build) {
    if (!(await caches.has(cacheName(build)))) return false;
    const cache = await caches.open(cacheName(build));
    const checked = await Promise.all(build.files.map(async (file, i) => {
        const kept = await cache.match(file);
        return Boolean(kept) && (await sha256(await kept.arrayBuffer())) === build.digests[i];
    }));
    return checked.every(Boolean);
}

// Every file of the build from the server, each checked, into its cache;
// where any fails the cache goes again, and this throws.
async function fetchBuild(build) {
    const name = cacheName(build);
    try {
        const cache = await caches.open(name);
        for (let i = 0; i < build.files.length; ++i) {
            // Straight from the server, never from the browser's HTTP cache.
            const response = await fetch(new Request(build.files[i], { cache: "reload" }));
            if (!response.ok) throw new Error(`${build.files[i]}: ${response.status}`);
            const bytes = await response.arrayBuffer();
            if ((await sha256(bytes)) !== build.digests[i]) throw new Error(`${build.files[i]} is not of build ${build.version}`);
            await cache.put(build.files[i], new Response(bytes, { headers: response.headers }));
        }
    } catch (error) {
        await caches.delete(name);
        throw error;
    }
}

// The build the server has now, from its copy of this file; null where the
// server cannot be reached or gives something else.
async function serverBuild() {
    try {
        const response = await fetch(self.location.href, { cache: "no-store" });
        if (!response.ok) return null;
        const text = await response.text();
        const field = (name) => (text.match(new RegExp(`const ${name} = "([^"]*)"`)) || [])[1];
        const build = { version: field("version"), files: (field("files") || "").split(","), digests: (field("digests") || "").split(",") };
        if (!/^\w+$/.test(build.version || "") || build.files.length !== build.digests.length) return null;
        return build;
    } catch (error) {
        return null;
    }
}

// A build whose cache is whole, fetching it where it is not.
async function ready(build) {
    if (await whole(build)) return true;
    try {
        await fetchBuild(build);
        return true;
    } catch (error) {
        return false;
    }
}

// Said on the page where no whole build can be had.
function cannotLoad() {
    const text = "Crawlie cannot start: the copy kept for playing offline is damaged, " +
        "and the network cannot be reached. Connect to the network and load the page again.";
    const html = `<!DOCTYPE html><html lang="en"><meta charset="utf-8">` +
        `<meta name="viewport" content="width=device-width, initial-scale=1"><title>Crawlie</title>` +
        `<body style="background:#000;color:#aaa;font:15px/1.4 sans-serif;margin:2em">` +
        `<p id="cannot-load">${text}</p></body></html>`;
    return new Response(html, {
        status: 503,
        headers: {
            "Content-Type": "text/html; charset=utf-8",
            "Content-Security-Policy": "default-src 'none'; style-src 'unsafe-inline'",
        },
    });
}

// A load of the page: the server's build where it has another one and all
// of it arrives whole, or else this one, from a cache checked whole (and
// fetched afresh where it is not).
async function load(event) {
    const [server, ownWhole] = await Promise.all([serverBuild(), whole(ownBuild)]);
    let build = null;
    if (server && server.version !== version && (await ready(server))) {
        build = server;
        self.registration.update().catch(() => {});
    } else if (ownWhole) {
        build = ownBuild;
    } else {
        await caches.delete(cacheName(ownBuild));
        if (server && server.version === version && (await ready(ownBuild))) build = ownBuild;
    }
    if (!build) return cannotLoad();
    if (event.resultingClientId) await pin(event.resultingClientId, build);
    event.waitUntil(forgetGone(build).catch(() => {}));
    const cache = await caches.open(cacheName(build));
    return (await cache.match("./")) || cannotLoad();
}

// A file the page asks for: from its build's cache; what no build has goes
// to the network.
async function file(event) {
    const kept = await caches.match(event.request, { ignoreSearch: true, cacheName: await buildCache(event.clientId) });
    return kept || fetch(event.request);
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        // A page may have fetched this build already, as it loaded.
        if (!(await whole(ownBuild))) await fetchBuild(ownBuild);
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith("crawlie-") && name !== cacheName(ownBuild)) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin) return;
    // This file is the browser's to fetch, for its own update check.
    if (url.href === self.location.href) return;
    event.respondWith(request.mode === "navigate" ? load(event) : file(event));
});
