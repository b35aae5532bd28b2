// What the web page's browser tests and benchmark share: the built page
// served on a free local port, a browser engine started headless (Debian's
// chromium and firefox-esr through puppeteer-core, WebKitGTK through its
// WebDriver, see webdriver.js), the page's screen read as text, and PNG
// screenshots read back as pixels.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const mimeTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
};

// Serves the page's folder on 127.0.0.1 at a port the system picks (or at
// `port`, to serve the same origin again). Every request is noted, with its
// status. Closing drops the browser's open connections too, so the page
// meets a server that is gone. A `prelude` (a script's text) is served as
// test-prelude.js and runs before the page's own scripts, in any engine.
// `headers` go with every file; the paths in the set `refused` (say
// "/crawlie.js") fail, their connection dropped unanswered, until taken out
// again. While `stalled` is set, every request is taken and never answered.
// With `revalidated`, files go as a plain static server sends them (a
// Last-Modified date for the browser to cache them by, and 304 for what it
// has), rather than never to be stored.
async function servePage(pageFolder, port = 0,
                         { prelude = null, headers = {}, refused = new Set(), revalidated = false } = {}) {
    const folder = path.resolve(pageFolder);
    const requests = [];
    const control = { stalled: false };
    const server = http.createServer((request, response) => {
        if (control.stalled) {
            requests.push({ url: request.url, status: 0 });
            return;
        }
        const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
        if (prelude !== null && (name === "/" || name === "/index.html" || name === "/test-prelude.js")) {
            const page = name === "/test-prelude.js" ? prelude : fs.readFileSync(path.join(folder, "index.html"), "utf8")
                .replace("<script ", '<script src="test-prelude.js"></script>\n<script ');
            const type = mimeTypes[name === "/test-prelude.js" ? ".js" : ".html"];
            response.writeHead(200, { ...headers, "Content-Type": type, "Cache-Control": "no-store" });
            response.end(page);
            requests.push({ url: request.url, status: 200 });
            return;
        }
        const file = path.join(folder, name === "/" ? "index.html" : name);
        const inside = file.startsWith(folder + path.sep);
        let status = 404;
        if (refused.has(name)) {
            status = 0;
            request.socket.destroy();
        } else if (inside && fs.existsSync(file) && fs.statSync(file).isFile()) {
            status = 200;
            const type = mimeTypes[path.extname(file)] || "application/octet-stream";
            const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
            const since = Date.parse(request.headers["if-modified-since"] || "");
            if (revalidated && since >= modified.getTime()) {
                status = 304;
                response.writeHead(304);
                response.end();
            } else {
                const caching = revalidated ? { "Last-Modified": modified.toUTCString() } : { "Cache-Control": "no-store" };
                response.writeHead(200, { ...headers, "Content-Type": type, ...caching });
                response.end(fs.readFileSync(file));
            }
        } else {
            response.writeHead(404);
            response.end();
        }
        requests.push({ url: request.url, status });
    });
    await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(Number(port), "127.0.0.1", resolve);
    });
    const url = `http://127.0.0.1:${server.address().port}/`;
    let closing = null;
    const close = () => {
        if (!closing) {
            closing = new Promise((resolve) => server.close(resolve));
            server.closeAllConnections();
        }
        return closing;
    };
    return {
        url, requests, refused, close,
        set stalled(on) {
            control.stalled = on;
        },
    };
}

// Whatever a test started is stopped, and its folders removed, on every
// way out: the test's own end, an uncaught error, or a signal (ctest's
// timeout, Ctrl+C). Each entry gives a quick, synchronous last resort.
const lastResorts = new Set();
function atEveryWayOut(lastResort) {
    lastResorts.add(lastResort);
    return () => lastResorts.delete(lastResort);
}
process.on("exit", () => {
    for (const lastResort of lastResorts) {
        try {
            lastResort();
        } catch (e) {
            // the others still run
        }
    }
});
for (const [signal, status] of [["SIGINT", 130], ["SIGTERM", 143], ["SIGHUP", 129]]) {
    process.on(signal, () => process.exit(status));
}

// A browser started through puppeteer, and its profile folder: stopped and
// removed by `close`, or by the last resort should the test end otherwise.
function closing(browser, profile) {
    const lastResort = () => {
        const child = browser.process();
        if (child && child.exitCode === null) child.kill("SIGKILL");
        fs.rmSync(profile, { recursive: true, force: true });
    };
    const forget = atEveryWayOut(lastResort);
    return async () => {
        try {
            await browser.close();
        } finally {
            lastResort();
            forget();
        }
    };
}

function findChromium() {
    if (process.env.CRAWLIE_CHROMIUM) return process.env.CRAWLIE_CHROMIUM;
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const candidate = path.join(dir, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch (e) {
                // not here
            }
        }
    }
    throw new Error("chromium not found on PATH (scripts/setup installs Debian's chromium)");
}

// The page served from `pageFolder` (as servePage takes it) and a Chromium
// of its own, both closed when test `t` ends.
async function servedInChromium(t, pageFolder, port = 0, options = {}) {
    const server = await servePage(pageFolder, port, options);
    const { browser, close } = await startBrowser();
    t.after(async () => {
        await close();
        await server.close();
    });
    return { server, browser };
}

// Headless Chromium with a profile of its own that reaches for nothing on
// the network. The sandbox is left on except for root, where it cannot run.
async function startBrowser() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-chromium-"));
    const args = [
        "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        `--user-data-dir=${profile}`,
    ];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: findChromium(),
            headless: true,
            args,
            ignoreDefaultArgs: ["--enable-automation"],
            defaultViewport: { width: 1024, height: 768, deviceScaleFactor: 1 },
        });
    } catch (error) {
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    return { browser, close: closing(browser, profile) };
}

// Headless Firefox ESR through WebDriver BiDi, with a profile of its own.
// This machine may have no sound device, where Firefox's audio clock never
// starts: Firefox's own stand-in for one (its mock audio back end) runs the
// clock instead. `prefs` adds to Firefox's preferences.
async function startFirefox(prefs = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-firefox-"));
    let browser;
    try {
        browser = await puppeteer.launch({
            browser: "firefox",
            protocol: "webDriverBiDi",
            executablePath: process.env.CRAWLIE_FIREFOX || "/usr/bin/firefox-esr",
            headless: true,
            userDataDir: profile,
            defaultViewport: { width: 1024, height: 768, deviceScaleFactor: 1 },
            extraPrefsFirefox: { "media.cubeb.force_mock_context": true, ...prefs },
        });
    } catch (error) {
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    return { browser, close: closing(browser, profile) };
}

// The browser of an engine by name: chromium, firefox or webkit.
async function startEngine(engine, options = {}) {
    if (engine === "chromium") return startBrowser();
    if (engine === "firefox") return startFirefox(options.firefoxPrefs);
    if (engine === "webkit") return require("./webdriver.js").startWebKit(atEveryWayOut);
    throw new Error(`no engine called ${engine}`);
}

// Before the page's own scripts: an audio clock that starts `delayMs` after
// the page first makes one. With "resume" its start is put off, as a slow
// phone does; with "clock" it says it runs at once but reads zero until
// then, as Firefox's does; with "observe" it is left alone. Either way the
// clock's first reading past zero is noted in `window.testClockStarted`:
// a tone placed before it is never heard.
function audioClockStub(delayMs, how) {
    const Real = window.AudioContext;
    if (!Real) return;
    window.testClockStarted = null;
    window.AudioContext = class extends Real {
        constructor(...args) {
            super(...args);
            this.startsAt = how === "clock" ? performance.now() + delayMs : null;
            if (how === "resume") Real.prototype.suspend.call(this);
        }
        resume() {
            if (how !== "resume") return super.resume();
            if (this.startsAt === null) this.startsAt = performance.now() + delayMs;
            const wait = Math.max(0, this.startsAt - performance.now());
            return new Promise((resolve) => setTimeout(resolve, wait)).then(() => Real.prototype.resume.call(this));
        }
        get currentTime() {
            if (how === "clock" && performance.now() < this.startsAt) return 0;
            const time = super.currentTime;
            if (time > 0 && window.testClockStarted === null) window.testClockStarted = time;
            return time;
        }
    };
}

// The characters of the code page the game writes, for the codes it uses
// beyond plain ASCII.
const glyphCharacters = {
    24: "↑", 25: "↓", 26: "→", 27: "←", 179: "│", 180: "┤", 181: "╡", 186: "║", 187: "╗",
    188: "╝", 191: "┐", 192: "└", 193: "┴", 194: "┬", 195: "├", 196: "─", 197: "┼", 198: "╞",
    200: "╚", 201: "╔", 205: "═", 208: "╨", 210: "╥", 217: "┘", 218: "┌", 219: "█", 220: "▄",
    223: "▀", 254: "■",
};

function glyphText(code) {
    if (code in glyphCharacters) return glyphCharacters[code];
    return code >= 32 && code < 127 ? String.fromCharCode(code) : "\uFFFD";
}

// The page's screen as the test hook gives it: cell (row, column), 1-based.
class Screen {
    constructor(cells) {
        this.glyphs = cells.glyphs;
        this.attributes = cells.attributes;
    }
    glyph(row, column) {
        return this.glyphs[(row - 1) * 40 + column - 1];
    }
    attribute(row, column) {
        return this.attributes[(row - 1) * 40 + column - 1];
    }
    text(row, column = 1, length = 41 - column) {
        let out = "";
        for (let c = column; c < column + length; ++c) out += glyphText(this.glyph(row, c));
        return out;
    }
    // Whether `text` stands at (row, column), every character in `attribute`.
    shows(row, column, text, attribute) {
        const length = [...text].length;
        if (this.text(row, column, length) !== text) return false;
        for (let c = column; c < column + length; ++c) {
            if (this.attribute(row, c) !== attribute) return false;
        }
        return true;
    }
}

async function readScreen(page) {
    const cells = await page.evaluate(() => window.crawlie && window.crawlie.cells());
    return cells ? new Screen(cells) : null;
}

// Polls the screen until `condition` holds; a deadline of many seconds, for
// a busy machine. Gives the screen that met it.
async function waitForScreen(page, what, condition, seconds = 60) {
    const giveUp = Date.now() + seconds * 1000;
    let screen = null;
    for (;;) {
        screen = await readScreen(page);
        if (screen && condition(screen)) return screen;
        if (Date.now() > giveUp) {
            const rows = screen ? [...Array(25).keys()].map((r) => screen.text(r + 1)) : [];
            throw new Error(`timed out waiting for ${what}; the screen shows:\n${rows.join("\n")}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}

// An 8-bit RGB or RGBA PNG (what Chromium's screenshots are) as pixels.
function decodePng(buffer) {
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (at < buffer.length) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString("latin1", at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colourType, , , interlace] = body.subarray(8, 13);
            if (depth !== 8 || interlace !== 0 || (colourType !== 2 && colourType !== 6)) {
                throw new Error("an unexpected kind of PNG");
            }
            channels = colourType === 6 ? 4 : 3;
        } else if (type === "IDAT") {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
            let value = line[x];
            if (filter === 1) value += left;
            else if (filter === 2) value += up;
            else if (filter === 3) value += (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            pixels[y * stride + x] = value & 255;
        }
    }
    return {
        width,
        height,
        rgb(x, y) {
            const i = y * stride + x * channels;
            return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
        },
    };
}

// The page's console errors and uncaught errors, noted as they come, for a
// test to find none of at its end.
function noteProblems(page) {
    const problems = [];
    page.on("console", (message) => {
        if (message.type() === "error") problems.push(`console error: ${message.text()}`);
    });
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    return problems;
}

// The title's cells that every engine must show: row, column, text, colour.
const titleRows = [
    [10, 16, "╔════════╡", 10],
    [11, 16, "║", 10],
    [11, 17, "Crawlie", 15],
    [11, 24, "╗", 10],
    [12, 16, "╚═══════╝", 10],
    [23, 1, "Press ? for instructions", 15],
    [24, 1, "Press <SPACE> to play", 15],
    [25, 1, "Press <ESC> to EXIT", 15],
];

// A copy of the built page in a folder of its own, to change and build
// anew; it goes at the end of the test `t`.
function copyPage(t, pageFolder) {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-page-"));
    fs.cpSync(pageFolder, copy, { recursive: true });
    t.after(() => fs.rmSync(copy, { recursive: true, force: true }));
    return copy;
}

// The service worker of a page folder written anew as the build writes it,
// over the files its last one named (CRAWLIE_CMAKE: the cmake to run).
function rewriteServiceWorker(folder) {
    const sourceFolder = path.join(__dirname, "../../console/web");
    const files = fs.readFileSync(path.join(folder, "sw.js"), "latin1").match(/const files = "([^"]*)"/)[1];
    execFileSync(process.env.CRAWLIE_CMAKE || "cmake", [
        `-DPAGE=${folder}`, `-DFILES=${files}`, `-DTEMPLATE=${path.join(sourceFolder, "sw.js")}`,
        `-DOUT=${path.join(folder, "sw.js")}`, "-P", path.join(sourceFolder, "service_worker.cmake"),
    ]);
}

// The build version a page folder's service worker names.
const builtVersion = (folder) => fs.readFileSync(path.join(folder, "sw.js"), "latin1").match(/const version = "(\w+)"/)[1];

module.exports = {
    titleRows, servePage, startBrowser, servedInChromium, startFirefox, startEngine, atEveryWayOut, readScreen, waitForScreen, decodePng,
    noteProblems, Screen, audioClockStub, copyPage, rewriteServiceWorker, builtVersion,
};
