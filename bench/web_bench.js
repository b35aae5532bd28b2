// Measures the web page in headless Chromium: the download, the time from
// navigation to the complete title, the CPU the page's renderer uses while
// the title waits and while a prompt waits (an idle tab: no frames and no
// timers unless something blinks), while the worm is steered through a
// world, and while a world is held with the tab hidden behind another (no
// frames and no timers at all); then the page on a phone with its touch
// controls, at rest, and its title again once the service worker keeps its
// files. Prints the figures.
//   node bench/web_bench.js PAGE_FOLDER [SECONDS]
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const { servePage, startBrowser, readScreen, waitForScreen } = require("../tests/web/harness.js");
const { steer } = require("../tests/web/autopilot.js");

const pageFolder = process.argv[2];
const seconds = Number(process.argv[3] || 10);
if (!pageFolder) throw new Error("usage: node bench/web_bench.js PAGE_FOLDER [SECONDS]");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const clockTicks = 100;  // USER_HZ: /proc counts CPU time in hundredths of a second

// CPU seconds of every renderer process under the browser.
function rendererCpu(browserPid) {
    let total = 0;
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const command = fs.readFileSync(`/proc/${entry}/cmdline`, "latin1");
            if (!command.includes("--type=renderer")) continue;
            const stat = fs.readFileSync(`/proc/${entry}/stat`, "latin1");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            // After the name: state, ppid, ... utime is the 12th, stime the 13th.
            if (!isDescendant(Number(entry), browserPid)) continue;
            total += (Number(fields[11]) + Number(fields[12])) / clockTicks;
        } catch (e) {
            // the process went away
        }
    }
    return total;
}

function isDescendant(pid, ancestor) {
    for (let p = pid; p > 1;) {
        if (p === ancestor) return true;
        const stat = fs.readFileSync(`/proc/${p}/stat`, "latin1");
        p = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    }
    return false;
}

// Counts every timer and animation frame the page asks for, whoever asks.
function countTimers() {
    window.timersSet = 0;
    for (const name of ["setTimeout", "setInterval", "requestAnimationFrame"]) {
        const original = window[name];
        window[name] = function (...args) {
            ++window.timersSet;
            return original.apply(this, args);
        };
    }
}

async function idleFigures(page, browserPid, what) {
    // Let the last frame settle, and the browser finish compiling the
    // program in the background (a one-off after loading).
    await sleep(3000);
    const counters = () => page.evaluate(() => ({
        frames: window.crawlie.frames, wakeups: window.crawlie.blinkWakeups, timers: window.timersSet,
    }));
    const before = await counters();
    const cpuBefore = rendererCpu(browserPid);
    await sleep(seconds * 1000);
    const cpu = rendererCpu(browserPid) - cpuBefore;
    const after = await counters();
    return {
        what,
        cpuPercent: (100 * cpu) / seconds,
        framesPerSecond: (after.frames - before.frames) / seconds,
        timersPerSecond: (after.wakeups - before.wakeups) / seconds,
        allTimersPerSecond: (after.timers - before.timers) / seconds,
    };
}

// Navigation to the title's last row on the screen and a frame drawn.
async function timeToTitle(page, url) {
    const started = Date.now();
    await page.goto(url, { waitUntil: "domcontentloaded" });
    await waitForScreen(page, "the title", (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT", 60);
    await page.waitForFunction(() => window.crawlie.frames > 0, { polling: 5 });
    return Date.now() - started;
}

(async () => {
    const files = fs.readdirSync(pageFolder).filter((f) => fs.statSync(path.join(pageFolder, f)).isFile());
    const sizes = files.map((f) => [f, fs.statSync(path.join(pageFolder, f)).size]);
    const download = sizes.reduce((sum, [, size]) => sum + size, 0);

    const server = await servePage(pageFolder);
    const { browser, close } = await startBrowser();
    const browserPid = browser.process().pid;
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(countTimers);
    // Hidden behind another tab, the page then counts as hidden and blurred.
    const devtools = await page.createCDPSession();
    await devtools.send("Emulation.setFocusEmulationEnabled", { enabled: false });

    const toTitle = await timeToTitle(page, server.url);
    const navigation = await page.evaluate(() => {
        const n = performance.getEntriesByType("navigation")[0];
        return { responseEnd: n.responseEnd };
    });

    const atTitle = await idleFigures(page, browserPid, "at the title");

    // Play, steered from the screen. The steering reads the screen 50 times
    // a second, which costs the renderer too: that alone is measured below.
    await page.keyboard.press("Space");
    await waitForScreen(page, "the worm in play", (s) => s.text(22, 5, 6) === "TO GO:", 60);
    await sleep(3000);  // the start pause
    const ticks = () => page.evaluate(() => window.crawlie.tones.filter((t) => t.hertz === 110 || t.hertz === 220).length);
    const ticksBefore = await ticks();
    const playCpuBefore = rendererCpu(browserPid);
    const playStarted = Date.now();
    const crashes = await steer(page, seconds, () => false, 20);
    const playSeconds = (Date.now() - playStarted) / 1000;
    const playCpu = rendererCpu(browserPid) - playCpuBefore;
    const steps = (await ticks()) - ticksBefore;

    // Then straight into a wall: the continue prompt, with the food blinking.
    await waitForScreen(page, "the continue prompt",
        (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", 120);
    const atPrompt = await idleFigures(page, browserPid, "at the continue prompt (food blinking)");
    const readsCpuBefore = rendererCpu(browserPid);
    for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
        await readScreen(page);
        await sleep(20);
    }
    const readsPercent = (100 * (rendererCpu(browserPid) - readsCpuBefore)) / seconds;

    // The world again, then another tab in front: the game holds.
    await page.keyboard.press("Space");
    await waitForScreen(page, "the world again", (s) => s.text(25).trim() === "", 60);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
    const held = await idleFigures(page, browserPid, "held, the tab hidden");
    await other.close();
    await page.close();

    // A phone held upright: the touch controls show. Its first visit, its
    // title at rest, and a visit again with the service worker's files.
    const phone = await browser.newPage();
    await phone.evaluateOnNewDocument(countTimers);
    await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const phoneToTitle = await timeToTitle(phone, server.url);
    const touchShown = await phone.evaluate(() => document.documentElement.classList.contains("touch"));
    const phoneAtTitle = await idleFigures(phone, browserPid, "on a phone at the title, touch controls shown");
    await phone.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    const phoneAgainToTitle = await timeToTitle(phone, server.url);
    await close();
    await server.close();

    const row = (name, value, target) => console.log(`${name.padEnd(44)} ${String(value).padStart(12)}   ${target}`);
    console.log("Crawlie's web page in headless Chromium");
    row("download (before compression)", `${(download / 1024).toFixed(1)} KB`, "target < 400 KB");
    for (const [file, size] of sizes) row(`  ${file}`, `${(size / 1024).toFixed(1)} KB`, "");
    row("navigation to the complete title", `${toTitle} ms`, "");
    row("  of which the page's response", `${navigation.responseEnd.toFixed(0)} ms`, "");
    for (const idle of [atTitle, atPrompt, held]) {
        const still = idle !== atPrompt;
        row(`renderer CPU ${idle.what}`, `${idle.cpuPercent.toFixed(2)} %`, "idle: near 0");
        row("  frames drawn a second", idle.framesPerSecond.toFixed(2), still ? "target 0" : "blink edges: 3.75");
        row("  blink timers a second", idle.timersPerSecond.toFixed(2), still ? "target 0" : "3.75");
        row("  timers and frames asked a second", idle.allTimersPerSecond.toFixed(2), still ? "target 0" : "blink edges: 7.5");
    }
    row("renderer CPU in play (steered)", `${((100 * playCpu) / playSeconds).toFixed(2)} %`, `${steps} steps, ${crashes} crashes`);
    row("  per worm step", `${((1000 * playCpu) / Math.max(steps, 1)).toFixed(2)} ms`, "");
    row("  of which the steering's screen reads", `${readsPercent.toFixed(2)} %`, "measured at the prompt");
    row("phone 390 x 844: navigation to the title", `${phoneToTitle} ms`, "as on the desktop");
    row("  again, with the service worker's files", `${phoneAgainToTitle} ms`, "");
    row(`renderer CPU ${phoneAtTitle.what}`, `${phoneAtTitle.cpuPercent.toFixed(2)} %`, touchShown ? "idle: near 0" : "(controls NOT shown)");
    row("  frames drawn a second", phoneAtTitle.framesPerSecond.toFixed(2), "target 0");
    row("  timers and frames asked a second", phoneAtTitle.allTimersPerSecond.toFixed(2), "target 0");
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
