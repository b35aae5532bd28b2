// WebKitGTK for the browser tests: Debian's WebKitWebDriver (a W3C WebDriver)
// driving its MiniBrowser on an Xvfb server of its own, behind the few
// calls of puppeteer's Page that the tests share across engines: goto,
// evaluate, waitForFunction, keyboard.press, screenshot, a second tab.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");


// puppeteer's key names as WebDriver's key code points.
const keyCodes = {
    " ": "\uE00D", Space: "\uE00D", Enter: "\uE007", Escape: "\uE00C",
    ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
    Insert: "\uE016", Delete: "\uE017", F1: "\uE031",
};

// Debian's libwebkit2gtk-4.1-0 keeps its MiniBrowser in the folder of the
// machine's architecture.
function findMiniBrowser() {
    if (process.env.CRAWLIE_MINIBROWSER) return process.env.CRAWLIE_MINIBROWSER;
    for (const folder of fs.readdirSync("/usr/lib")) {
        const candidate = path.join("/usr/lib", folder, "webkit2gtk-4.1", "MiniBrowser");
        if (fs.existsSync(candidate)) return candidate;
    }
    throw new Error("WebKitGTK's MiniBrowser not found (scripts/setup installs Debian's webkit2gtk-driver)");
}

// Xvfb on the first free display, told back through -displayfd.
function startXvfb() {
    return new Promise((resolve, reject) => {
        const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1300x24", "-nolisten", "tcp"],
                             { stdio: ["ignore", "ignore", "pipe", "pipe"] });
        let told = "";
        let errors = "";
        server.stderr.on("data", (data) => { errors += data; });
        server.stdio[3].on("data", (data) => {
            told += data;
            if (told.includes("\n")) resolve({ server, display: `:${told.trim()}` });
        });
        server.on("error", reject);
        server.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it started: ${errors}`)));
    });
}

// A port nobody listens on now, for the driver.
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function ended(child) {
    return new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) resolve();
        else child.once("exit", resolve);
    });
}

// The driver runs in a process group of its own, with the browser and the
// engine's processes it starts: the whole group goes.
function signal(child, name) {
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    try {
        process.kill(child.groupLeader ? -child.pid : child.pid, name);
    } catch (e) {
        // gone already
    }
}

async function stop(child) {
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    signal(child, "SIGTERM");
    const gone = await Promise.race([ended(child).then(() => true), sleep(5000).then(() => false)]);
    if (!gone) {
        signal(child, "SIGKILL");
        await ended(child);
    }
    if (child.groupLeader) signal(child, "SIGKILL");  // what the driver left behind
}

class WebDriverError extends Error {}

// One browser window (a tab of MiniBrowser's), as the tests use a Page.
class WebDriverPage {
    constructor(session, handle) {
        this.session = session;
        this.handle = handle;
        this.keyboard = { press: (key) => this.press(key) };
    }

    async command(method, where, body) {
        await this.session.switchTo(this.handle);
        return this.session.send(method, where, body);
    }

    async goto(url) {
        await this.command("POST", "/url", { url });
    }

    async title() {
        return this.command("GET", "/title");
    }

    // Runs `fn(...args)` in the page, as puppeteer's evaluate does; a
    // promise it gives is waited for.
    async evaluate(fn, ...args) {
        const script = `const done = arguments[arguments.length - 1];
            Promise.resolve((${fn.toString()}).apply(null, Array.from(arguments).slice(0, -1)))
                .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`;
        const result = await this.command("POST", "/execute/async", { script, args });
        if (result && result.error) throw new Error(`in the page: ${result.error}`);
        return result ? result.value : undefined;
    }

    async waitForFunction(fn, { timeout = 30000 } = {}, ...args) {
        const giveUp = Date.now() + timeout;
        for (;;) {
            const value = await this.evaluate(fn, ...args);
            if (value) return value;
            if (Date.now() > giveUp) throw new Error(`timed out waiting for ${fn.toString()}`);
            await sleep(25);
        }
    }

    async press(key) {
        const value = keyCodes[key] || key;
        if ([...value].length !== 1) throw new Error(`no WebDriver key for ${key}`);
        await this.command("POST", "/actions", {
            actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
        });
        await this.command("DELETE", "/actions");
    }

    // The page's viewport as a PNG.
    async screenshot() {
        return Buffer.from(await this.command("GET", "/screenshot"), "base64");
    }

    // The window sized so that the page's viewport is `width` x `height`.
    async setViewport({ width, height }) {
        const inner = () => this.evaluate(() => [innerWidth, innerHeight]);
        const rect = await this.command("GET", "/window/rect");
        const [w, h] = await inner();
        await this.command("POST", "/window/rect", { width: rect.width + width - w, height: rect.height + height - h });
        const [w2, h2] = await inner();
        if (w2 !== width || h2 !== height) throw new Error(`the viewport is ${w2} x ${h2}, not ${width} x ${height}`);
    }

    async bringToFront() {
        await this.session.switchTo(this.handle, true);
    }

    async close() {
        await this.command("DELETE", "/window");
        this.session.current = null;
    }
}

class WebDriverSession {
    constructor(base, id) {
        this.base = base;
        this.id = id;
        this.current = null;
    }

    async send(method, where, body) {
        const response = await fetch(`${this.base}/session/${this.id}${where}`, {
            method,
            headers: body === undefined ? {} : { "Content-Type": "application/json" },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok) {
            const { error, message } = answer.value || {};
            throw new WebDriverError(`WebDriver ${method} ${where}: ${error}: ${message}`);
        }
        return answer.value;
    }

    async switchTo(handle, always = false) {
        if (this.current === handle && !always) return;
        await this.send("POST", "/window", { handle });
        this.current = handle;
    }

    // A new tab, in front.
    async newPage() {
        const { handle } = await this.send("POST", "/window/new", { type: "tab" });
        const page = new WebDriverPage(this, handle);
        await page.bringToFront();
        return page;
    }
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, on its own X server, its
// data and caches in a folder of its own that closing removes. Gives a
// browser with newPage() and close(), like startBrowser's. `atEveryWayOut`
// (the harness's) takes a last resort for a test that ends otherwise.
async function startWebKit(atEveryWayOut) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-webkit-"));
    let xvfb = null, driver = null, session = null;
    const lastResort = () => {
        signal(driver, "SIGKILL");
        if (xvfb) signal(xvfb.server, "SIGKILL");
        fs.rmSync(home, { recursive: true, force: true });
    };
    const forget = atEveryWayOut(lastResort);
    const close = async () => {
        // The session's end closes the browser.
        if (session) await session.send("DELETE", "").catch(() => {});
        session = null;
        await stop(driver);
        if (xvfb) await stop(xvfb.server);
        lastResort();
        forget();
    };
    try {
        xvfb = await startXvfb();
        const env = {
            ...process.env, DISPLAY: xvfb.display, HOME: home,
            XDG_CONFIG_HOME: path.join(home, "config"), XDG_CACHE_HOME: path.join(home, "cache"),
            XDG_DATA_HOME: path.join(home, "data"), XDG_RUNTIME_DIR: home,
        };
        delete env.WAYLAND_DISPLAY;
        let base = null;
        for (let attempt = 0; attempt < 5 && !base; ++attempt) {
            const port = await freePort();
            driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore", detached: true });
            driver.groupLeader = true;
            const giveUp = Date.now() + 30000;
            while (Date.now() < giveUp && driver.exitCode === null) {
                const up = await fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false);
                if (up) {
                    base = `http://127.0.0.1:${port}`;
                    break;
                }
                await sleep(100);
            }
            if (!base) await stop(driver);  // the port was taken meanwhile: another
        }
        if (!base) throw new Error("WebKitWebDriver did not start");
        const response = await fetch(`${base}/session`, {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ capabilities: { alwaysMatch: {
                "webkitgtk:browserOptions": { binary: findMiniBrowser(), args: ["--automation"] },
                timeouts: { script: 120000, pageLoad: 120000 },
            } } }),
        });
        const answer = await response.json();
        if (!response.ok) throw new Error(`WebKitWebDriver gave no session: ${JSON.stringify(answer.value)}`);
        session = new WebDriverSession(base, answer.value.sessionId);
        const first = await session.send("GET", "/window");
        session.current = first;
        const firstPage = new WebDriverPage(session, first);
        let handedFirst = false;
        const browser = {
            // The window the session opened with, then new tabs.
            async newPage() {
                if (!handedFirst) {
                    handedFirst = true;
                    return firstPage;
                }
                return session.newPage();
            },
            version: async () => `MiniBrowser ${answer.value.capabilities.browserVersion}`,
        };
        return { browser, close };
    } catch (error) {
        await close();
        throw error;
    }
}

module.exports = { startWebKit };
