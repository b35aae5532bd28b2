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
// CPU and wake-ups over every process, in Chromium and then in Firefox ESR
// (its main process and the content processes under it): the two take
// turns, round after round, each turn in a browser of its own with a fresh
// profile and a server on a port of its own, and the medians of the rounds
// are printed with their ranges.
//   node bench/web_bench.js PAGE_FOLDER [SECONDS] [--limit-only]
//                           [--beside OTHER_PAGE_FOLDER] [--rounds N]
//                           [--limit-at-page-size]
// (--limit-only: the download and the replay against the limit alone;
// --beside: another build's replay too, in each round after this one's:
// before and after; --rounds: 3 by default; --limit-at-page-size: also the
// limit page with its canvas as large as the page shows its picture, to
// tell what the picture's size costs)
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
const atPageSize = process.argv.includes("--limit-at-page-size");
const option = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : null);
const besideFolder = option("--beside");
const rounds = Number(option("--rounds") || 3);
if (!(rounds >= 1)) throw new Error(`not a number of rounds: ${option("--rounds")}`);
if (!(seconds > 0)) throw new Error(`not a number of seconds: ${secondsArgument}`);
if (!pageFolder) throw new Error("usage: node bench/web_bench.js PAGE_FOLDER [SECONDS]");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const clockTicks = 100;  // USER_HZ: /proc counts CPU time in hundredths of a second
// The page looks for pads this long after its last reason to (gamepad.js),
// and the figures at rest are taken after it.
const padLookMs = 20 * 1000;
// A replay and the limit page are measured this long after they loaded.
const settleMs = padLookMs + 3000;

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
// main one too.) Also the CPU of Firefox's threads that draw and composite
// the page's picture (WebRender's "Renderer" and "SwComposite" threads),
// where showing a picture larger costs.
const pictureThreads = /^(Renderer|SwComposite)/;
const threadCpu = (pid, thread) => {
    const fields = statFields(`${pid}/task/${thread}`);
    return (Number(fields[11]) + Number(fields[12])) / clockTicks;
};
function chromiumCpu(browserPid) {
    const total = { all: 0, renderer: 0, padWakeups: 0, wakeups: 0, picture: 0 };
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
                const name = fs.readFileSync(`/proc/${pid}/task/${thread}/comm`, "latin1");
                if (/Gamepad/.test(name)) total.padWakeups += woken;
                if (pictureThreads.test(name)) total.picture += threadCpu(pid, thread);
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
        pictureMs: (1000 * (cpu.picture - cpuBefore.picture)) / seconds,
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
// With `pageStyle` (the page's own rules for the body and its picture), the
// canvas is shown as large as the page shows its picture; else at 320 x 200.
function limitPage(stepsPerSecond, pageStyle = "") {
    return `<!DOCTYPE html><title>limit</title><style>${pageStyle}</style><canvas id="screen" width="320" height="200"></canvas><script>
const picture = document.getElementById("screen").getContext("2d", { alpha: false });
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
    const frames = () => page.evaluate(() => window.crawlie.frames);
    await sleep(settleMs);
    const framesBefore = await frames();
    const figures = await measure(null, browserPid, "a replay playing on the page", 0);
    figures.framesPerSecond = ((await frames()) - framesBefore) / seconds;
    // A replay over before the end would be measured standing still.
    if (await page.evaluate(() => window.crawlie.ended)) throw new Error("the replay ended while it was measured");
    return figures;
}

// The limit page at `framesPerSecond`, over every process, measured as long
// after its browser started as the replay is.
async function limitPlaying(browser, browserPid, framesPerSecond, pageStyle = "") {
    const limitServer = http.createServer((request, response) => {
        response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
        response.end(limitPage(Math.max(framesPerSecond, 1), pageStyle));
    });
    await new Promise((resolve) => limitServer.listen(0, "127.0.0.1", resolve));
    try {
        const limit = await browser.newPage();
        await limit.goto(`http://127.0.0.1:${limitServer.address().port}/`);
        return await measure(null, browserPid, "the limit page", settleMs);
    } finally {
        limitServer.closeAllConnections();
        limitServer.close();
    }
}

// The page's own style rules for its body and its picture (page.css), so
// that the limit page can show its canvas at the same size.
function pictureStyle(folder) {
    const css = fs.readFileSync(path.join(folder, "page.css"), "utf8");
    const rules = css.match(/(^|\n)(html, body|body|#screen) \{[^}]*\}/g);
    if (!rules || rules.length < 3) throw new Error(`no rules for the body and #screen in ${folder}/page.css`);
    return rules.join("\n");
}

// One turn: a browser of the engine's own, with a fresh profile, started
// for this page alone and closed after it, so that no turn inherits another's
// processes, caches or service worker.
async function inBrowserOfItsOwn(engine, play) {
    const { browser, close } = engine === "Firefox" ? await startFirefox() : await startBrowser();
    try {
        return await play(browser, browser.process().pid);
    } finally {
        await close();
    }
}

// A build's replay, served on a port of its own for this turn.
async function replayTurn(engine, folder) {
    const server = await servePage(folder);
    try {
        return await inBrowserOfItsOwn(engine, (browser, pid) => replayPlaying(browser, pid, server.url));
    } finally {
        await server.close();
    }
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The replay and the limit page taking turns, round after round (replay,
// the other build's replay when `besideFolder`, limit, and again), each
// limit turn at the frames a second of its round's replay: what the machine
// does meanwhile falls on both alike. Each round's ratios pair the turns
// next to each other.
async function againstTheLimit(engine, folder, besideFolder = null, rounds = 3) {
    const list = [];
    for (let round = 0; round < rounds; ++round) {
        const replay = await replayTurn(engine, folder);
        const beside = besideFolder ? await replayTurn(engine, besideFolder) : null;
        const limit = await inBrowserOfItsOwn(engine, (browser, pid) => limitPlaying(browser, pid, replay.framesPerSecond));
        const large = atPageSize ? await inBrowserOfItsOwn(engine,
            (browser, pid) => limitPlaying(browser, pid, replay.framesPerSecond, pictureStyle(folder))) : null;
        list.push({ replay, beside, limit, large });
    }
    return list;
}

const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

// Each file of a page folder: its name, bytes and bytes gzipped.
function fileSizes(folder) {
    return fs.readdirSync(folder).filter((f) => fs.statSync(path.join(folder, f)).isFile())
        .map((f) => [f, fs.statSync(path.join(folder, f)).size, gzipped(path.join(folder, f))]);
}

const row = (name, value, target) => console.log(`${name.padEnd(52)} ${String(value).padStart(12)}   ${target}`);
const ms = (value) => `${value.toFixed(1)} ms/s`;
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// The replay against the limit in each engine: at most 1.2 x the limit
// page's CPU and wake-ups, both figures in both engines, judged by the
// median of the rounds' ratios; every figure is the median of its turns,
// with the lowest and the highest after it.
function limitRows(engine, list) {
    const ratio = (a, b) => (b > 0 ? a / b : Infinity);
    const met = (r) => (r <= 1.2 ? "met" : "NOT MET");
    const spread = (values, show) => {
        const low = Math.min(...values), high = Math.max(...values);
        return [show(median(values)), `${show(low)} - ${show(high)}`];
    };
    const figureRows = (name, turns) => {
        const [cpu, cpuRange] = spread(turns.map((t) => t.allMs), (v) => v.toFixed(1));
        const [wakeups, wakeRange] = spread(turns.map((t) => t.wakeups), (v) => v.toFixed(0));
        row(`  ${name}, CPU of all processes`, `${cpu} ms/s`, `turns ${cpuRange}`);
        row(`  ${name}, wake-ups a second`, wakeups, `turns ${wakeRange}`);
        if (engine !== "Firefox") return;
        const [picture, pictureRange] = spread(turns.map((t) => t.pictureMs), (v) => v.toFixed(1));
        row("    of which drawing and compositing the picture", `${picture} ms/s`, `turns ${pictureRange}`);
    };
    const ratioRows = (name, turns) => {
        for (const [what, key] of [["CPU", "allMs"], ["wake-ups", "wakeups"]]) {
            const ratios = list.map((r, i) => ratio(turns[i][key], r.limit[key]));
            const [value, range] = spread(ratios, (v) => v.toFixed(2));
            row(`  ${name}: ${what} against the limit page`, `${value} x`, `rounds ${range}${name === "the replay" ? `; target 1.2 x: ${met(median(ratios))}` : ""}`);
        }
    };
    const replays = list.map((r) => r.replay);
    row(`${engine}: a replay on the page, frames a second`, median(replays.map((t) => t.framesPerSecond)).toFixed(1),
        `${list.length} rounds; the limit page draws as many`);
    figureRows("the replay", replays);
    if (engine === "Chromium") row("  gamepad polling wakeups a second", median(replays.map((t) => t.padWakeups)).toFixed(0), "");
    figureRows("the limit page", list.map((r) => r.limit));
    ratioRows("the replay", replays);
    if (list[0].large) {
        const large = list.map((r) => r.large);
        figureRows("limit at page size", large);
        for (const [what, key] of [["CPU", "allMs"], ["wake-ups", "wakeups"]]) {
            const ratios = list.map((r) => ratio(r.replay[key], r.large[key]));
            const [value, range] = spread(ratios, (v) => v.toFixed(2));
            row(`  the replay: ${what} against it`, `${value} x`, `rounds ${range}; not the target's measure`);
        }
    }
    if (list[0].beside) {
        const beside = list.map((r) => r.beside);
        row(`  beside: ${besideFolder}, frames a second`, median(beside.map((t) => t.framesPerSecond)).toFixed(1), "in turn with the replay");
        figureRows("beside", beside);
        ratioRows("beside", beside);
    }
}

// The replay against the limit page in headless Chromium, then in headless
// Firefox ESR, each turn in a browser of its own.
async function bothAgainstTheLimit() {
    const chromium = await againstTheLimit("Chromium", pageFolder, besideFolder, rounds);
    const firefox = await againstTheLimit("Firefox", pageFolder, besideFolder, rounds);
    return () => {
        limitRows("Chromium", chromium);
        limitRows("Firefox", firefox);
    };
}


(async () => {
    const sizes = fileSizes(pageFolder);
    const download = sizes.reduce((sum, [, size]) => sum + size, 0);
    const downloadGzipped = sizes.reduce((sum, [, , size]) => sum + size, 0);
    const sizeRows = () => {
        row("download, each file gzipped", kilobytes(downloadGzipped), "target 85 KB");
        row("  crawlie.js", kilobytes(sizes.find(([f]) => f === "crawlie.js")[2]), "gzipped");
        if (!besideFolder) return;
        const other = fileSizes(besideFolder);
        row(`  beside: ${besideFolder}, each file gzipped`, kilobytes(other.reduce((sum, [, , size]) => sum + size, 0)), "");
        row("  beside: crawlie.js", kilobytes(other.find(([f]) => f === "crawlie.js")[2]), "gzipped");
    };
    if (limitOnly) {
        const limitFigures = await bothAgainstTheLimit();
        console.log("Crawlie's web page against its limit in headless Chromium and Firefox ESR (CPU in ms a second; 1000 ms/s is one core)");
        sizeRows();
        limitFigures();
        return;
    }

    const server = await servePage(pageFolder);
    const { browser, close } = await startBrowser();
    const browserPid = browser.process().pid;

    // What Chromium costs with one blank tab: the figures below are against it.
    const blankPage = await browser.newPage();
    await blankPage.goto("about:blank");
    const blank = await measure(null, browserPid, "a blank tab", 5000);
    await blankPage.close();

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
    await close();
    await server.close();
    const limitFigures = await bothAgainstTheLimit();

    const cpuRows = (figure, target) => {
        row(`Chromium, all processes, ${figure.what}`, ms(figure.allMs), `blank tab ${blank.allMs.toFixed(1)} ms/s; ${target}`);
        row("  above the blank tab", ms(figure.allMs - blank.allMs), "");
        row("  of which the renderer", ms(figure.rendererMs), "");
        row("  gamepad polling wakeups a second", figure.padWakeups.toFixed(0), `blank tab ${blank.padWakeups.toFixed(0)}`);
    };
    console.log("Crawlie's web page in headless Chromium (CPU in ms a second; 1000 ms/s is one core)");
    row("download (before compression)", `${(download / 1024).toFixed(1)} KB`, "target < 400 KB");
    sizeRows();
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
    limitFigures();
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
