// The web page holding its game while the tab is hidden behind another, and
// a gamepad (stubbed through navigator.getGamepads) playing it: the head
// stays, no tone, frame or timer while hidden, the notice over the dimmed
// picture on return, the key that goes on not taken, then the pad steering
// and answering the continue prompt; pads looked for only a while after a
// reason to, at rest and in play.
//   node hold.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const test = require("node:test");
const { servedInChromium, readScreen, waitForScreen, decodePng, noteProblems } = require("./harness.js");
const { findHead } = require("./autopilot.js");

// In a world: the status panel shows and no prompt stands on row 25. (The
// title's box is drawn in the worm's colour, so a head alone is no proof.)
const inWorld = (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:";

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node hold.test.js PAGE_FOLDER");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const headingNames = ["north", "east", "south", "west"];
const heading = (screen) => {
    const head = findHead(screen);
    return head ? headingNames[head.heading] : null;
};

// Before the page's own scripts: one pad that the test moves by hand, and a
// count of every timer and animation frame the page asks for.
function stubs() {
    const pad = {
        index: 0, id: "test pad", mapping: "standard", connected: false,
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
        axes: [0, 0, 0, 0],
    };
    window.testPad = pad;
    // How often the page asks for the pads, and how many of its listeners
    // for them there are: either alone sets the browser polling for pads.
    window.testPadLooks = { asked: 0, listeners: 0 };
    Object.defineProperty(navigator, "getGamepads", {
        configurable: true,
        value: () => {
            ++window.testPadLooks.asked;
            return [pad.connected ? pad : null, null, null, null];
        },
    });
    const listen = window.addEventListener, unlisten = window.removeEventListener;
    const padEvent = (type) => type === "gamepadconnected" || type === "gamepaddisconnected";
    window.addEventListener = function (type, ...rest) {
        if (padEvent(type)) ++window.testPadLooks.listeners;
        return listen.call(this, type, ...rest);
    };
    window.removeEventListener = function (type, ...rest) {
        if (padEvent(type)) --window.testPadLooks.listeners;
        return unlisten.call(this, type, ...rest);
    };
    window.testCounts = { timers: 0, frames: 0 };
    const setTimer = window.setTimeout, askFrame = window.requestAnimationFrame;
    window.setTimeout = (...args) => {
        ++window.testCounts.timers;
        return setTimer(...args);
    };
    window.requestAnimationFrame = (callback) => {
        ++window.testCounts.frames;
        return askFrame(callback);
    };
}

test("the page holds while hidden, and a gamepad plays", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);
    const page = await browser.newPage();
    const problems = noteProblems(page);
    await page.evaluateOnNewDocument(stubs);
    // Without this the page counts as focused whatever tab is in front.
    const devtools = await page.createCDPSession();
    await devtools.send("Emulation.setFocusEmulationEnabled", { enabled: false });
    await page.goto(server.url);
    await waitForScreen(page, "the title", (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT");
    await page.keyboard.press("Space");
    await waitForScreen(page, "the worm in play", (s) => findHead(s) && findHead(s).row <= 18);

    let held = null;
    let drawnWhileHidden = 0;
    await t.test("hidden behind another tab: nothing moves, sounds or wakes", async () => {
        const other = await browser.newPage();
        await other.bringToFront();
        await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
        const before = await page.evaluate(() => ({ ...window.testCounts, tones: window.crawlie.tones.length }));
        held = await readScreen(page);
        // Heading north from row 18 or less, the worm would crash well within this.
        await sleep(2500);
        const after = await page.evaluate(() => ({ ...window.testCounts, tones: window.crawlie.tones.length }));
        const still = await readScreen(page);
        assert.deepEqual(findHead(still), findHead(held), "the head moved while hidden");
        assert.deepEqual(still.glyphs, held.glyphs);
        assert.equal(after.tones, before.tones, "a tone was scheduled while hidden");
        assert.equal(after.timers, before.timers, "timers set while hidden");
        assert.equal(after.frames, before.frames, "frames asked for while hidden");
        assert.equal(await page.evaluate(() => document.visibilityState), "hidden");
        drawnWhileHidden = await page.evaluate(() => window.crawlie.frames);
        await other.close();
    });

    await t.test("back in front: the notice over the dimmed picture, cells untouched", async () => {
        await page.bringToFront();
        await page.waitForFunction(() => document.visibilityState === "visible" && document.hasFocus(),
                                   { timeout: 60000 });
        await page.waitForFunction((n) => window.crawlie.frames > n, { timeout: 60000 }, drawnWhileHidden);
        assert.equal(await page.evaluate(() => window.crawlie.held()), true, "held until a key");
        const png = await page.screenshot({ type: "png" });
        const kept = path.join(os.tmpdir(), "crawlie-page-held.png");
        fs.writeFileSync(kept, png);
        t.diagnostic(`the held page: ${kept}`);
        const shot = decodePng(png);
        const box = await (await page.$("#screen")).boundingBox();
        const colourAt = (row, column) => shot.rgb(Math.floor(box.x + (column - 0.5) * box.width / 40),
                                                   Math.floor(box.y + (row - 0.5) * box.height / 25));
        assert.equal(colourAt(1, 1).toString(16), "550055", "the frame, dimmed");
        assert.equal(colourAt(13, 1).toString(16), "aa", "the notice's blue band");
        const noticeColours = new Set();
        for (let x = Math.ceil(box.x); x < box.x + box.width; ++x) {
            noticeColours.add(shot.rgb(x, Math.floor(box.y + 12.5 * box.height / 25)));
        }
        assert.ok(noticeColours.has(0xFFFFFF), "the notice's letters");
        const cells = await readScreen(page);
        assert.deepEqual(cells.glyphs, held.glyphs, "the game's cells changed");
        assert.deepEqual(cells.attributes, held.attributes);
    });

    await t.test("a key goes on, and is not taken as a steer", async () => {
        const from = findHead(held);
        await page.keyboard.press("ArrowLeft");
        await page.waitForFunction(() => !window.crawlie.held(), { timeout: 60000 });
        const moved = await waitForScreen(page, "the worm going on",
            (s) => findHead(s) && findHead(s).row < from.row);
        assert.equal(heading(moved), "north");
        assert.equal(findHead(moved).column, from.column);
    });

    await t.test("a gamepad steers and answers the prompt", async () => {
        const keysLine = () => page.$eval("#keys", (line) => line.textContent);
        assert.doesNotMatch(await keysLine(), /Pad/);
        await page.evaluate(() => {
            window.testPad.connected = true;
            window.dispatchEvent(new Event("gamepadconnected"));
        });
        // In play, the buttons that play: not those of the title and the prompts.
        assert.equal((await keysLine()).trim(), "Pad: d-pad or stick steer · LB/RB turn · A SPACE");
        const hold = (what) => page.evaluate(what);
        // The d-pad's left: west.
        await hold(() => { window.testPad.buttons[14].pressed = true; });
        await waitForScreen(page, "the worm heading west", (s) => heading(s) === "west");
        await hold(() => { window.testPad.buttons[14].pressed = false; });
        // The right shoulder turns right of west: north.
        await hold(() => { window.testPad.buttons[5].pressed = true; });
        await waitForScreen(page, "the worm heading north", (s) => heading(s) === "north");
        await hold(() => { window.testPad.buttons[5].pressed = false; });
        // The stick past half its travel to the right: east, one key however long it leans.
        await hold(() => { window.testPad.axes[0] = 0.8; });
        await waitForScreen(page, "the worm heading east", (s) => heading(s) === "east");
        const prompt = await waitForScreen(page, "the continue prompt",
            (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", 60);
        assert.ok(prompt);
        await hold(() => { window.testPad.axes[0] = 0; });
        // A (south) gives SPACE: the world again.
        await hold(() => { window.testPad.buttons[0].pressed = true; });
        await waitForScreen(page, "the world again", (s) => s.text(25).trim() === "");
        await hold(() => { window.testPad.buttons[0].pressed = false; });
        await page.evaluate(() => {
            window.testPad.connected = false;
            window.dispatchEvent(new Event("gamepaddisconnected"));
        });
        await page.waitForFunction(() => !document.getElementById("keys").textContent.includes("Pad"),
                                   { timeout: 60000 });
    });

    assert.deepEqual(problems, []);
});

test("pads looked for only a while, and a pad alone starts the game", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);
    // A device that has never seen a pad here: a context of its own.
    const context = await browser.createBrowserContext();
    const looks = (page) => page.evaluate(() => window.testPadLooks);
    const title = async () => {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(stubs);
        await page.goto(server.url);
        await waitForScreen(page, "the title", (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT");
        return page;
    };

    await t.test("at the title, the page stops looking for pads after a while", async () => {
        const page = await title();
        assert.equal((await looks(page)).asked, 0, "the pads asked for at load");
        assert.equal((await looks(page)).listeners, 2, "no listening for a pad just after the load");
        // The page looks for 20 s after its last reason to.
        await sleep(22000);
        assert.deepEqual(await looks(page), { asked: 0, listeners: 0 }, "still looking for pads at rest");
        // A click is a reason to look again.
        await page.mouse.click(2, 2);
        assert.equal((await looks(page)).listeners, 2);
        await page.close();
    });

    await t.test("in play too, the page stops looking for pads 20 s after its last reason", async () => {
        const page = await title();
        // SPACE is the last reason: the worm's steps that follow, up to
        // its crash into the top wall, are none.
        const pressed = Date.now();
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm in play", (s) => inWorld(s) && findHead(s) && findHead(s).row <= 18);
        await sleep(pressed + 22000 - Date.now());
        assert.deepEqual(await looks(page), { asked: 0, listeners: 0 }, "still looking for pads after play");
        await page.close();
    });

    await t.test("a pad that says it is there starts the game and steers", async () => {
        const page = await title();
        const press = (button) => page.evaluate((b) => { window.testPad.buttons[b].pressed = true; }, button);
        const lift = (button) => page.evaluate((b) => { window.testPad.buttons[b].pressed = false; }, button);
        await page.evaluate(() => {
            window.testPad.connected = true;
            window.dispatchEvent(new Event("gamepadconnected"));
        });
        await press(0);  // A: SPACE
        await waitForScreen(page, "the worm in play", (s) => inWorld(s) && findHead(s) && findHead(s).row <= 18);
        await lift(0);
        await press(14);  // the d-pad's left
        await waitForScreen(page, "the worm heading west", (s) => heading(s) === "west");
        await page.close();
    });
    await context.close();
});
