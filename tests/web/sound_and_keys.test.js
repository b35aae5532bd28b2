// The page's keys line names the keys that work at the game's moment, and
// its sound switch: off, the same game plays without a tone (the audio clock
// never started), the choice holds on the next visit, and on brings the
// tones back.
//   node sound_and_keys.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const { servedInChromium, waitForScreen, noteProblems } = require("./harness.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node sound_and_keys.test.js PAGE_FOLDER");

const keysLine = (page) => page.$eval("#keys", (line) => line.textContent.replace(/\s+/g, " ").trim());

// Waits until the keys line is `wanted`, or holds each of `wanted`'s words.
async function waitForKeys(page, wanted) {
    try {
        await page.waitForFunction((words) => {
            const line = document.getElementById("keys").textContent.replace(/\s+/g, " ").trim();
            return typeof words === "string" ? line === words : words.every((word) => line.includes(word));
        }, { timeout: 30000 }, wanted);
    } catch (e) {
        throw new Error(`the keys line never showed ${JSON.stringify(wanted)}: "${await keysLine(page)}"`);
    }
}

const atTitle = (s) => s.text(24, 1, 21) === "Press <SPACE> to play";
const inPlay = (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:";
const atPrompt = (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE";
// The worm has left the entry gap: past the start pause, which drops keys.
const wormMoving = (s) => {
    for (let row = 2; row <= 17; ++row) {
        for (let column = 2; column <= 38; ++column) {
            if ([210, 181, 208, 198].includes(s.glyph(row, column)) && s.attribute(row, column) === 10) return true;
        }
    }
    return false;
};

test("the keys line and the sound switch", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);
    const page = await browser.newPage();
    const problems = noteProblems(page);
    await page.goto(server.url);

    await t.test("the keys line says what works at each moment", async () => {
        await waitForScreen(page, "the title", atTitle);
        assert.equal(await keysLine(page), "SPACE play · ? or / instructions · ESC exit");
        await page.keyboard.press("/");
        await waitForScreen(page, "the keys page", (s) => s.text(1, 1, 16) === "This is Crawlie:");
        await waitForKeys(page, "SPACE go on · ESC exit");
        await page.keyboard.press("Space");
        await waitForScreen(page, "the rules page", (s) => s.text(1, 1, 16) === "  Crawlie enters");
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world", inPlay);
        await waitForKeys(page, ["steer", "SPACE pause"]);
        const inPlayLine = await keysLine(page);
        await waitForScreen(page, "the worm moving", wormMoving);
        assert.doesNotMatch(inPlayLine, /ESC|instructions|\?/, "keys that do nothing in play");
        await page.keyboard.press("Space");
        await waitForKeys(page, "Paused: any key goes on");
        await page.keyboard.press("F1");
        await waitForKeys(page, inPlayLine);
        // Unsteered, the worm runs into the top wall.
        await waitForScreen(page, "the continue prompt", atPrompt, 60);
        await waitForKeys(page, "SPACE try the world again · ESC leave");
        await page.keyboard.press("Escape");
        await waitForScreen(page, "the exit question", (s) => s.text(25).includes("<ESC> TO EXIT"));
        await waitForKeys(page, "SPACE play · ESC exit");
        await page.keyboard.press("Space");
        await waitForScreen(page, "game over", (s) => s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY");
        await waitForKeys(page, "ENTER new game · ESC leave");
    });

    await t.test("switched off, the game plays without a tone, on the next visit too", async () => {
        const switchText = () => page.$eval("#sound", (b) => `${b.textContent} ${b.getAttribute("aria-pressed")}`);
        assert.equal(await switchText(), "Sound on true");
        await page.click("#sound");
        assert.equal(await switchText(), "Sound off false");
        assert.equal(await page.evaluate(() => document.activeElement.id), "", "the switch took the keyboard's focus");
        await page.reload();
        await waitForScreen(page, "the title after a reload", atTitle);
        assert.equal(await switchText(), "Sound off false", "the choice is kept");
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world", inPlay);
        await waitForScreen(page, "the worm moving", wormMoving);
        await waitForScreen(page, "the continue prompt", atPrompt, 60);
        const heard = await page.evaluate(() => ({
            tones: window.crawlie.tones.length,
            missed: window.crawlie.missedTones.length,
            audio: window.crawlie.audioState(),
        }));
        assert.deepEqual(heard, { tones: 0, missed: 0, audio: "none" }, "sound while switched off");
        assert.doesNotMatch(await keysLine(page), /No sound/);
    });

    await t.test("switched on again, the tones come back", async () => {
        await page.click("#sound");
        assert.equal(await page.$eval("#sound", (b) => b.textContent), "Sound on");
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world again", inPlay);
        await page.waitForFunction(() => window.crawlie.tones.length >= 4, { timeout: 60000 });
        const first = await page.evaluate(() => window.crawlie.tones.slice(0, 4).map((tone) => tone.hertz));
        assert.deepEqual(first, [220, 440, 880, 1760], "the world's jingle");
        assert.deepEqual(problems, []);
    });
});
