// The page's kept copy in Chromium and Firefox: a first visit fetches each
// file once (the service worker takes what the page loaded), a kept copy
// answers at once even while the server never does, and every load takes
// all its files from one build, a new build on the server from the load
// after it was found.
//   node kept_copy.test.js ENGINE PAGE_FOLDER   (ENGINE: chromium or firefox;
//   CRAWLIE_CMAKE: the cmake to rewrite sw.js with)
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const { servePage, startEngine, waitForScreen, copyPage, rewriteServiceWorker, builtVersion } = require("./harness.js");

const [engine, pageFolder] = process.argv.slice(2);
if (!["chromium", "firefox"].includes(engine) || !pageFolder) {
    throw new Error("usage: node kept_copy.test.js chromium|firefox PAGE_FOLDER");
}

const onTitle = (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT";
const deadline = 60000;

// A new build in the copy, each of its page, style, script and program
// telling which build it is, and the service worker written anew.
function buildAnew(copy) {
    const index = path.join(copy, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("</body>", "<!-- the new build --></body>"));
    fs.appendFileSync(path.join(copy, "page.css"), "\n:root { --test-build: new; }\n");
    fs.appendFileSync(path.join(copy, "web_page.js"), "\nwindow.testScriptBuild = \"new\";\n");
    fs.appendFileSync(path.join(copy, "crawlie.js"), "\nwindow.testProgramBuild = \"new\";\n");
    rewriteServiceWorker(copy);
}

// Which build the page, its style, its script and its program came from.
const buildsLoaded = (page) => page.evaluate(() => ({
    page: document.documentElement.outerHTML.includes("the new build") ? "new" : "old",
    style: getComputedStyle(document.documentElement).getPropertyValue("--test-build").trim() || "old",
    script: window.testScriptBuild || "old",
    program: window.testProgramBuild || "old",
}));
const allOf = (build) => ({ page: build, style: build, script: build, program: build });

const keptCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith("crawlie-")));

// A first visit in a browser context of its own, until the service worker
// controls the page and keeps the whole build.
async function firstVisit(browser, url) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(url);
    await waitForScreen(page, "the title", onTitle);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: deadline });
    return { context, page };
}

async function reload(page, what) {
    await page.reload({ timeout: deadline });
    await waitForScreen(page, what, onTitle);
}

test(`the page's kept copy in ${engine}`, async (t) => {
    const { browser, close } = await startEngine(engine);
    t.after(close);

    await t.test("a first visit fetches each file once", async () => {
        const copy = copyPage(t, pageFolder);
        const server = await servePage(copy, 0, { revalidated: true });
        t.after(() => server.close());
        const { context } = await firstVisit(browser, server.url);
        const counts = new Map();
        for (const { url } of server.requests) {
            const name = new URL(url, server.url).pathname;
            counts.set(name, (counts.get(name) || 0) + 1);
        }
        counts.delete("/sw.js");  // the browser's to fetch as it likes
        const twice = [...counts].filter(([, n]) => n > 1);
        assert.deepEqual(twice, [], `fetched more than once: ${JSON.stringify(twice)}`);
        assert.ok(counts.has("/crawlie.js") && counts.has("/icon-512.png"), [...counts.keys()].join(" "));
        await context.close();
    });

    await t.test("a kept copy answers while the server takes the connection and never answers", async () => {
        const copy = copyPage(t, pageFolder);
        const server = await servePage(copy);
        t.after(() => server.close());
        const { context, page } = await firstVisit(browser, server.url);
        server.stalled = true;
        await reload(page, "the title from the kept copy");
        assert.deepEqual(await buildsLoaded(page), allOf("old"));
        server.stalled = false;
        await context.close();
    });

    await t.test("one build per load, the new one from the load after it was found", async () => {
        const copy = copyPage(t, pageFolder);
        const server = await servePage(copy);
        t.after(() => server.close());
        const { context, page } = await firstVisit(browser, server.url);
        await reload(page, "the title again");
        assert.deepEqual(await buildsLoaded(page), allOf("old"));

        buildAnew(copy);
        // The kept copy answers at once; the new build is looked for meanwhile.
        await reload(page, "the title after the new build");
        assert.deepEqual(await buildsLoaded(page), allOf("old"));
        // Each load one build, until the new one is taken.
        for (const giveUp = Date.now() + deadline; ;) {
            await reload(page, "the title while the new build is fetched");
            const loaded = await buildsLoaded(page);
            if (loaded.page === "new") {
                assert.deepEqual(loaded, allOf("new"));
                break;
            }
            assert.deepEqual(loaded, allOf("old"));
            assert.ok(Date.now() < giveUp, "the new build was never taken");
            await new Promise((resolve) => setTimeout(resolve, 250));
        }
        const newCache = `crawlie-${builtVersion(copy)}`;
        await page.waitForFunction(async (name) => {
            const names = (await caches.keys()).filter((n) => n.startsWith("crawlie-"));
            return names.length === 1 && names[0] === name;
        }, { timeout: deadline, polling: 100 }, newCache);
        await reload(page, "the new build's title once more");
        assert.deepEqual(await buildsLoaded(page), allOf("new"));
        assert.deepEqual(await keptCaches(page), [newCache]);
        await context.close();
    });
});
