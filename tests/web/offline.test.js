// Crawlie's web page kept by its service worker, in headless Chromium: a
// load takes every file from one build (a new build on the server whose
// program cannot be fetched leaves the old one whole), and a damaged file
// in the kept copy is found, said on the page while offline, and mended
// once the network is back.
//   node offline.test.js PAGE_FOLDER   (CRAWLIE_CMAKE: the cmake to rewrite sw.js with)
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const {
    servePage, startBrowser, waitForScreen, noteProblems, copyPage, rewriteServiceWorker, builtVersion,
} = require("./harness.js");
const { findHead } = require("./autopilot.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node offline.test.js PAGE_FOLDER");

const onTitle = (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT";
const inPlay = (s) => s.text(22, 5, 6) === "TO GO:" && findHead(s) !== null && findHead(s).row <= 18;

// A new build in the copy: the page, its script and its program each
// changed so that the page can tell which build each came from, and the
// service worker written anew as the build writes it.
function buildAnew(copy) {
    fs.appendFileSync(path.join(copy, "index.html"), "<!-- the new build -->\n");
    fs.appendFileSync(path.join(copy, "web_page.js"), "\nwindow.testScriptBuild = \"new\";\n");
    fs.appendFileSync(path.join(copy, "crawlie.js"), "\nwindow.testProgramBuild = \"new\";\n");
    rewriteServiceWorker(copy);
}

// Which build each of the three came from.
const buildsLoaded = async (page) => ({
    page: (await page.content()).includes("the new build") ? "new" : "old",
    ...(await page.evaluate(() => ({ script: window.testScriptBuild || "old", program: window.testProgramBuild || "old" }))),
});

// A first visit in a browser context of its own, until the service worker
// keeps the build and controls the page.
async function firstVisit(browser, url) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const problems = noteProblems(page);
    await page.goto(url);
    await waitForScreen(page, "the title", onTitle);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    return { context, page, problems };
}

test("the page's kept copy", async (t) => {
    const { browser, close } = await startBrowser();
    t.after(close);

    await t.test("one build per load: the old one whole while the new one's program cannot be fetched", async () => {
        const copy = copyPage(t, pageFolder);
        const server = await servePage(copy);
        t.after(() => server.close());
        const { context, page, problems } = await firstVisit(browser, server.url);
        const oldVersion = builtVersion(copy);

        buildAnew(copy);
        server.refused.add("/crawlie.js");
        await page.reload();
        await waitForScreen(page, "the title", onTitle);
        assert.deepEqual(await buildsLoaded(page), { page: "old", script: "old", program: "old" });
        // The held picture is drawn: the script's program is its own build's.
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm in play", inPlay);
        await page.evaluate(() => window.dispatchEvent(new Event("blur")));
        await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
        const frames = await page.evaluate(() => window.crawlie.frames);
        await page.evaluate(() => window.dispatchEvent(new Event("focus")));
        await page.waitForFunction((n) => window.crawlie.frames > n, { timeout: 60000 }, frames);
        assert.deepEqual(problems, []);
        assert.deepEqual(await page.evaluate(() => caches.keys()), [`crawlie-${oldVersion}`]);

        // The program can be fetched again: the kept build answers while the
        // new one is fetched, and a later load is the new build, whole.
        server.refused.delete("/crawlie.js");
        for (const giveUp = Date.now() + 60000; ;) {
            await page.reload();
            await waitForScreen(page, "a title while the new build is fetched", onTitle);
            const loaded = await buildsLoaded(page);
            if (loaded.page === "new") {
                assert.deepEqual(loaded, { page: "new", script: "new", program: "new" });
                break;
            }
            assert.deepEqual(loaded, { page: "old", script: "old", program: "old" });
            assert.ok(Date.now() < giveUp, "the new build was never taken");
            await new Promise((resolve) => setTimeout(resolve, 250));
        }
        await page.waitForFunction(async (name) => {
            const names = await caches.keys();
            return names.length === 1 && names[0] === name;
        }, { timeout: 60000, polling: 100 }, `crawlie-${builtVersion(copy)}`);
        assert.deepEqual(problems, []);
        await context.close();
    });

    await t.test("a damaged file in the kept copy: said offline, mended online", async () => {
        const copy = copyPage(t, pageFolder);
        let server = await servePage(copy);
        const port = new URL(server.url).port;
        const { context, page } = await firstVisit(browser, server.url);
        const name = `crawlie-${builtVersion(copy)}`;
        // Half of the program, as a write cut short would leave it.
        const whole = fs.statSync(path.join(copy, "crawlie.js")).size;
        await page.evaluate(async (cacheName) => {
            const cache = await caches.open(cacheName);
            const kept = await cache.match("crawlie.js");
            const bytes = await kept.arrayBuffer();
            await cache.put("crawlie.js", new Response(bytes.slice(0, bytes.byteLength >> 1), { headers: kept.headers }));
        }, name);

        // Offline: a page that says what is wrong, not a black one.
        await server.close();
        await page.setOfflineMode(true);
        const problems = noteProblems(page);
        await page.reload();
        const said = await page.$eval("body", (body) => body.innerText).catch(() => "");
        assert.match(said, /damaged/, `the page says: ${said}`);
        assert.ok(!problems.some((p) => /Invalid or unexpected token/.test(p)), problems.join("\n"));

        // The network back: the build fetched whole again, and it plays.
        server = await servePage(copy, port);
        t.after(() => server.close());
        await page.setOfflineMode(false);
        await page.reload();
        await waitForScreen(page, "the title, mended", onTitle);
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm in play", inPlay);
        const kept = await page.evaluate(async (cacheName) => {
            const cache = await caches.open(cacheName);
            const file = await cache.match("crawlie.js");
            return file ? (await file.arrayBuffer()).byteLength : 0;
        }, name);
        assert.equal(kept, whole, "the kept program is not whole again");

        // And offline once more, from the mended copy.
        await server.close();
        await page.setOfflineMode(true);
        await page.reload();
        await waitForScreen(page, "the title offline", onTitle);
        await context.close();
    });
});
