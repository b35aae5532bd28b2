// Crawlie's web page on phones and tablets, in headless Chromium's touch
// emulation: a whole game played by touch alone, the picture and buttons on
// screen at every size, the browser's gestures kept off the game, the sound
// from the first touch, and the page as an app that installs and plays
// offline.
//   node phone.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const {
    servePage, servedInChromium, readScreen, waitForScreen, noteProblems, audioClockStub, copyPage, rewriteServiceWorker, builtVersion,
} = require("./harness.js");
const { steer, findHead } = require("./autopilot.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node phone.test.js PAGE_FOLDER");
// Where to keep the screenshots of every size, to look at (optional).
const shotFolder = process.env.CRAWLIE_SCREENSHOTS;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const headingNames = ["up", "right", "down", "left"];
const kWormColour = 10;

const onTitle = (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT";
const inWorld = (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:";
const atContinue = (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE";
const atGameOver = (s) => s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY";
const foodToGo = (s) => Number(s.text(22, 11, 4).trim());

// A phone's page: touch, a coarse pointer, three device pixels to the CSS
// pixel. Every console error, page error and failed request is noted, and
// every buzz the page asks for.
async function phonePage(browser, url, width, height, { touch = true, audioStartsAfterMs = 0, audioStarts = "resume" } = {}) {
    const page = await browser.newPage();
    const problems = noteProblems(page);
    page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
    await page.evaluateOnNewDocument(() => {
        window.buzzes = [];
        navigator.vibrate = (pattern) => {
            window.buzzes.push(pattern);
            return true;
        };
    });
    if (audioStartsAfterMs > 0) await page.evaluateOnNewDocument(audioClockStub, audioStartsAfterMs, audioStarts);
    await page.setViewport({ width, height, deviceScaleFactor: touch ? 3 : 1, isMobile: touch, hasTouch: touch });
    await page.goto(url);
    await waitForScreen(page, "the title", onTitle);
    return { page, problems };
}

async function box(page, selector) {
    const element = await page.$(selector);
    assert.ok(element, `${selector} is on the page`);
    const found = await element.boundingBox();
    assert.ok(found, `${selector} is shown`);
    return found;
}

const button = (name) => `.pad button[aria-label="${name}"]`;
const space = button("SPACE, pause, go on");
const enter = button("ENTER, new game");
const escape = button("ESC, exit");
const help = button("help");

async function tap(page, selector) {
    const at = await box(page, selector);
    await page.touchscreen.tap(at.x + at.width / 2, at.y + at.height / 2);
}

// One finger across the picture: `moves` are [heading, CSS pixels] legs of
// one stroke, in small steps as a finger goes.
async function stroke(page, moves, { from } = {}) {
    const picture = await box(page, "#screen");
    let x = from ? from.x : picture.x + picture.width / 2;
    let y = from ? from.y : picture.y + picture.height / 2;
    const finger = await page.touchscreen.touchStart(x, y);
    for (const [heading, travel] of moves) {
        const [dx, dy] = { up: [0, -1], right: [1, 0], down: [0, 1], left: [-1, 0] }[heading];
        for (let done = 0; done < travel; done += 8) {
            const step = Math.min(8, travel - done);
            x += dx * step;
            y += dy * step;
            await finger.move(x, y);
        }
    }
    await finger.end();
}

const swipe = (page, heading) => stroke(page, [[heading, 40]]);

// Two fingers spread apart around (x, y), as to zoom in.
async function pinch(page, x, y) {
    const client = await page.createCDPSession();
    const fingers = (apart) => [{ x: x - apart, y, id: 1 }, { x: x + apart, y, id: 2 }];
    await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(10) });
    for (let apart = 15; apart <= 100; apart += 5) {
        await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(apart) });
    }
    await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await client.detach();
}

// The steering's hands on a phone: swipes and the buttons.
const touchControls = {
    head: (page, heading) => swipe(page, headingNames[heading]),
    space: (page) => tap(page, space),
    enter: (page) => tap(page, enter),
};

async function waitForHeading(page, heading, more = () => true, seconds = 20) {
    const compass = ["north", "east", "south", "west"];
    return waitForScreen(page, `the worm heading ${compass[heading]}`, (s) => {
        const head = findHead(s);
        return head && head.heading === heading && more(head);
    }, seconds);
}

// What lies where on the page: the picture, the legend and every button shown.
function pageLayout(page) {
    return page.evaluate(() => {
        const rect = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
        const parts = [{ name: "picture", ...rect(document.getElementById("screen")) }];
        for (const b of document.querySelectorAll(".pad button")) {
            if (shown(b)) parts.push({ name: b.getAttribute("aria-label"), ...rect(b) });
        }
        const legend = document.getElementById("touch-legend");
        const keys = document.getElementById("keys");
        const scroller = document.scrollingElement;
        return {
            parts,
            touch: document.documentElement.classList.contains("touch"),
            legend: shown(legend) ? { ...rect(legend), fits: legend.scrollWidth <= legend.clientWidth } : null,
            keysShown: shown(keys),
            viewport: { width: innerWidth, height: innerHeight, scale: visualViewport.scale },
            scroll: {
                top: scroller.scrollTop, left: scroller.scrollLeft,
                spare: scroller.scrollHeight - scroller.clientHeight,
                spareWidth: scroller.scrollWidth - scroller.clientWidth,
            },
        };
    });
}

test("the page on phones and tablets", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);

    await t.test("picture and buttons on screen at every size, with nothing to scroll", async () => {
        const sizes = [[390, 844], [844, 390], [320, 480], [480, 320], [768, 1024], [1024, 768]];
        for (const [width, height] of sizes) {
            const what = `${width} x ${height}`;
            const { page, problems } = await phonePage(browser, server.url, width, height);
            const layout = await pageLayout(page);
            assert.equal(layout.touch, true, `${what}: the touch controls show`);
            assert.equal(layout.keysShown, false, `${what}: the keyboard's line gives way to the touch legend`);
            assert.ok(layout.legend && layout.legend.fits, `${what}: the legend fits its width`);
            const picture = layout.parts[0];
            assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01,
                `${what}: the picture is ${picture.width} x ${picture.height}, not 4:3`);
            const names = layout.parts.map((part) => part.name);
            for (const name of ["turn left", "turn right", "SPACE, pause, go on", "ENTER, new game", "ESC, exit", "help"]) {
                assert.ok(names.includes(name), `${what}: the ${name} button shows`);
            }
            const all = [...layout.parts, { name: "legend", ...layout.legend }];
            for (const part of all) {
                assert.ok(part.left >= 0 && part.top >= 0 && part.right <= width + 0.5 && part.bottom <= height + 0.5,
                    `${what}: ${part.name} (${JSON.stringify(part)}) lies outside the viewport`);
                if (part.name !== "picture" && part.name !== "legend") {
                    assert.ok(part.width >= 48 && part.height >= 48, `${what}: ${part.name} is ${part.width} x ${part.height}`);
                }
            }
            for (let i = 0; i < all.length; ++i) {
                for (let k = i + 1; k < all.length; ++k) {
                    const a = all[i], b = all[k];
                    const apart = a.right <= b.left + 0.5 || b.right <= a.left + 0.5 ||
                        a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
                    assert.ok(apart, `${what}: ${a.name} and ${b.name} overlap`);
                }
            }
            // As large as the screen allows: the whole width of a phone held
            // upright, nearly the whole height of one held sideways.
            if (width === 390) assert.equal(picture.width, 390, `${what}: the picture is ${picture.width} wide`);
            if (height === 390) assert.ok(picture.height >= 390 - 40, `${what}: the picture is ${picture.height} high`);

            // Swipes all over the picture and the space around the buttons,
            // and two fingers spread apart: nothing scrolls or zooms.
            for (const heading of headingNames) await swipe(page, heading);
            await stroke(page, [["up", 60]], { from: { x: width / 2, y: height - 4 } });
            await pinch(page, picture.left + picture.width / 2, picture.top + picture.height / 2);
            await sleep(200);
            const after = await pageLayout(page);
            assert.deepEqual(after.scroll, { top: 0, left: 0, spare: 0, spareWidth: 0 }, `${what}: the page scrolls`);
            assert.equal(after.viewport.scale, 1, `${what}: the page zoomed`);
            assert.deepEqual(after.parts[0], picture, `${what}: the picture moved`);

            if (shotFolder) {
                fs.mkdirSync(shotFolder, { recursive: true });
                await page.screenshot({ path: path.join(shotFolder, `${width}x${height}.png`) });
            }
            assert.deepEqual(problems, [], what);
            await page.close();
        }
    });

    await t.test("the controls show at a touch and hide at a key, and not on a desktop", async () => {
        const desktop = await phonePage(browser, server.url, 1024, 768, { touch: false });
        let layout = await pageLayout(desktop.page);
        assert.equal(layout.touch, false);
        assert.equal(layout.keysShown, true);
        assert.deepEqual(layout.parts.map((part) => part.name), ["picture"], "no buttons on the desktop");
        await desktop.page.close();

        const { page } = await phonePage(browser, server.url, 390, 844);
        await page.keyboard.press("Shift");
        layout = await pageLayout(page);
        assert.equal(layout.touch, false, "a key hides the touch controls");
        assert.equal(layout.keysShown, true);
        assert.equal(layout.parts.length, 1);
        const picture = await box(page, "#screen");
        await page.touchscreen.tap(picture.x + 10, picture.y + 10);
        layout = await pageLayout(page);
        assert.equal(layout.touch, true, "a touch shows them again");
        assert.ok(layout.parts.length >= 7);
        await page.close();
    });

    await t.test("the first tones after the first touch, none missing", async (tt) => {
        // The browser starts the audio clock as it will; a slow phone takes
        // longer, and Firefox says it runs while its clock still reads zero.
        // The game waits at its first tone until the clock runs.
        for (const [startsAfterMs, how] of [[0, "resume"], [300, "resume"], [1000, "resume"], [1000, "clock"]]) {
            const what = `${how} ${startsAfterMs} ms`;
            const { page, problems } = await phonePage(browser, server.url, 390, 844,
                { audioStartsAfterMs: startsAfterMs, audioStarts: how });
            await tap(page, space);
            // The food's jingle as the world is drawn, and the worm's ticks
            // after the start pause.
            await page.waitForFunction(() => window.crawlie.tones.length >= 8, { timeout: 60000 });
            const { tones, missed, ran, clockStarted } = await page.evaluate(() => ({
                tones: window.crawlie.tones, missed: window.crawlie.missedTones, ran: window.crawlie.audioRan,
                clockStarted: window.testClockStarted,
            }));
            assert.ok(ran, `${what}: the audio clock ran`);
            assert.deepEqual(missed, [], `${what}: tones missed`);
            const jingle = tones.slice(0, 4);
            assert.deepEqual(jingle.map((tone) => tone.hertz), [220, 440, 880, 1760], `${what}: the jingle comes first`);
            const waited = (ran.game - jingle[0].gameStart) / 1e6;
            tt.diagnostic(`${what}: the clock ran ${(waited * 1000).toFixed(1)} ms after the first tone`);
            if (startsAfterMs > 0) assert.ok(clockStarted > 0, `${what}: the stub saw the clock start`);
            for (let i = 0; i < tones.length; ++i) {
                // Placed where the clock had not yet been is never heard.
                assert.ok(tones[i].start >= ran.audio - 1e-9 && (!clockStarted || tones[i].start >= clockStarted - 1e-9),
                    `${what}: tone ${i} placed at ${tones[i].start}, before the clock ran (${clockStarted})`);
                assert.ok(Math.abs(tones[i].stop - tones[i].start - tones[i].gameLength / 1e6) < 1e-6,
                    `${what}: tone ${i} is cut short`);
                if (i > 0) assert.ok(tones[i].start >= tones[i - 1].stop - 1e-9, `${what}: tone ${i} overlaps the one before`);
            }
            assert.ok(jingle[0].start < ran.audio + 0.1, `${what}: the jingle starts at ${jingle[0].start}, the clock ran at ${ran.audio}`);
            // In the game's rhythm: on time each note runs on from the one
            // before; a game woken late on a busy machine picks up from then
            // and leaves a gap (the in-memory tests hold an on-time jingle to
            // no gap at all: ConsoleTest, ToneClock). Never two notes at once,
            // and each sounds where the game put it.
            for (let i = 1; i < 4; ++i) {
                const gap = jingle[i].gameStart - (jingle[i - 1].gameStart + jingle[i - 1].gameLength);
                assert.ok(gap >= 0, `${what}: note ${i} of the jingle starts ${-gap} µs before the one before ends`);
                if (gap > 0) tt.diagnostic(`${what}: note ${i} of the jingle came ${gap} µs after the one before (the game woke late)`);
                const late = jingle[i].start - jingle[0].start - (jingle[i].gameStart - jingle[0].gameStart) / 1e6;
                assert.ok(late < 0.05, `${what}: note ${i} sounds ${late} s late`);
            }
            // The ticks after the start pause as far apart as the game played
            // them; the median stands for the run, as a busy machine may wake
            // the page late now and then.
            const deviations = [];
            for (let i = 5; i < tones.length; ++i) {
                const heard = tones[i].start - tones[i - 1].start;
                const played = (tones[i].gameStart - tones[i - 1].gameStart) / 1e6;
                deviations.push(Math.abs(heard - played));
            }
            deviations.sort((x, y) => x - y);
            const median = deviations[Math.floor(deviations.length / 2)];
            assert.ok(median < 0.005, `${what}: the ticks' spacing strays ${median} s from the game's`);
            assert.deepEqual(problems, [], what);
            await page.close();
        }
    });

    await t.test("a clock that does not start: the game goes on silent, and says so once", async () => {
        const { page, problems } = await phonePage(browser, server.url, 1024, 768,
            { touch: false, audioStartsAfterMs: 6000, audioStarts: "resume" });
        const note = "No sound: the browser did not start it";
        const keysLine = () => page.$eval("#keys", (line) => line.textContent);
        assert.doesNotMatch(await keysLine(), /No sound/);
        const pressed = Date.now();
        await page.keyboard.press("Space");
        // After at most 2 s the game plays on: the worm comes in.
        await waitForScreen(page, "the worm in play", (s) => findHead(s) && findHead(s).row <= 18);
        const played = Date.now() - pressed;
        assert.ok(played >= 2000, `the worm came in ${played} ms after the key, before the sound was given up`);
        const line = await keysLine();
        assert.equal(line.split(note).length, 2, `the keys line says so once: ${line}`);
        const { tones, missed, allowed } = await page.evaluate(() => ({
            tones: window.crawlie.tones.length, missed: window.crawlie.missedTones, allowed: window.crawlie.audioAllowed(),
        }));
        assert.equal(allowed, false);
        assert.equal(tones, 0, "no tone placed on a clock that does not run");
        assert.deepEqual(missed.slice(0, 4).map((tone) => tone.hertz), [220, 440, 880, 1760], "the jingle went unheard");
        // The clock runs at last: the note goes, and the next world is heard.
        await page.waitForFunction(() => window.crawlie.audioAllowed(), { timeout: 60000 });
        assert.doesNotMatch(await keysLine(), /No sound/);
        await waitForScreen(page, "the continue prompt", atContinue, 60);
        const before = await page.evaluate(() => window.crawlie.tones.length);
        await page.keyboard.press("Space");
        await page.waitForFunction((n) => window.crawlie.tones.length >= n + 4, { timeout: 60000 }, before);
        const heard = await page.evaluate((n) => window.crawlie.tones.slice(n, n + 4).map((tone) => tone.hertz), before);
        assert.deepEqual(heard, [220, 440, 880, 1760]);
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("a whole game by touch alone, held upright", async (tt) => {
        const { page, problems } = await phonePage(browser, server.url, 390, 844);
        const historyBefore = await page.evaluate(() => ({ length: history.length, url: location.href }));

        // The first touch starts the game, and the sound.
        await tap(page, space);
        await waitForScreen(page, "the world", inWorld);
        // The audio clock counts as running once it has moved, a moment on.
        await page.waitForFunction(() => window.crawlie.audioAllowed(), { timeout: 10000 })
            .catch(() => assert.fail("the first touch did not start the sound"));

        await tt.test("swipes steer at once, one key each, in order", async () => {
            const entered = await waitForHeading(page, 0, (head) => head.row <= 17, 30);
            const gap = findHead(entered);
            // The key goes as the finger passes a few pixels, not as it lifts.
            const picture = await box(page, "#screen");
            const finger = await page.touchscreen.touchStart(picture.x + picture.width / 2, picture.y + picture.height / 2);
            await finger.move(picture.x + picture.width / 2 - 12, picture.y + picture.height / 2);
            await finger.move(picture.x + picture.width / 2 - 24, picture.y + picture.height / 2);
            await waitForHeading(page, 3, (head) => head.column < gap.column);
            await finger.end();
            // Two swipes in quick succession: north, then west again.
            const west = findHead(await readScreen(page));
            await swipe(page, "up");
            await swipe(page, "left");
            await waitForHeading(page, 3, (head) => head.row < west.row);
            // One finger that turns: south, then west.
            const again = findHead(await readScreen(page));
            await stroke(page, [["down", 30], ["left", 30]]);
            await waitForHeading(page, 3, (head) => head.row > again.row);
        });

        await tt.test("steered by swipes to the food, and it is eaten", async () => {
            const before = foodToGo(await readScreen(page));
            await steer(page, 120, (s) => inWorld(s) && foodToGo(s) < before, 10, touchControls);
            const after = await readScreen(page);
            assert.ok(foodToGo(after) < before, `the panel still counts ${foodToGo(after)} to go`);
        });

        await tt.test("SPACE pauses and goes on", async () => {
            await tap(page, space);
            // The pause takes hold at the worm's next step; a busy machine
            // may take a while to get there.
            let paused = findHead(await readScreen(page));
            for (const giveUp = Date.now() + 20000; Date.now() < giveUp;) {
                await sleep(400);
                const now = findHead(await readScreen(page));
                if (now.row === paused.row && now.column === paused.column) break;
                paused = now;
            }
            await sleep(1000);
            assert.deepEqual(findHead(await readScreen(page)), paused, "the worm moved in the pause");
            await tap(page, space);
            await waitForScreen(page, "the worm moving again", (s) => {
                const head = findHead(s);
                return head && (head.row !== paused.row || head.column !== paused.column);
            });
        });

        await tt.test("sideways swipes across the picture leave the history alone", async () => {
            const picture = await box(page, "#screen");
            const middle = picture.y + picture.height / 2;
            await stroke(page, [["right", Math.floor(picture.width) - 8]], { from: { x: picture.x + 2, y: middle } });
            await stroke(page, [["left", Math.floor(picture.width) - 8]], { from: { x: picture.x + picture.width - 2, y: middle } });
            await sleep(500);
            const historyAfter = await page.evaluate(() => ({ length: history.length, url: location.href }));
            assert.deepEqual(historyAfter, historyBefore);
            const layout = await pageLayout(page);
            assert.equal(layout.scroll.top + layout.scroll.left, 0);
        });

        await tt.test("crashes, SPACE to go on, the last worm lost, ENTER for a new game", async () => {
            // Left alone, the worm runs into something.
            let crashes = 0;
            for (;;) {
                const prompt = await waitForScreen(page, "a crash", (s) => atContinue(s) || atGameOver(s), 60);
                ++crashes;
                if (atGameOver(prompt)) break;
                await tap(page, space);
                await waitForScreen(page, "the world again", (s) => s.text(25).trim() === "");
            }
            assert.ok(crashes >= 1);
            const buzzes = await page.evaluate(() => window.buzzes);
            assert.ok(buzzes.length >= crashes, `${buzzes.length} buzzes for ${crashes} crashes`);
            await tap(page, enter);
            const fresh = await waitForScreen(page, "a new game", inWorld);
            assert.equal(fresh.text(23, 12, 1), "2", "two spare worms again");
        });

        await tt.test("ESC, ESC ends the game, and Play again starts it anew", async () => {
            await waitForScreen(page, "a crash in the new game", atContinue, 60);
            await tap(page, escape);
            await waitForScreen(page, "the exit question", (s) => s.text(25).includes("<ESC> TO EXIT"));
            await tap(page, escape);
            await page.waitForFunction(() => window.crawlie.ended, { timeout: 60000 });
            await tap(page, "#again");
            await page.waitForFunction(() => window.crawlie && !window.crawlie.ended, { timeout: 60000 });
            await waitForScreen(page, "the title again", onTitle);
            await tap(page, help);
            await waitForScreen(page, "the instructions", (s) => s.text(1, 1, 16) === "This is Crawlie:");
        });

        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("held sideways, the buttons beside the picture play too", async () => {
        const { page, problems } = await phonePage(browser, server.url, 844, 390);
        await tap(page, space);
        await waitForHeading(page, 0, (head) => head.row <= 17, 30);
        await swipe(page, "right");
        await waitForHeading(page, 1);
        await tap(page, button("turn left"));
        await waitForHeading(page, 0);
        await tap(page, button("turn right"));
        await waitForHeading(page, 1);
        // Full screen, and out of it again, as the button tells the player
        // once the page has taken the change in (its fullscreenchange
        // handler runs after document.fullscreenElement has changed).
        const fullscreen = button("full screen");
        const buttonSays = async (pattern, wanted, what) => {
            try {
                await page.waitForFunction((selector, source, whole) =>
                    (document.fullscreenElement === document.documentElement) === whole &&
                    new RegExp(source).test(document.querySelector(selector).textContent),
                { timeout: 10000 }, fullscreen, pattern.source, wanted);
            } catch (error) {
                const state = await page.evaluate((selector) => ({
                    text: document.querySelector(selector).textContent, whole: document.fullscreenElement !== null,
                }), fullscreen);
                assert.fail(`${what}: the button says "${state.text}", full screen ${state.whole}`);
            }
        };
        await tap(page, fullscreen);
        await buttonSays(/leave/, true, "in full screen");
        await tap(page, fullscreen);
        await buttonSays(/full screen/, false, "out of full screen");
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("installable: no installability errors, and the manifest's icons load", async () => {
        const { page, problems } = await phonePage(browser, server.url, 390, 844);
        const client = await page.createCDPSession();
        const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, []);
        const { url, data } = await client.send("Page.getAppManifest");
        assert.ok(data, "the page has a manifest");
        const manifest = JSON.parse(data);
        assert.equal(manifest.name, "Crawlie");
        assert.equal(manifest.theme_color, "#000000");
        assert.equal(manifest.background_color, "#000000");
        const icons = manifest.icons.map((icon) => ({ src: new URL(icon.src, url).href, sizes: icon.sizes }));
        icons.push({ src: await page.$eval('link[rel="icon"]', (link) => link.href), sizes: "32x32" });
        assert.deepEqual(manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort(),
            ["192x192 any", "512x512 any", "512x512 maskable"]);
        for (const icon of icons) {
            const loaded = await page.evaluate(async (src) => {
                const response = await fetch(src);
                const image = await createImageBitmap(await response.blob());
                return { status: response.status, size: `${image.width}x${image.height}` };
            }, icon.src);
            assert.deepEqual(loaded, { status: 200, size: icon.sizes }, icon.src);
        }
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("offline after one visit, and a new build replaces the old", async () => {
        // A copy of the page, to build anew, served on a server of its own
        // that can be stopped.
        const copy = copyPage(t, pageFolder);
        const context = await browser.createBrowserContext();
        let copyServer = await servePage(copy);
        const page = await context.newPage();
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        const keptCaches = () => page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith("crawlie-")));

        await page.goto(copyServer.url);
        await waitForScreen(page, "the title", onTitle);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        assert.deepEqual(await keptCaches(), [`crawlie-${builtVersion(copy)}`]);

        // The network gone: the server stopped and the page offline.
        await copyServer.close();
        await page.setOfflineMode(true);
        await page.reload();
        await waitForScreen(page, "the title offline", onTitle);
        await tap(page, space);
        await waitForScreen(page, "a world offline", inWorld);

        // A new build: a changed page, and the service worker written anew.
        const oldVersion = builtVersion(copy);
        fs.appendFileSync(path.join(copy, "index.html"), "<!-- the new build -->\n");
        rewriteServiceWorker(copy);
        assert.notEqual(builtVersion(copy), oldVersion, "the new build has a new version");
        copyServer = await servePage(copy, new URL(copyServer.url).port);
        t.after(() => copyServer.close());
        await page.setOfflineMode(false);
        await page.reload();
        await page.waitForFunction(async (name) => {
            const names = await caches.keys();
            return names.length === 1 && names[0] === name;
        }, { timeout: 60000, polling: 100 }, `crawlie-${builtVersion(copy)}`);

        // Offline again: the new build's page, from the new cache.
        await copyServer.close();
        await page.setOfflineMode(true);
        await page.reload();
        await waitForScreen(page, "the new build's title offline", onTitle);
        assert.match(await page.content(), /the new build/);
        await context.close();
    });

    await t.test("opened from a file, the page plays, without going offline", async () => {
        const { page, problems } = await phonePage(browser, `file://${path.resolve(pageFolder)}/index.html`, 390, 844);
        await tap(page, space);
        await waitForScreen(page, "the world", inWorld);
        assert.equal(await page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
        assert.deepEqual(problems, []);
        await page.close();
    });
});
