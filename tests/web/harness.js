// What the web page's browser test and benchmark share: the built page
// served on a free local port, Debian's chromium started headless through
// puppeteer-core, the page's screen read as text, and PNG screenshots read
// back as pixels.
"use strict";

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
// meets a server that is gone.
async function servePage(pageFolder, port = 0) {
    const folder = path.resolve(pageFolder);
    const requests = [];
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
        const file = path.join(folder, name === "/" ? "index.html" : name);
        const inside = file.startsWith(folder + path.sep);
        let status = 404;
        if (inside && fs.existsSync(file) && fs.statSync(file).isFile()) {
            status = 200;
            const type = mimeTypes[path.extname(file)] || "application/octet-stream";
            response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
            response.end(fs.readFileSync(file));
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
    return { url, requests, close };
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
    const browser = await puppeteer.launch({
        executablePath: findChromium(),
        headless: true,
        args,
        ignoreDefaultArgs: ["--enable-automation"],
        defaultViewport: { width: 1024, height: 768, deviceScaleFactor: 1 },
    });
    const close = async () => {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { browser, close };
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
        this.blanked = cells.blanked;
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

module.exports = { servePage, startBrowser, readScreen, waitForScreen, decodePng, noteProblems, Screen };
