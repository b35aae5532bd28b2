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
// A build's cache, once it holds every file, notes the build (its files,
// digests and when it was found), so that a worker of another build can
// load the page from it.
const buildNote = "build-note";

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

// One file of the build, checked: what the browser has already loaded (its
// HTTP cache, even stale), else the server's.
async function fetchChecked(build, i) {
    for (const mode of ["force-cache", "reload"]) {
        const response = await fetch(new Request(build.files[i], { cache: mode }));
        if (!response.ok) {
            if (mode === "reload") throw new Error(`${build.files[i]}: ${response.status}`);
            continue;
        }
        const bytes = await response.arrayBuffer();
        if ((await sha256(bytes)) === build.digests[i]) return { bytes, headers: response.headers };
    }
    throw new Error(`${build.files[i]} is not of build ${build.version}`);
}

// Every file of the build, each checked, into its cache, and the note last;
// where any fails the cache goes again, and this throws.
async function fetchBuild(build) {
    const name = cacheName(build);
    try {
        const cache = await caches.open(name);
        for (let i = 0; i < build.files.length; ++i) {
            const { bytes, headers } = await fetchChecked(build, i);
            await cache.put(build.files[i], new Response(bytes, { headers }));
        }
        await cache.put(buildNote, new Response(JSON.stringify({ ...build, found: Date.now() })));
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

// The builds kept, newest first: the one found on the server last (where
// this worker is not its own yet), then this worker's own.
async function keptBuilds() {
    const others = [];
    for (const name of await caches.keys()) {
        if (!name.startsWith("crawlie-") || name === cacheName(ownBuild)) continue;
        const note = await (await caches.open(name)).match(buildNote);
        if (!note) continue;
        try {
            const build = await note.json();
            if (cacheName(build) === name) others.push(build);
        } catch (error) {
            // not a note this worker can read
        }
    }
    others.sort((a, b) => b.found - a.found);
    return [...others.slice(0, 1), ownBuild];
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

// The build's page, every file it names asked for with the build named in
// its address (page.css?build=...), so that each one comes from the same
// build's cache in every engine.
async function pageOf(build) {
    const kept = await (await caches.open(cacheName(build))).match("./");
    if (!kept) return cannotLoad();
    const text = (await kept.text()).replace(/((?:src|href)=")([\w.-]+\.(?:js|css|png))"/g,
        `$1$2?build=${build.version}"`);
    const headers = new Headers(kept.headers);
    headers.delete("Content-Length");
    return new Response(text, { status: kept.status, headers });
}

// After a load from a kept build: the server's build where it has another
// one, fetched whole for the next load, and this worker updated to it.
async function lookForNewBuild(loaded) {
    const server = await serverBuild();
    if (!server || server.version === loaded.version) return;
    if (server.version === version) {
        // The server went back to this worker's build: the other is forgotten.
        await (await caches.open(cacheName(loaded))).delete(buildNote);
        return;
    }
    if (await ready(server)) await self.registration.update();
}

// A load of the page: the newest kept build that is whole, at once, with a
// look for a new one on the server afterwards; a damaged kept build goes.
// Where none is whole, the server's build, once all of it has arrived.
async function load(event) {
    for (const build of await keptBuilds()) {
        if (await whole(build)) {
            event.waitUntil(lookForNewBuild(build).catch(() => {}));
            return pageOf(build);
        }
        await caches.delete(cacheName(build));
    }
    const server = await serverBuild();
    if (server && (await ready(server))) {
        if (server.version !== version) self.registration.update().catch(() => {});
        return pageOf(server);
    }
    return cannotLoad();
}

// A file the page asks for: from the cache of the build its address names,
// or else from this worker's; what no build has goes to the network.
async function file(event) {
    const named = new URL(event.request.url).searchParams.get("build");
    const build = /^\w+$/.test(named || "") ? { version: named } : ownBuild;
    const kept = (await caches.match(event.request, { ignoreSearch: true, cacheName: cacheName(build) })) ||
        (named === null ? await caches.match(event.request, { ignoreSearch: true }) : null);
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
    if (url.pathname === self.location.pathname) return;
    event.respondWith(request.mode === "navigate" ? load(event) : file(event));
});
