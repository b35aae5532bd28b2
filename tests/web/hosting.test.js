// The page as scripts/web serves it, in headless Chromium: every file goes
// with the page's own Content-Security-Policy and frame-ancestors 'none'
// (which a <meta> policy cannot say), and another site framing the game
// gets nothing.
//   node hosting.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const test = require("node:test");
const { startBrowser, atEveryWayOut, waitForScreen } = require("./harness.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node hosting.test.js PAGE_FOLDER");

// scripts/serve-page on a port the system picks; gives its address.
async function servePageAsHosted(t) {
    const server = spawn(path.join(__dirname, "../../scripts/serve-page"), [pageFolder, "0"],
        { stdio: ["ignore", "pipe", "inherit"] });
    const forget = atEveryWayOut(() => server.kill("SIGKILL"));
    t.after(() => {
        server.kill();
        forget();
    });
    // Its output is read to the end: a pipe closed after the address would
    // end the server at its next write (a broken pipe), as it did once the
    // address came in a read of its own.
    return new Promise((resolve, reject) => {
        let said = "";
        server.stdout.on("data", (chunk) => {
            said += chunk;
            const address = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
            if (address) resolve(address[0]);
        });
        server.stdout.on("end", () => reject(new Error(`scripts/serve-page said: ${said}`)));
    });
}

test("the page as scripts/web serves it", async (t) => {
    const url = await servePageAsHosted(t);
    const metaPolicy = fs.readFileSync(path.join(pageFolder, "index.html"), "utf8")
        .match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];

    await t.test("every file goes with the page's policy and frame-ancestors 'none'", async () => {
        for (const file of ["", "index.html", "crawlie.js", "page.css", "sw.js"]) {
            const response = await fetch(url + file);
            assert.equal(response.status, 200, file);
            assert.equal(response.headers.get("content-security-policy"), `${metaPolicy}; frame-ancestors 'none'`, file);
        }
    });

    await t.test("the game plays, and another site's frame of it stays empty", async () => {
        const { browser, close } = await startBrowser();
        t.after(close);
        const page = await browser.newPage();
        await page.goto(url);
        await waitForScreen(page, "the title", (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT");

        // Another site: a server of its own on another port, with a frame of the game.
        const framing = http.createServer((request, response) => {
            response.writeHead(200, { "Content-Type": "text/html" });
            response.end(`<!DOCTYPE html><iframe id="game" src="${url}" width="640" height="480"></iframe>`);
        });
        await new Promise((resolve) => framing.listen(0, "127.0.0.1", resolve));
        t.after(() => framing.close());
        const other = await browser.newPage();
        const refused = new Promise((resolve) => other.on("console", (m) => {
            if (/frame-ancestors/.test(m.text())) resolve(m.text());
        }));
        await other.goto(`http://localhost:${framing.address().port}/`);
        assert.match(await refused, /frame-ancestors/);
        const frame = other.frames().find((f) => f !== other.mainFrame());
        const cells = await frame.evaluate(() => Boolean(window.crawlie)).catch(() => false);
        assert.equal(cells, false, "the game played inside another site's frame");
    });
});
