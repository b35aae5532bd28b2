// Crawlie's web page played in headless Chromium as a player would: the
// title, the instructions, a world, steering with the arrows and the
// keypad, a crash and its prompt, the picture's colours in a screenshot,
// a pause that F1 ends, the tones the speaker scheduled, and the end of the
// program by ESC, ESC and by Ctrl+Break.
//   node page.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const {
    titleRows, servedInChromium, readScreen, waitForScreen, decodePng, noteProblems,
} = require("./harness.js");
const { steer, findHead } = require("./autopilot.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node page.test.js PAGE_FOLDER");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kAttributeFrame = 5;      // colour 5 on 0
const kAttributeWorm = 10;      // colour 10 on 0
const kAttributeLine = 5 + 16 * 4;  // the countdown line: colour 5 on 4
const headings = { 210: "north", 181: "east", 208: "south", 198: "west" };

// The worm's head in the playing area: where it is and where it heads.
function head(screen) {
    for (let row = 2; row <= 20; ++row) {
        for (let column = 2; column <= 38; ++column) {
            const heading = headings[screen.glyph(row, column)];
            if (heading && screen.attribute(row, column) === kAttributeWorm) {
                return { row, column, heading };
            }
        }
    }
    return null;
}

// The page's own policy: nothing from elsewhere, no inline script or style,
// the program compiled from its own bytes. The server sends it too, so a
// page that dropped its copy would still be held to it here.
const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

test("the page plays the game", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder, 0, { headers: { "Content-Security-Policy": policy } });
    const page = await browser.newPage();
    const problems = noteProblems(page);
    page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
    page.on("request", (request) => {
        if (!request.url().startsWith(server.url) && !request.url().startsWith("data:")) {
            problems.push(`left the origin: ${request.url()}`);
        }
    });
    page.on("response", (response) => {
        if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
    });

    await page.evaluateOnNewDocument(() => {
        window.policyViolations = [];
        document.addEventListener("securitypolicyviolation", (event) => {
            window.policyViolations.push(`${event.violatedDirective}: ${event.blockedURI}`);
        });
    });

    await page.goto(server.url);
    assert.equal(await page.title(), "Crawlie");

    await t.test("the title", async () => {
        const title = await waitForScreen(page, "the title", (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT");
        for (const [row, column, text, attribute] of titleRows) {
            assert.ok(title.shows(row, column, text, attribute),
                `row ${row}: "${title.text(row)}" should show "${text}" in colour ${attribute}`);
        }
        // Nothing moves on the title: no frames are drawn while it waits.
        await sleep(300);
        const before = await page.evaluate(() => window.crawlie.frames);
        await sleep(1500);
        const after = await page.evaluate(() => ({ ...window.crawlie, tones: null }));
        assert.equal(after.frames, before, "frames drawn while the title stood still");
        assert.equal(after.blinkWakeups, 0);
        // Everything the title needed, the styles and the program among it,
        // came under the policy.
        assert.deepEqual(await page.evaluate(() => window.policyViolations), [], "the policy refused something");
        const styled = await page.$eval("#keys", (keys) => getComputedStyle(keys).textAlign);
        assert.equal(styled, "center", "the page's own style sheet applies");
        assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content).catch(() => null),
            policy, "the page carries its policy");
    });

    await t.test("the instructions, then a world", async () => {
        await page.keyboard.press("?");
        await waitForScreen(page, "the keys page", (s) => s.text(1, 1, 16) === "This is Crawlie:");
        await page.keyboard.press("Space");
        await waitForScreen(page, "the rules page", (s) => s.text(1, 1, 16) === "  Crawlie enters");
        await page.keyboard.press("Space");
        const world = await waitForScreen(page, "the world", (s) => s.text(22, 5, 6) === "TO GO:");
        assert.equal(world.text(1, 1, 39), "█".repeat(39));
        for (let row = 1; row <= 20; ++row) {
            assert.equal(world.attribute(row, 1), kAttributeFrame, `the frame at row ${row}`);
            assert.equal(world.glyph(row, 39), 219);
        }
        assert.equal(world.text(21, 2, 16), "▀".repeat(16), "the countdown line");
        assert.equal(world.attribute(21, 2), kAttributeLine);
        assert.equal(world.text(23, 1, 10), "══╡ TO GO:");
        assert.equal(world.text(24, 5, 6), "SCORE:");
        assert.equal(world.text(24, 20, 11), "HIGH SCORE:");
        assert.equal(world.text(23, 25, 6), "LEVEL:");
    });

    await t.test("steering with the arrows and the keypad", async () => {
        // The worm comes in through the gap heading north after the start pause.
        const entered = await waitForScreen(page, "the worm in play", (s) => head(s) && head(s).row <= 17);
        assert.equal(head(entered).heading, "north");
        // A square's worth of turns, each run a few cells so the worm never
        // meets itself, then west until it meets the frame or an obstacle.
        const turns = [
            ["ArrowLeft", "west", 3],
            ["Numpad8", "north", 3],  // the keypad, Num Lock on or off, steers alike
            ["Numpad6", "east", 4],
            ["Numpad2", "south", 2],
            ["ArrowRight", "east", 2],
            ["ArrowUp", "north", 2],
            ["Numpad4", "west", 0],
        ];
        for (const [key, heading, cells] of turns) {
            const from = head(await readScreen(page));
            await page.keyboard.press(key);
            const gone = (s) => {
                const h = head(s);
                if (!h || h.heading !== heading) return false;
                const d = { north: from.row - h.row, south: h.row - from.row,
                            west: from.column - h.column, east: h.column - from.column };
                return d[heading] >= Math.max(cells, 1);
            };
            await waitForScreen(page, `the worm heading ${heading} after ${key}`, gone, 20);
        }
    });

    await t.test("a crash and its prompt, in the adapter's colours", async () => {
        // Heading west, the worm meets the frame (or an obstacle) soon enough.
        const prompt = await waitForScreen(page, "the continue prompt",
            (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", 60);
        assert.equal(prompt.attribute(25, 7), 15);

        const canvas = await page.$("#screen");
        const box = await canvas.boundingBox();
        assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, "the picture is 4:3");
        const shot = decodePng(await page.screenshot({ type: "png" }));
        // Every pixel well inside a cell, in the cell's colours.
        const coloursOf = (row, column) => {
            const colours = new Set();
            const cellWidth = box.width / 40, cellHeight = box.height / 25;
            const left = box.x + (column - 1) * cellWidth, top = box.y + (row - 1) * cellHeight;
            for (let y = Math.ceil(top + 1); y < top + cellHeight - 1; ++y) {
                for (let x = Math.ceil(left + 1); x < left + cellWidth - 1; ++x) {
                    colours.add(shot.rgb(x, y));
                }
            }
            return colours;
        };
        const hex = (colours) => [...colours].map((c) => c.toString(16).padStart(6, "0")).join(" ");
        const frame = coloursOf(1, 1);
        assert.deepEqual([...frame], [0xAA00AA], `the frame's cell shows ${hex(frame)}`);
        const line = coloursOf(21, 2);  // ▀ in colour 5 on 4
        assert.deepEqual([...line].sort(), [0xAA0000, 0xAA00AA], `the line shows ${hex(line)}`);
        let wormCell = null;
        for (let row = 2; row <= 20 && !wormCell; ++row) {
            for (let column = 2; column <= 38; ++column) {
                if (prompt.attribute(row, column) === kAttributeWorm && prompt.glyph(row, column) !== 32) {
                    wormCell = [row, column];
                    break;
                }
            }
        }
        assert.ok(wormCell, "the worm is on the screen");
        const worm = coloursOf(...wormCell);
        assert.deepEqual([...worm].sort(), [0x000000, 0x55FF55], `the worm's cell shows ${hex(worm)}`);
    });

    await t.test("the blinking food wakes the page only at its edges", async () => {
        const before = await page.evaluate(() => ({ ...window.crawlie, tones: null }));
        await sleep(2000);
        const after = await page.evaluate(() => ({ ...window.crawlie, tones: null }));
        const frames = after.frames - before.frames;
        // About 3.75 edges a second; a busy machine may draw fewer, never more.
        assert.ok(frames >= 2 && frames <= 9, `${frames} frames in 2 s`);
    });

    await t.test("SPACE plays the world again, with sound after the quiet", async () => {
        // Soon after the last tone the audio clock stops for quiet; the key
        // starts it again.
        await page.waitForFunction(() => window.crawlie.audioState() === "suspended", { timeout: 60000 });
        const before = await page.evaluate(() => window.crawlie.tones.length);
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world again", (s) => s.text(25).trim() === "");
        await page.waitForFunction((n) => window.crawlie.tones.length >= n + 4, { timeout: 60000 }, before);
        const tones = await page.evaluate((n) => window.crawlie.tones.slice(n), before);
        assert.deepEqual(tones.slice(0, 4).map((tone) => tone.hertz), [220, 440, 880, 1760]);
        // Straight north into the top wall.
        await waitForScreen(page, "the continue prompt again",
            (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", 60);
        const crash = await page.evaluate(() => window.crawlie.tones.at(-1));
        assert.equal(crash.hertz, 37);
    });

    await t.test("the last worm lost: game over, and ENTER plays anew", async () => {
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world for the last worm", (s) => s.text(25).trim() === "");
        const over = await waitForScreen(page, "game over",
            (s) => s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY", 60);
        assert.ok(over.shows(11, 15, "║GAME OVER║", 12), over.text(11));
        await page.keyboard.press("Enter");
        const fresh = await waitForScreen(page, "a new game", (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:");
        assert.equal(fresh.text(23, 12, 1), "2", "two spare worms again");
    });

    await t.test("SPACE pauses the worm until a key, and F1 is a key", async () => {
        const moving = await waitForScreen(page, "the worm moving", (s) => head(s) && head(s).row <= 17);
        assert.equal(head(moving).heading, "north");
        await page.keyboard.press("Space");
        await sleep(300);  // the step under way when SPACE came
        const paused = await readScreen(page);
        await sleep(3000);  // longer than the rest of the worm's run
        const still = await readScreen(page);
        assert.deepEqual(head(still), head(paused), "SPACE did not pause the worm");
        assert.equal(still.text(25).trim(), "", "the worm crashed: SPACE did not pause it");
        await page.keyboard.press("F1");
        await waitForScreen(page, "the worm going on after F1",
            (s) => head(s) && head(s).row < head(paused).row, 20);
    });

    await t.test("steered from the screen through world 1 into world 2", async () => {
        // The steering may lose a worm or a game on the way; it carries on.
        const inWorld2 = (s) => s.text(23, 25, 8) === "LEVEL: 2" && findHead(s) && findHead(s).row <= 18;
        await steer(page, 600, inWorld2);
        const world2 = await readScreen(page);
        assert.ok(inWorld2(world2), "world 2 reached");
        let obstacle = 0;
        for (let row = 2; row <= 20; ++row) {
            for (let column = 2; column <= 38; ++column) {
                obstacle += world2.glyph(row, column) === 219 && world2.attribute(row, column) === kAttributeFrame;
            }
        }
        assert.ok(obstacle > 0, "world 2 has obstacles");
        // Left alone, the worm runs into something.
        await waitForScreen(page, "a crash in world 2",
            (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE" || s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY", 60);
    });

    await t.test("after many steps and a new world the canvas holds the program's whole picture", async () => {
        // The canvas takes only what changed from one frame to the next: any
        // change it missed on the way would still show here.
        const differing = await page.evaluate(() => {
            const at = Module._crawlie_frame_bytes();
            const drawn = Module.HEAPU8.subarray(at, at + 320 * 200 * 4);
            const shown = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data;
            let count = 0;
            for (let i = 0; i < shown.length; ++i) count += shown[i] !== drawn[i];
            return count;
        });
        assert.equal(differing, 0, `${differing} bytes of the canvas differ from the picture`);
    });

    await t.test("the tones on the audio clock", async (tt) => {
        const hook = await page.evaluate(() => ({
            tones: window.crawlie.tones,
            allowed: window.crawlie.audioAllowed(),
        }));
        assert.equal(hook.allowed, true, "the first key started the sound");
        const tones = hook.tones;
        const tick = (hertz) => hertz === 110 || hertz === 220;
        // The food's jingle, at every world's start and after every item
        // eaten: its notes in order, each of its length, one after another.
        // On time, each note runs on from the one before without a gap; a
        // game woken late on a busy machine may leave one.
        const jingles = [];
        tones.forEach((tone, i) => {
            if ([220, 440, 880, 1760].every((hertz, k) => tones[i + k] && tones[i + k].hertz === hertz &&
                Math.abs(tones[i + k].stop - tones[i + k].start - 0.2 / 18.2) < 1e-4)) {
                jingles.push(tones.slice(i, i + 4));
            }
        });
        assert.ok(jingles.length >= 3, `${jingles.length} jingles`);
        let joined = 0;
        for (const jingle of jingles) {
            const gapless = jingle.slice(1).every((note, k) => note.continues && note.start === jingle[k].stop);
            joined += gapless;
        }
        tt.diagnostic(`${joined} of ${jingles.length} jingles ran on without a gap`);
        assert.ok(joined >= jingles.length / 2, `${joined} of ${jingles.length} jingles ran on without a gap`);
        // The worm's ticks, at the rhythm of the game's steps.
        const ticks = tones.filter((tone) => tick(tone.hertz) && Math.abs(tone.stop - tone.start - 0.4 / 18.2) < 1e-4);
        assert.ok(ticks.length >= 20, `${ticks.length} ticks`);
        // Heard as far apart as the game played them. The two clocks may run
        // at slightly different rates, so the spacing is compared with the
        // game's at the rate the audio clock ran; the median stands for the
        // run, as a busy machine may wake the page late now and then.
        const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
        const pairs = [];
        for (let i = 1; i < ticks.length; ++i) {
            const heard = ticks[i].start - ticks[i - 1].start;
            const played = (ticks[i].gameStart - ticks[i - 1].gameStart) / 1e6;
            assert.ok(heard > 0.05, `ticks ${i - 1} and ${i} sound ${heard} s apart`);
            if (played < 0.5) pairs.push([heard, played]);  // steps, not a pause between worlds
        }
        const rate = median(pairs.map(([heard, played]) => heard / played));
        const deviation = median(pairs.map(([heard, played]) => Math.abs(heard - rate * played)));
        tt.diagnostic(`${pairs.length} tick spacings: audio clock rate ${rate.toFixed(4)}, median deviation ${(deviation * 1000).toFixed(2)} ms`);
        assert.ok(rate > 0.97 && rate < 1.03, `the audio clock ran at ${rate} of the game's`);
        assert.ok(deviation < 0.0015, `the ticks' spacing strays ${deviation} s from the game's`);
        // The crash in world 2: the low tone, last of all.
        const crash = tones[tones.length - 1];
        assert.equal(crash.hertz, 37);
        assert.ok(Math.abs(crash.stop - crash.start - 4 / 18.2) < 1e-4);
        for (let i = 1; i < tones.length; ++i) {
            assert.ok(tones[i].start >= tones[i - 1].stop - 1e-9, `tone ${i} overlaps the one before`);
        }
    });

    await t.test("ESC, ESC ends the program and the page offers a new game", async () => {
        await page.keyboard.press("Escape");
        await waitForScreen(page, "the exit question", (s) => s.text(25).includes("<ESC> TO EXIT"));
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => window.crawlie.ended, { timeout: 60000 });
        const notice = await page.$eval("#notice", (n) => ({ hidden: n.hidden, text: n.innerText }));
        assert.equal(notice.hidden, false);
        assert.match(notice.text, /The game has ended\./);
        assert.match(notice.text, /Play again/);
        await page.click("#again");
        await page.waitForFunction(() => window.crawlie && !window.crawlie.ended, { timeout: 60000 });
        await waitForScreen(page, "the title again", (s) => s.text(24, 1, 21) === "Press <SPACE> to play");
    });

    await t.test("Ctrl+Break ends the program in play, as ESC, ESC does", async () => {
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm in play", (s) => head(s) && head(s).row <= 17);
        await page.keyboard.down("Control");
        await page.keyboard.press("Pause");
        await page.keyboard.up("Control");
        await page.waitForFunction(() => window.crawlie.ended, { timeout: 60000 });
        const notice = await page.$eval("#notice", (n) => ({ hidden: n.hidden, text: n.innerText }));
        assert.equal(notice.hidden, false);
        assert.match(notice.text, /The game has ended\./);
        assert.match(notice.text, /Play again/);
    });

    assert.deepEqual(await page.evaluate(() => window.policyViolations), [], "the policy refused something");
    assert.deepEqual(problems, []);
    const missing = server.requests.filter((r) => r.status !== 200);
    assert.deepEqual(missing, []);
});
