// Measures the web page in headless Chromium: the download, the time from
// navigation to the complete title, and the CPU that every one of
// Chromium's processes uses (the browser process with its gamepad polling
// thread, the GPU and utility processes, and the renderer, shown apart),
// against a blank tab in the same run: while the title waits, while the worm
// is steered through a world, while a prompt waits (an idle tab: no frames
// and no timers unless something blinks), and while a world is held with the
// tab hidden behind another (no frames and no timers at all); each without a
// pad and with one. Then the page on a phone with its touch controls, at
// rest, and its title again once the service worker keeps its files. Last,
// a replay playing on the page against the page's own limit: a canvas that
// redraws three cells a step at the same rate and does nothing else, its
// CPU and wake-ups over every process in the same run, in Chromium and then
// in Firefox ESR (its main process and the content processes under it).
// Prints the figures.
//   node bench/web_bench.js PAGE_FOLDER [SECONDS] [--limit-only]
//                           [--beside OTHER_PAGE_FOLDER] [--rounds N]
// (--limit-only: the download and the replay against the limit alone;
// --beside: another build's replay too, the two taking turns N times (2)
// in each engine, each against the same limit page: before and after)
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const zlib = require("node:zlib");
const { servePage, startBrowser, startFirefox, readScreen, waitForScreen } = require("../tests/web/harness.js");
const { steer } = require("../tests/web/autopilot.js");
const replayLink = require("../console/web/replay_link.js");

const pageFolder = process.argv[2];
const secondsArgument = process.argv.slice(3).find((a, i, list) => !a.startsWith("--") && !["--beside", "--rounds"].includes(list[i - 1]));
const seconds = Number(secondsArgument || 10);
const limitOnly = process.argv.includes("--limit-only");
const option = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : null);
const besideFolder = option("--beside");
const rounds = Number(option("--rounds") || (besideFolder ? 2 : 1));
if (!(seconds > 0)) throw new Error(`not a number of seconds: ${secondsArgument}`);
if (!pageFolder) throw new Error("usage: node bench/web_bench.js PAGE_FOLDER [SECONDS]");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const clockTicks = 100;  // USER_HZ: /proc counts CPU time in hundredths of a second
// The page looks for pads this long after its last reason to (gamepad.js),
// and the figures at rest are taken after it.
const padLookMs = 20 * 1000;

const statFields = (pid) => {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "latin1");
    // After the name: state, ppid, ... utime is the 12th, stime the 13th.
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
};

// The browser's process and every process under it.
function processTree(root) {
    const children = new Map();
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const parent = Number(statFields(entry)[1]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push(Number(entry));
        } catch (e) {
            // the process went away
        }
    }
    const all = [];
    for (const queue = [root]; queue.length;) {
        const pid = queue.shift();
        all.push(pid);
        queue.push(...(children.get(pid) || []));
    }
    return all;
}

// CPU seconds of all of the browser's processes and of Chromium's
// renderers, how often Chromium's gamepad polling thread has woken, and how
// often any of their threads has. (In Firefox every process is under its
// main one too.)
function chromiumCpu(browserPid) {
    const total = { all: 0, renderer: 0, padWakeups: 0, wakeups: 0 };
    for (const pid of processTree(browserPid)) {
        try {
            const fields = statFields(pid);
            const cpu = (Number(fields[11]) + Number(fields[12])) / clockTicks;
            total.all += cpu;
            if (fs.readFileSync(`/proc/${pid}/cmdline`, "latin1").includes("--type=renderer")) total.renderer += cpu;
            for (const thread of fs.readdirSync(`/proc/${pid}/task`)) {
                const status = fs.readFileSync(`/proc/${pid}/task/${thread}/status`, "latin1");
                const woken = Number(status.match(/voluntary_ctxt_switches:\s+(\d+)/)[1]);
                total.wakeups += woken;
                if (/Gamepad/.test(fs.readFileSync(`/proc/${pid}/task/${thread}/comm`, "latin1"))) total.padWakeups += woken;
            }
        } catch (e) {
            // the process went away
        }
    }
    return total;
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

// A pad connected, and used on this device before: the browser's own
// list of pads, asked for as the page asks, with one standard pad in it.
// (This machine has no pad to plug in; the browser polls its devices all
// the same once asked.)
function padConnected() {
    const pad = {
        index: 0, id: "bench pad", mapping: "standard", connected: true, timestamp: 0,
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
        axes: [0, 0, 0, 0],
    };
    const browserPads = Navigator.prototype.getGamepads;
    Object.defineProperty(navigator, "getGamepads", {
        configurable: true,
        value: () => {
            const list = Array.from(browserPads.call(navigator));
            list[0] = pad;
            return list;
        },
    });
    localStorage.setItem("crawlie-pad-seen", "yes");
}

// CPU a second over `seconds`, with the page's frames and timers.
async function measure(page, browserPid, what, settleMs) {
    await sleep(settleMs);
    const counters = () => (page ? page.evaluate(() => ({
        frames: window.crawlie.frames, wakeups: window.crawlie.blinkWakeups, timers: window.timersSet,
    })) : { frames: 0, wakeups: 0, timers: 0 });
    const before = await counters();
    const cpuBefore = chromiumCpu(browserPid);
    await sleep(seconds * 1000);
    const cpu = chromiumCpu(browserPid);
    const after = await counters();
    return {
        what,
        allMs: (1000 * (cpu.all - cpuBefore.all)) / seconds,
        rendererMs: (1000 * (cpu.renderer - cpuBefore.renderer)) / seconds,
        padWakeups: (cpu.padWakeups - cpuBefore.padWakeups) / seconds,
        wakeups: (cpu.wakeups - cpuBefore.wakeups) / seconds,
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

// The title, play, a prompt and a hold, in a tab of its own; with a pad
// when `pad`. The figures at rest are taken once the page has stopped
// looking for pads (and the browser has compiled the program, a one-off).
async function session(browser, browserPid, url, pad) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(countTimers);
    if (pad) await page.evaluateOnNewDocument(padConnected);
    // Hidden behind another tab, the page then counts as hidden and blurred.
    const devtools = await page.createCDPSession();
    await devtools.send("Emulation.setFocusEmulationEnabled", { enabled: false });
    const rest = padLookMs + 3000;
    const figures = { pad };

    figures.toTitle = await timeToTitle(page, url);
    figures.navigation = await page.evaluate(() => performance.getEntriesByType("navigation")[0].responseEnd);
    figures.title = await measure(page, browserPid, "at the title", rest);

    // Play, steered from the screen. The steering reads the screen 50 times
    // a second, which costs the renderer too: that alone is measured below.
    await page.keyboard.press("Space");
    await waitForScreen(page, "the worm in play", (s) => s.text(22, 5, 6) === "TO GO:", 60);
    await sleep(3000);  // the start pause
    const ticks = () => page.evaluate(() => window.crawlie.tones.filter((t) => t.hertz === 110 || t.hertz === 220).length);
    const ticksBefore = await ticks();
    const playBefore = chromiumCpu(browserPid);
    const playStarted = Date.now();
    figures.crashes = await steer(page, seconds, () => false, 20);
    const playSeconds = (Date.now() - playStarted) / 1000;
    const playAfter = chromiumCpu(browserPid);
    figures.steps = (await ticks()) - ticksBefore;
    figures.play = {
        what: "in play (steered)",
        allMs: (1000 * (playAfter.all - playBefore.all)) / playSeconds,
        rendererMs: (1000 * (playAfter.renderer - playBefore.renderer)) / playSeconds,
        padWakeups: (playAfter.padWakeups - playBefore.padWakeups) / playSeconds,
    };
    figures.perStepMs = (1000 * (playAfter.renderer - playBefore.renderer)) / Math.max(figures.steps, 1);

    // Then straight into a wall: the continue prompt, with the food blinking.
    await waitForScreen(page, "the continue prompt",
        (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", 120);
    figures.prompt = await measure(page, browserPid, "at the continue prompt (food blinking)", rest);
    const readsBefore = chromiumCpu(browserPid);
    for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
        await readScreen(page);
        await sleep(20);
    }
    figures.readsMs = (1000 * (chromiumCpu(browserPid).renderer - readsBefore.renderer)) / seconds;

    // The world again, then another tab in front: the game holds.
    await page.keyboard.press("Space");
    await waitForScreen(page, "the world again", (s) => s.text(25).trim() === "", 60);
    const other = await context.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
    figures.held = await measure(page, browserPid, "held, the tab hidden", 3000);
    await context.close();
    return figures;
}

// The page's own limit: a 320 x 200 canvas that redraws three cells of 8 x 8
// a step (a worm's head, its neck and its tail's end) at `stepsPerSecond`,
// in one requestAnimationFrame, and nothing else.
function limitPage(stepsPerSecond) {
    return `<!DOCTYPE html><title>limit</title><canvas id="c" width="320" height="200"></canvas><script>
const picture = document.getElementById("c").getContext("2d", { alpha: false });
const cell = new ImageData(8, 8);
let step = 0;
function draw() {
    for (let i = 0; i < 3; ++i) {
        cell.data.fill(((step + i) * 37) & 255);
        picture.putImageData(cell, ((step + i) % 40) * 8, (Math.floor((step + i) / 40) % 25) * 8);
    }
}
setInterval(() => { ++step; requestAnimationFrame(draw); }, ${1000 / stepsPerSecond});
</script>`;
}

// A recorded game playing from its link, nobody touching it, measured over
// every process once the page has stopped looking for pads (20 s after it
// loaded), with the frames a second it drew.
async function replayPlaying(browser, browserPid, url) {
    const replay = fs.readFileSync(path.join(__dirname, "../tests/replays/worlds.replay"));
    const page = await browser.newPage();
    await page.goto(url + await replayLink.pack(replay));
    await waitForScreen(page, "the replay in play", (s) => s.text(22, 5, 6) === "TO GO:", 60);
    // A frame for each step the worm takes (and each other change of the screen).
    const steps = () => page.evaluate(() => window.crawlie.frames);
    await sleep(padLookMs + 3000);
    const stepsBefore = await steps();
    const figures = await measure(null, browserPid, "a replay playing on the page", 0);
    figures.stepsPerSecond = ((await steps()) - stepsBefore) / seconds;
    await page.close();
    return figures;
}

// The limit page at `stepsPerSecond`, over every process.
async function limitPlaying(browser, browserPid, stepsPerSecond) {
    const limitServer = http.createServer((request, response) => {
        response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
        response.end(limitPage(Math.max(stepsPerSecond, 1)));
    });
    await new Promise((resolve) => limitServer.listen(0, "127.0.0.1", resolve));
    const limit = await browser.newPage();
    await limit.goto(`http://127.0.0.1:${limitServer.address().port}/`);
    const figures = await measure(null, browserPid, "the limit page", 3000);
    await limit.close();
    limitServer.close();
    return figures;
}

// A replay on the page, then the limit page at the frames a second it drew.
// With `besideUrl` (another build of the page), the two builds' replays
// take turns, `rounds` each, before the limit page: before and after in
// one run, on a machine that may be busy.
async function againstTheLimit(browser, browserPid, url, besideUrl = null, rounds = 1) {
    const replays = [], beside = [];
    for (let round = 0; round < rounds; ++round) {
        replays.push(await replayPlaying(browser, browserPid, url));
        if (besideUrl) beside.push(await replayPlaying(browser, browserPid, besideUrl));
    }
    const mean = (list) => (list.length ? Object.fromEntries(Object.keys(list[0]).filter((k) => typeof list[0][k] === "number")
        .map((k) => [k, list.reduce((sum, f) => sum + f[k], 0) / list.length])) : null);
    const replay = mean(replays);
    const limit = await limitPlaying(browser, browserPid, replay.stepsPerSecond);
    return { stepsPerSecond: replay.stepsPerSecond, replay, limit, beside: mean(beside), rounds };
}

const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

(async () => {
    const files = fs.readdirSync(pageFolder).filter((f) => fs.statSync(path.join(pageFolder, f)).isFile());
    const sizes = files.map((f) => [f, fs.statSync(path.join(pageFolder, f)).size, gzipped(path.join(pageFolder, f))]);
    const download = sizes.reduce((sum, [, size]) => sum + size, 0);
    const downloadGzipped = sizes.reduce((sum, [, , size]) => sum + size, 0);

    const server = await servePage(pageFolder);
    const besideServer = besideFolder ? await servePage(besideFolder) : null;
    const { browser, close } = await startBrowser();
    const browserPid = browser.process().pid;

    // What Chromium costs with one blank tab: the figures below are against it.
    const blankPage = await browser.newPage();
    await blankPage.goto("about:blank");
    const blank = await measure(null, browserPid, "a blank tab", 5000);
    await blankPage.close();

    const row = (name, value, target) => console.log(`${name.padEnd(52)} ${String(value).padStart(12)}   ${target}`);
    const ms = (value) => `${value.toFixed(1)} ms/s`;
    // The replay against the limit in each engine: at most 1.2 x the limit
    // page's CPU and wake-ups, both figures in both engines.
    const limitRows = (engine, limit) => {
        const ratio = (a, b) => (b > 0 ? a / b : Infinity);
        const met = (r) => (r <= 1.2 ? "met" : "NOT MET");
        row(`${engine}: a replay on the page, frames a second`, limit.stepsPerSecond.toFixed(1), "the limit page's steps a second");
        row(`  ${engine}, all processes, the replay`, ms(limit.replay.allMs), `${limit.replay.wakeups.toFixed(0)} wake-ups/s`);
        if (engine === "Chromium") row("  gamepad polling wakeups a second", limit.replay.padWakeups.toFixed(0), "");
        row(`  ${engine}, all processes, the limit page`, ms(limit.limit.allMs), `${limit.limit.wakeups.toFixed(0)} wake-ups/s`);
        const cpuRatio = ratio(limit.replay.allMs, limit.limit.allMs);
        const wakeRatio = ratio(limit.replay.wakeups, limit.limit.wakeups);
        row(`  ${engine}: CPU against the limit page`, `${cpuRatio.toFixed(2)} x`, `target 1.2 x: ${met(cpuRatio)}`);
        row(`  ${engine}: wake-ups against the limit page`, `${wakeRatio.toFixed(2)} x`, `target 1.2 x: ${met(wakeRatio)}`);
        if (limit.beside) {
            const other = limit.beside;
            row(`  beside: ${besideFolder}, frames a second`, other.stepsPerSecond.toFixed(1), `${limit.rounds} turns each, alternating`);
            row(`  beside: ${engine}, all processes, the replay`, ms(other.allMs), `${other.wakeups.toFixed(0)} wake-ups/s`);
            row(`  beside: CPU against the limit page`, `${ratio(other.allMs, limit.limit.allMs).toFixed(2)} x`, "");
            row(`  beside: wake-ups against the limit page`, `${ratio(other.wakeups, limit.limit.wakeups).toFixed(2)} x`, "");
        }
    };
    // The same in headless Firefox ESR, a browser of its own started after
    // Chromium has closed.
    const firefoxAgainstTheLimit = async () => {
        const firefox = await startFirefox();
        try {
            return await againstTheLimit(firefox.browser, firefox.browser.process().pid, server.url,
                besideServer && besideServer.url, rounds);
        } finally {
            await firefox.close();
        }
    };
    if (limitOnly) {
        const limit = await againstTheLimit(browser, browserPid, server.url, besideServer && besideServer.url, rounds);
        await close();
        const firefoxLimit = await firefoxAgainstTheLimit();
        await server.close();
        if (besideServer) await besideServer.close();
        console.log("Crawlie's web page against its limit in headless Chromium and Firefox ESR (CPU in ms a second; 1000 ms/s is one core)");
        row("download, each file gzipped", `${(downloadGzipped / 1024).toFixed(1)} KB`, "target 85 KB");
        row("  crawlie.js", `${(sizes.find(([f]) => f === "crawlie.js")[2] / 1024).toFixed(1)} KB`, "gzipped");
        limitRows("Chromium", limit);
        limitRows("Firefox", firefoxLimit);
        return;
    }

    const withoutPad = await session(browser, browserPid, server.url, false);
    const withPad = await session(browser, browserPid, server.url, true);

    // A phone held upright: the touch controls show. Its first visit, its
    // title at rest, and a visit again with the service worker's files.
    const phone = await browser.newPage();
    await phone.evaluateOnNewDocument(countTimers);
    await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const phoneToTitle = await timeToTitle(phone, server.url);
    const touchShown = await phone.evaluate(() => document.documentElement.classList.contains("touch"));
    const phoneAtTitle = await measure(phone, browserPid, "on a phone at the title, touch controls shown", padLookMs + 3000);
    await phone.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    const phoneAgainToTitle = await timeToTitle(phone, server.url);
    await phone.close();
    const limit = await againstTheLimit(browser, browserPid, server.url, besideServer && besideServer.url, rounds);
    await close();
    const firefoxLimit = await firefoxAgainstTheLimit();
    await server.close();
    if (besideServer) await besideServer.close();

    const cpuRows = (figure, target) => {
        row(`Chromium, all processes, ${figure.what}`, ms(figure.allMs), `blank tab ${blank.allMs.toFixed(1)} ms/s; ${target}`);
        row("  above the blank tab", ms(figure.allMs - blank.allMs), "");
        row("  of which the renderer", ms(figure.rendererMs), "");
        row("  gamepad polling wakeups a second", figure.padWakeups.toFixed(0), `blank tab ${blank.padWakeups.toFixed(0)}`);
    };
    console.log("Crawlie's web page in headless Chromium (CPU in ms a second; 1000 ms/s is one core)");
    row("download (before compression)", `${(download / 1024).toFixed(1)} KB`, "target < 400 KB");
    row("download, each file gzipped", `${(downloadGzipped / 1024).toFixed(1)} KB`, "target 85 KB");
    for (const [file, size, packed] of sizes) row(`  ${file}`, `${(size / 1024).toFixed(1)} KB`, `${(packed / 1024).toFixed(1)} KB gzipped`);
    row("Chromium, all processes, a blank tab", ms(blank.allMs), "the baseline");
    row("  gamepad polling wakeups a second", blank.padWakeups.toFixed(0), "");
    for (const figures of [withoutPad, withPad]) {
        console.log(figures.pad ? "\nWith a pad connected (and seen here before):" : "\nWithout a pad:");
        row("navigation to the complete title", `${figures.toTitle} ms`, "");
        row("  of which the page's response", `${figures.navigation.toFixed(0)} ms`, "");
        for (const idle of [figures.title, figures.prompt, figures.held]) {
            const still = idle !== figures.prompt;
            cpuRows(idle, "idle: near the blank tab");
            row("  frames drawn a second", idle.framesPerSecond.toFixed(2), still && !figures.pad ? "target 0" : (still ? "the pad's frames" : "blink edges: 3.75"));
            row("  blink timers a second", idle.timersPerSecond.toFixed(2), still ? "target 0" : "3.75");
            row("  timers and frames asked a second", idle.allTimersPerSecond.toFixed(2), still && !figures.pad ? "target 0" : "");
        }
        cpuRows(figures.play, `${figures.steps} steps, ${figures.crashes} crashes`);
        row("  renderer per worm step", `${figures.perStepMs.toFixed(2)} ms`, "");
        row("  of which the steering's screen reads", ms(figures.readsMs), "measured at the prompt");
    }
    console.log("");
    row("phone 390 x 844: navigation to the title", `${phoneToTitle} ms`, "as on the desktop");
    row("  again, with the service worker's files", `${phoneAgainToTitle} ms`, "");
    cpuRows(phoneAtTitle, touchShown ? "idle" : "(controls NOT shown)");
    row("  frames drawn a second", phoneAtTitle.framesPerSecond.toFixed(2), "target 0");
    row("  timers and frames asked a second", phoneAtTitle.allTimersPerSecond.toFixed(2), "target 0");
    console.log("");
    limitRows("Chromium", limit);
    limitRows("Firefox", firefoxLimit);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
