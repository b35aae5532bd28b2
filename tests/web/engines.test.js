// Crawlie's web page in the browser engines other than Chromium: Firefox
// (through WebDriver BiDi) and WebKitGTK (through its WebDriver). In each:
// the page loads and its title is complete, its picture is Chromium's
// pixel for pixel, a game steered by keys to its first food and its first
// crash, the tones placed on the audio clock with none missed, a late
// audio clock waited for, and the hold. Firefox also plays by touch.
//   node engines.test.js ENGINE PAGE_FOLDER     (ENGINE: firefox or webkit)
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const {
    titleRows, servePage, startEngine, startFirefox, readScreen, waitForScreen, decodePng, audioClockStub,
} = require("./harness.js");
const { steer, findHead } = require("./autopilot.js");

const [engine, pageFolder] = process.argv.slice(2);
if (!["firefox", "webkit"].includes(engine) || !pageFolder) {
    throw new Error("usage: node engines.test.js firefox|webkit PAGE_FOLDER");
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const viewport = { width: 1024, height: 768, deviceScaleFactor: 1 };
const onTitle = (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT";
const inWorld = (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:";
const atPrompt = (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE" || s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY";
const foodToGo = (s) => Number(s.text(22, 11, 4).trim());
const jingleHertz = [220, 440, 880, 1760];

// Before the page's own scripts, in every engine: the page's errors noted,
// and the audio clock watched for its first moment past zero (or, with
// ?late-clock=MS, made to read zero that long while it says it runs).
const prelude = `(() => {
    window.testProblems = [];
    addEventListener("error", (event) => testProblems.push("page error: " + event.message));
    addEventListener("unhandledrejection", (event) => testProblems.push("unhandled: " + event.reason));
    const error = console.error;
    console.error = (...args) => {
        testProblems.push("console error: " + args.join(" "));
        error.apply(console, args);
    };
    const late = Number(new URLSearchParams(location.search).get("late-clock") || 0);
    (${audioClockStub.toString()})(late, late > 0 ? "clock" : "observe");
})();`;

async function openPage(browser, url, size = viewport) {
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.goto(url);
    await waitForScreen(page, "the title", onTitle);
    return page;
}

// The picture as the page shows it: each of its 320 x 200 pixels read at
// its middle on the screen, and every colour anywhere inside its box (a
// picture scaled smoothly would show colours of its own).
async function shownPicture(page) {
    const box = await page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height, ratio: devicePixelRatio };
    });
    const shot = decodePng(await page.screenshot({ type: "png" }));
    const pixels = [];
    for (let y = 0; y < 200; ++y) {
        for (let x = 0; x < 320; ++x) {
            pixels.push(shot.rgb(Math.floor((box.x + (x + 0.5) * box.width / 320) * box.ratio),
                                 Math.floor((box.y + (y + 0.5) * box.height / 200) * box.ratio)));
        }
    }
    const colours = new Set();
    for (let y = Math.ceil(box.y * box.ratio); y < Math.floor((box.y + box.height) * box.ratio); ++y) {
        for (let x = Math.ceil(box.x * box.ratio); x < Math.floor((box.x + box.width) * box.ratio); ++x) {
            colours.add(shot.rgb(x, y));
        }
    }
    return { box, pixels, colours };
}

// The first tones of a game as the page scheduled them: none missed, none
// placed where the audio clock had not yet been (never heard), one at a
// time, the jingle first.
async function firstTones(page, what) {
    const { tones, missed, ran, clockStarted } = await page.evaluate(() => ({
        tones: window.crawlie.tones, missed: window.crawlie.missedTones, ran: window.crawlie.audioRan,
        clockStarted: window.testClockStarted,
    }));
    assert.ok(ran, `${what}: the audio clock ran`);
    assert.deepEqual(missed, [], `${what}: tones missed`);
    assert.deepEqual(tones.slice(0, 4).map((tone) => tone.hertz), jingleHertz, `${what}: the jingle first`);
    for (let i = 0; i < tones.length; ++i) {
        assert.ok(tones[i].start >= Math.max(ran.audio, clockStarted || 0) - 1e-9,
            `${what}: tone ${i} placed at ${tones[i].start}, before the clock ran (${clockStarted})`);
        if (i > 0) assert.ok(tones[i].start >= tones[i - 1].stop - 1e-9, `${what}: tone ${i} overlaps the one before`);
    }
    return { tones, ran };
}

test(`the page in ${engine}`, async (t) => {
    const server = await servePage(pageFolder, 0, { prelude });
    t.after(() => server.close());
    const { browser, close } = await startEngine(engine);
    t.after(close);
    t.diagnostic(`${engine}: ${await browser.version()}`);
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(server.url);

    await t.test("loads, and the title is complete and stands still", async () => {
        assert.equal(await page.title(), "Crawlie");
        const title = await waitForScreen(page, "the title", onTitle);
        for (const [row, column, text, attribute] of titleRows) {
            assert.ok(title.shows(row, column, text, attribute),
                `row ${row}: "${title.text(row)}" should show "${text}" in colour ${attribute}`);
        }
        await page.waitForFunction(() => window.crawlie.frames > 0, { timeout: 60000 });
        await sleep(300);
        const before = await page.evaluate(() => window.crawlie.frames);
        await sleep(1500);
        assert.equal(await page.evaluate(() => window.crawlie.frames), before, "frames drawn while the title stood still");
    });

    await t.test("the picture is Chromium's, pixel for pixel", async () => {
        const mine = await shownPicture(page);
        const chromium = await startEngine("chromium");
        let theirs;
        try {
            theirs = await shownPicture(await openPage(chromium.browser, server.url));
        } finally {
            await chromium.close();
        }
        // Engines round the picture's size to their own fractions of a pixel.
        for (const side of ["x", "y", "width", "height"]) {
            assert.ok(Math.abs(mine.box[side] - theirs.box[side]) < 0.5,
                `the picture's ${side} is ${mine.box[side]}, Chromium's ${theirs.box[side]}`);
        }
        const differing = mine.pixels.filter((pixel, i) => pixel !== theirs.pixels[i]).length;
        assert.equal(differing, 0, `${differing} of the picture's 64000 pixels differ from Chromium's`);
        const foreign = [...mine.colours].filter((colour) => !theirs.colours.has(colour));
        assert.deepEqual(foreign.map((c) => c.toString(16)), [], "colours Chromium's picture does not have: scaled smoothly?");
        assert.ok(theirs.colours.size >= 2, "Chromium's picture shows nothing");
    });

    await t.test("steered by keys to the first food, then a crash", async () => {
        await page.keyboard.press(" ");
        const world = await waitForScreen(page, "the world", inWorld);
        const food = foodToGo(world);
        assert.ok(food > 0, `food to go: ${world.text(22)}`);
        await steer(page, 120, (s) => inWorld(s) && foodToGo(s) < food);
        const fed = await readScreen(page);
        assert.ok(foodToGo(fed) < food, `the food is not eaten: ${fed.text(22)}`);
        // Two seconds more, so that the game has ticks enough to measure
        // even where the food lay next to the worm.
        const steeredOn = Date.now() + 2000;
        await steer(page, 10, () => Date.now() >= steeredOn);
        // Left alone, the worm runs into something.
        await waitForScreen(page, "a crash", atPrompt, 60);
    });

    await t.test("the tones on the audio clock, none missed", async (tt) => {
        const { tones } = await firstTones(page, "the first game");
        // The food's jingle at the start and at the food eaten; the crash's
        // low tone last of all.
        const jingles = tones.filter((tone, i) => jingleHertz.every((hertz, k) => tones[i + k] && tones[i + k].hertz === hertz));
        assert.ok(jingles.length >= 2, `${jingles.length} jingles`);
        assert.equal(tones.at(-1).hertz, 37, "the crash's tone last");
        // The worm's ticks as far apart as the game played them, at the
        // rate the audio clock ran: Firefox's stand-in for a sound device
        // runs slower than the wall clock, the more so on a busy machine
        // (0.95 at rest, 0.82 with every core busy).
        const ticks = tones.filter((tone) => (tone.hertz === 110 || tone.hertz === 220) &&
            Math.abs(tone.gameLength - 400 / 18.2 * 1000) < 2);
        assert.ok(ticks.length >= 10, `${ticks.length} ticks`);
        const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
        const pairs = [];
        for (let i = 1; i < ticks.length; ++i) {
            const played = (ticks[i].gameStart - ticks[i - 1].gameStart) / 1e6;
            if (played < 0.5) pairs.push([ticks[i].start - ticks[i - 1].start, played]);
        }
        const rate = median(pairs.map(([heard, played]) => heard / played));
        const deviation = median(pairs.map(([heard, played]) => Math.abs(heard - rate * played)));
        tt.diagnostic(`${pairs.length} tick spacings: audio clock rate ${rate.toFixed(4)}, median deviation ${(deviation * 1000).toFixed(2)} ms`);
        assert.ok(rate > 0.5 && rate < 1.5, `the audio clock ran at ${rate} of the game's`);
        // Firefox's stand-in clock moves in steps of 10 ms, and the tones
        // follow it an eighth at a time: a few milliseconds on a busy machine.
        assert.ok(deviation < 0.006, `the ticks' spacing strays ${deviation} s from the game's`);
    });

    await t.test("held while the player looks away; a key goes on and is not a steer", async () => {
        await page.keyboard.press(" ");
        await waitForScreen(page, "the worm in play", (s) => inWorld(s) && findHead(s) && findHead(s).row <= 18);
        const other = await browser.newPage();
        await other.bringToFront();
        await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
        const held = await readScreen(page);
        const tonesBefore = await page.evaluate(() => window.crawlie.tones.length);
        // Heading north from row 18 or less, the worm would crash well within this.
        await sleep(2500);
        const still = await readScreen(page);
        assert.deepEqual(findHead(still), findHead(held), "the head moved while held");
        assert.equal(await page.evaluate(() => window.crawlie.tones.length), tonesBefore, "a tone while held");
        await page.bringToFront();
        await other.close();
        await page.waitForFunction(() => document.visibilityState === "visible" && document.hasFocus(), { timeout: 60000 });
        assert.equal(await page.evaluate(() => window.crawlie.held()), true, "held until a key");
        // The dimmed picture with the notice.
        let frame = null;
        for (const giveUp = Date.now() + 30000; Date.now() < giveUp; await sleep(100)) {
            const { box, pixels } = await shownPicture(page);
            frame = pixels[4 * 320 + 4];  // inside the frame's top left cell
            if (frame === 0x550055 && box) break;
        }
        assert.equal(frame.toString(16), "550055", "the frame, dimmed");
        const from = findHead(held);
        await page.keyboard.press("ArrowLeft");
        await page.waitForFunction(() => !window.crawlie.held(), { timeout: 60000 });
        const moved = await waitForScreen(page, "the worm going on", (s) => findHead(s) && findHead(s).row < from.row);
        assert.equal(findHead(moved).heading, 0, "the key that went on steered");
        assert.equal(findHead(moved).column, from.column);
    });

    await t.test("a late audio clock: the game waits for it, then every tone is heard", async (tt) => {
        // Firefox's own slow start of its sound (a preference it has for
        // this), or, in WebKit, a clock that reads zero a second while it
        // says it runs.
        assert.deepEqual(await page.evaluate(() => window.testProblems), [], "the game's page noted problems");
        let late = null, latePage;
        if (engine === "firefox") {
            late = await startFirefox({ "media.cubeb.slow_stream_init_ms": 1000 });
            latePage = await openPage(late.browser, server.url);
        } else {
            // In this page: WebKit shows a tab opened by its driver as hidden.
            latePage = page;
            await latePage.goto(`${server.url}?late-clock=1000`);
            await waitForScreen(latePage, "the title", onTitle);
        }
        try {
            const pressed = Date.now();
            await latePage.keyboard.press(" ");
            await latePage.waitForFunction(() => window.crawlie.tones.length >= 8, { timeout: 60000 });
            const { tones, ran } = await firstTones(latePage, "a late clock");
            const waited = (ran.game - tones[0].gameStart) / 1e6;
            tt.diagnostic(`the clock ran ${(waited * 1000).toFixed(0)} ms after the first tone, ${Date.now() - pressed} ms after the key`);
            assert.ok(waited > 0.5, `the clock ran ${waited} s after the first tone: not late`);
            // Whole, and in the game's rhythm.
            for (let i = 1; i < 4; ++i) {
                const lateBy = tones[i].start - tones[0].start - (tones[i].gameStart - tones[0].gameStart) / 1e6;
                assert.ok(Math.abs(lateBy) < 0.05, `note ${i} sounds ${lateBy} s off the jingle's rhythm`);
            }
            for (const tone of tones.slice(0, 4)) {
                assert.ok(Math.abs(tone.stop - tone.start - tone.gameLength / 1e6) < 1e-6, "a note cut short");
            }
            const keysLine = await latePage.evaluate(() => document.getElementById("keys").textContent);
            assert.doesNotMatch(keysLine, /No sound/);
            assert.deepEqual(await latePage.evaluate(() => window.testProblems), []);
        } finally {
            if (late) await late.close();
        }
    });

    if (engine === "firefox") {
        await t.test("by touch: the controls show, SPACE starts with sound, a swipe steers", async () => {
            const phone = await openPage(browser, server.url,
                { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
            const picture = await phone.evaluate(() => {
                const r = document.getElementById("screen").getBoundingClientRect();
                return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
            });
            await phone.touchscreen.tap(picture.x, picture.y);
            assert.equal(await phone.evaluate(() => document.documentElement.classList.contains("touch")), true,
                "a touch shows the controls");
            const space = await phone.evaluate(() => {
                const r = document.querySelector('.pad button[aria-label="SPACE, pause, go on"]').getBoundingClientRect();
                return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height };
            });
            assert.ok(space.width >= 48 && space.height >= 48, `SPACE is ${space.width} x ${space.height}`);
            await phone.touchscreen.tap(space.x, space.y);
            await waitForScreen(phone, "the worm in play", (s) => inWorld(s) && findHead(s) && findHead(s).row <= 18);
            await firstTones(phone, "by touch");
            const finger = await phone.touchscreen.touchStart(picture.x, picture.y);
            for (let x = picture.x; x >= picture.x - 40; x -= 8) await finger.move(x, picture.y);
            await finger.end();
            await waitForScreen(phone, "the worm heading west", (s) => findHead(s) && findHead(s).heading === 3, 20);
            assert.deepEqual(await phone.evaluate(() => window.testProblems), []);
            await phone.close();
        });
    } else {
        await t.test("by touch", {
            skip: "WebKitGTK's WebDriver plays a touch pointer as the mouse (the page sees pointerType \"mouse\" and no " +
                  "touch events) and WebKitGTK has no touch emulation: touch is played in Chromium and Firefox",
        }, () => {});
    }

    assert.deepEqual(await page.evaluate(() => window.testProblems), []);
    const missing = server.requests.filter((r) => r.status !== 200);
    assert.deepEqual(missing, []);
});
