// Replays on the web page in headless Chromium: each recorded game of
// tests/replays opened from its link shows the stored screens at the start
// of every world and at game over; the viewer's keys hold, speed and end a
// replay; the title takes a replay file, from its picker or dropped on the
// page; a game played on the page is offered as a file and as a link that
// plays the same game again; a replay that does not end as recorded says
// so; a damaged or hostile link is one line and no game.
//   node replays.test.js PAGE_FOLDER REPLAYS_FOLDER
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const test = require("node:test");
const { servedInChromium, readScreen, waitForScreen, noteProblems, Screen } = require("./harness.js");
const replayLink = require("../../console/web/replay_link.js");

const [pageFolder, replaysFolder] = process.argv.slice(2);
if (!pageFolder || !replaysFolder) throw new Error("usage: node replays.test.js PAGE_FOLDER REPLAYS_FOLDER");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const deadline = 120;  // seconds: generous, for a busy machine

// NAME.screens: "= name", then 25 rows between bars (replay_screens.h).
function readCheckpoints(name) {
    const checkpoints = [];
    for (const line of fs.readFileSync(path.join(replaysFolder, name + ".screens"), "utf8").split("\n")) {
        if (line.startsWith("= ")) checkpoints.push({ name: line.slice(2), rows: [] });
        else if (line.length >= 2 && checkpoints.length) checkpoints.at(-1).rows.push(line.slice(1, -1));
    }
    return checkpoints;
}

// Food blinks: where the stored screen has food, the page may show blank.
function showsCheckpoint(rows, checkpoint) {
    return checkpoint.rows.every((wanted, r) => {
        const seen = [...rows[r]], expected = [...wanted];
        return seen.length === expected.length &&
            expected.every((c, i) => c === seen[i] || (c === "■" && seen[i] === " "));
    });
}

// From now on the page keeps the rows of every screen the game shows, as
// the game shows it, for `takeShown` to collect.
async function keepShown(page) {
    await page.evaluate(() => {
        window.shownScreens = [];
        window.crawlie.onShow = () => {
            const cells = window.crawlie.cells();
            if (cells) window.shownScreens.push(cells);
        };
    });
}

async function takeShown(page) {
    const all = await page.evaluate(() => window.shownScreens.splice(0));
    return all.map((cells) => {
        const screen = new Screen({ ...cells, glyphs: cells.glyphs.map((g) => g || 32) });
        return [...Array(25).keys()].map((r) => screen.text(r + 1));
    });
}

async function noticeText(page) {
    return page.evaluate(() => {
        const notice = document.getElementById("notice");
        return notice.hidden ? null : document.getElementById("notice-text").textContent;
    });
}

async function waitFor(page, what, condition, ...args) {
    try {
        await page.waitForFunction(condition, { timeout: deadline * 1000, polling: 50 }, ...args);
    } catch (e) {
        const keys = await page.evaluate(() => document.getElementById("keys").textContent);
        throw new Error(`timed out waiting for ${what}; the keys line: "${keys}", the notice: "${await noticeText(page)}"`);
    }
}

const captionIs = (page, start) => waitFor(page, `a caption starting "${start}"`,
    (words) => document.getElementById("keys").textContent.startsWith(words), start);

const linkTo = async (url, bytes) => url + await replayLink.pack(bytes);
// The longest replay the page keeps, as its program says: a mebibyte.
const keptLongest = 1 << 20;

test("replays on the page", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);

    for (const name of ["worlds", "every_worm", "prompts"]) {
        await t.test(`${name}: the stored screens at sixteen times the pace`, async () => {
            const checkpoints = readCheckpoints(name);
            assert.ok(checkpoints.length > 1);
            const page = await browser.newPage();
            const problems = noteProblems(page);
            await page.goto(await linkTo(server.url, fs.readFileSync(path.join(replaysFolder, name + ".replay"))));
            await keepShown(page);
            for (let i = 0; i < 4; ++i) await page.keyboard.press("+");
            await captionIs(page, "Replay 16x: SPACE holds, + and - speed, ESC ends");
            let next = 0;
            const giveUp = Date.now() + deadline * 1000;
            while (next < checkpoints.length && Date.now() < giveUp) {
                for (const rows of await takeShown(page)) {
                    if (next < checkpoints.length && showsCheckpoint(rows, checkpoints[next])) ++next;
                }
                await sleep(100);
            }
            assert.equal(next, checkpoints.length,
                `checkpoint ${next} (${checkpoints[next] && checkpoints[next].name}) never showed`);
            // The recording ends by itself, so the replay does too.
            await waitFor(page, "the replay's end", () => !document.getElementById("notice").hidden);
            assert.equal(await noticeText(page), "The replay has ended.");
            assert.deepEqual(problems, []);
            await page.close();
        });
    }

    await t.test("a replay opened from its link says how to let the sound start, and counts what it could not play", async () => {
        const page = await browser.newPage();
        const problems = noteProblems(page);
        await page.goto(await linkTo(server.url, fs.readFileSync(path.join(replaysFolder, "worlds.replay"))));
        const forSound = "tap or press a key for sound";
        await waitFor(page, "the words for sound", (words) =>
            document.getElementById("keys").textContent.startsWith("Replay 1x: SPACE holds") &&
            document.getElementById("keys").textContent.endsWith(words), forSound);
        // Nobody has pressed anything: the replay plays on, its tones unheard.
        await waitFor(page, "a tone missed", () => window.crawlie.missedTones.length > 0);
        assert.equal(await page.evaluate(() => window.crawlie.tones.length), 0);
        await page.keyboard.press("+");
        await waitFor(page, "a tone heard", () => window.crawlie.tones.length > 0);
        await waitFor(page, "the words gone", (words) =>
            !document.getElementById("keys").textContent.includes(words), forSound);
        assert.ok((await page.evaluate(() => document.getElementById("keys").textContent)).startsWith("Replay 2x:"));
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("on a phone, whose keys line is hidden, the words for sound show under the picture", async () => {
        const page = await browser.newPage();
        const problems = noteProblems(page);
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        await page.goto(await linkTo(server.url, fs.readFileSync(path.join(replaysFolder, "worlds.replay"))));
        const forSound = "tap or press a key for sound";
        const legend = () => page.$eval("#touch-legend", (e) =>
            ({ text: e.textContent, shown: getComputedStyle(e).display !== "none" && e.getBoundingClientRect().height > 0 }));
        await waitFor(page, "the words for sound under the picture", (words) =>
            document.getElementById("touch-legend").textContent === words, forSound);
        assert.equal((await legend()).shown, true, "the line under the picture is hidden");
        // A tap on the picture lets the sound start, and the line says how to steer again.
        const picture = await page.$eval("#screen", (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect())));
        await page.touchscreen.tap(picture.left + picture.width / 2, picture.top + picture.height / 2);
        await waitFor(page, "the words gone", (words) =>
            document.getElementById("touch-legend").textContent !== words, forSound);
        assert.equal((await legend()).text, "Swipe on the picture to steer");
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("the title takes a replay file, from its picker or dropped, and plays it as its link", async () => {
        const page = await browser.newPage();
        const problems = noteProblems(page);
        const onTitle = (s) => s.text(24, 1, 21) === "Press <SPACE> to play";
        const offered = () => page.$eval("#open-replay", (b) => !b.hidden && b.getBoundingClientRect().width > 0);
        const worlds = path.join(replaysFolder, "worlds.replay");
        await page.goto(server.url);
        await waitForScreen(page, "the title", onTitle);
        assert.equal(await offered(), true, "the title offers no replay file");
        // The button clear of the picture.
        const [button, picture] = await Promise.all(["#open-replay", "#screen"].map((id) =>
            page.$eval(id, (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect())))));
        assert.ok(button.top >= picture.bottom - 0.5, `the button (${button.top}) covers the picture (${picture.bottom})`);

        const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: deadline * 1000 }), page.click("#open-replay")]);
        await Promise.all([page.waitForNavigation(), chooser.accept([worlds])]);
        await captionIs(page, "Replay 1x: SPACE holds");
        const opened = await replayLink.unpack(new URL(page.url()).hash, keptLongest);
        assert.deepEqual(Buffer.from(opened.bytes), fs.readFileSync(worlds), "the address holds another replay");
        assert.equal(await offered(), false, "a replay offers another");

        // Dropped on the page: here a file that is no replay, refused in one line.
        await page.goto(server.url);
        await waitForScreen(page, "the title", onTitle);
        const drop = (text) => page.evaluate((contents) => {
            const data = new DataTransfer();
            data.items.add(new File([contents], "run.replay", { type: "text/plain" }));
            for (const type of ["dragover", "drop"]) {
                document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
            }
        }, text);
        await drop("crawlie-replay 2\nprogram 9.0.0\nseed 4711\n");
        await waitFor(page, "the notice", () => !document.getElementById("notice").hidden);
        assert.ok((await noticeText(page)).startsWith("Crawlie cannot play this replay: the link's replay, line 1: "));
        // And one a byte longer than the page keeps, refused before it is read.
        await page.goto(server.url);
        await waitForScreen(page, "the title", onTitle);
        await drop(" ".repeat(keptLongest + 1));
        await waitFor(page, "the notice", () => !document.getElementById("notice").hidden);
        assert.equal(await noticeText(page),
            `Crawlie cannot play this replay: the file is longer than the page keeps (${keptLongest} bytes)`);
        assert.equal(new URL(page.url()).hash, "");

        // Once the title is left, a file is no longer taken.
        await page.goto(server.url);
        await waitForScreen(page, "the title", onTitle);
        await page.keyboard.press("Space");
        await waitForScreen(page, "the world", (s) => s.text(22, 5, 6) === "TO GO:", deadline);
        await waitFor(page, "the button gone in play", () => document.getElementById("open-replay").hidden);
        await drop(fs.readFileSync(worlds, "utf8"));
        await sleep(300);
        assert.equal(new URL(page.url()).hash, "");
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("the viewer's keys: a hold, the speeds and their bounds, and ESC", async () => {
        const page = await browser.newPage();
        const problems = noteProblems(page);
        await page.goto(await linkTo(server.url, fs.readFileSync(path.join(replaysFolder, "worlds.replay"))));
        await captionIs(page, "Replay 1x: SPACE holds");
        // The title waits 1.3 s for its recorded SPACE; at a quarter of the
        // pace, over five. The keys act at once, not when that wait ends.
        await page.keyboard.press("-");
        await page.keyboard.press("-");
        await page.keyboard.press("-");
        await captionIs(page, "Replay 1/4x: SPACE holds");
        await sleep(700);
        assert.equal((await readScreen(page)).text(24, 1, 21), "Press <SPACE> to play");
        for (let i = 0; i < 7; ++i) await page.keyboard.press("+");
        await captionIs(page, "Replay 16x:");
        await waitForScreen(page, "the world", (s) => s.text(22, 5, 6) === "TO GO:", deadline);
        await page.keyboard.press("Space");
        await captionIs(page, "Replay held: SPACE goes on, + and - speed, ESC ends");
        await sleep(300);  // a step under way may still show
        const held = await readScreen(page);
        await sleep(1500);  // at sixteen times, the worm would have crossed the world
        assert.deepEqual((await readScreen(page)).glyphs, held.glyphs, "the worm moved while held");
        await page.keyboard.press("Space");
        await captionIs(page, "Replay 16x:");
        await page.keyboard.press("Escape");
        await waitFor(page, "the replay's end", () => !document.getElementById("notice").hidden);
        assert.equal(await noticeText(page), "The replay has ended.");
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("a game played on the page is offered as a file and as a link that plays it again", async () => {
        const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-downloads-"));
        t.after(() => fs.rmSync(downloads, { recursive: true, force: true }));
        const page = await browser.newPage();
        const problems = noteProblems(page);
        await browser.defaultBrowserContext().overridePermissions(server.url,
            ["clipboard-read", "clipboard-write"]);
        const session = await page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
        await page.goto(server.url);
        await waitForScreen(page, "the title", (s) => s.text(24, 1, 21) === "Press <SPACE> to play");
        await keepShown(page);
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm in play", (s) => s.text(22, 5, 6) === "TO GO:");
        await sleep(2500);
        await page.keyboard.press("ArrowLeft");
        await sleep(600);
        await page.keyboard.press("ArrowUp");
        // Into the top wall, then out of the game by ESC, ESC.
        await waitForScreen(page, "the continue prompt",
            (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", deadline);
        await page.keyboard.press("Escape");
        await waitForScreen(page, "the exit question", (s) => s.text(25).includes("<ESC> TO EXIT"));
        await page.keyboard.press("Escape");
        await waitFor(page, "the game's end", () => !document.getElementById("notice").hidden);
        const played = await takeShown(page);
        assert.equal(await noticeText(page), "The game has ended.");

        for (const id of ["again", "save-replay", "copy-link"]) {
            const box = await page.$eval(`#${id}`, (b) => {
                const r = b.getBoundingClientRect();
                return { width: r.width, height: r.height };
            });
            assert.ok(box.width >= 48 && box.height >= 48, `#${id} is ${box.width} x ${box.height}`);
        }
        const replay = await page.evaluate(() => window.crawlie.replay);
        assert.match(replay, /^crawlie-replay 1\nprogram \S+\nseed \d+\n/);
        assert.match(replay, /"\\0K" \d+\n/, "the turn west is in the replay");
        assert.match(replay, /\nend \d+ score \d+ worlds \d+ screen [0-9a-f]+\n$/, "the end line keeps the run's outcome");

        await page.click("#save-replay");
        let saved = [];
        for (const giveUp = Date.now() + deadline * 1000; Date.now() < giveUp; await sleep(100)) {
            saved = fs.readdirSync(downloads).filter((f) => !f.endsWith(".crdownload"));
            if (saved.length) break;
        }
        assert.equal(saved.length, 1);
        assert.match(saved[0], /^crawlie-\d{8}-\d{4}\.replay$/);
        assert.equal(fs.readFileSync(path.join(downloads, saved[0]), "utf8"), replay);

        await page.click("#copy-link");
        await waitFor(page, "the link copied", () => document.getElementById("replay-said").textContent !== "");
        const link = await page.evaluate(() => window.crawlie.replayLink);
        assert.ok(link.startsWith(server.url + "#replay="), link);
        const copied = await page.evaluate(async () =>
            document.getElementById("replay-link").hidden ? navigator.clipboard.readText()
                                                         : document.getElementById("replay-link").value);
        assert.equal(copied, link);

        // The link plays the same game: the screens it waited on for a key,
        // the crash's prompt and the exit question, are the player's cell for
        // cell. (The screens between may differ in number: a game behind
        // its time on a busy machine shows fewer of them.)
        const again = await browser.newPage();
        await again.goto(link);
        await keepShown(again);
        for (let i = 0; i < 4; ++i) await again.keyboard.press("+");
        await waitFor(again, "the replay's end", () => !document.getElementById("notice").hidden);
        assert.equal(await noticeText(again), "The replay has ended.");
        const replayed = await takeShown(again);
        const waitedOn = (screens) => [
            screens.find((rows) => rows[24].includes("PRESS <SPACE> TO CONTINUE")),
            screens.at(-1),
        ];
        const [crash, exit] = waitedOn(played);
        assert.ok(crash && exit[24].includes("<ESC> TO EXIT"), "the played game's prompts were not seen");
        assert.deepEqual(waitedOn(replayed), [crash, exit]);
        // After a replay, the player's own game is a page without the link.
        await Promise.all([again.waitForNavigation(), again.click("#again")]);
        assert.equal(again.url(), server.url);
        assert.deepEqual(problems, []);
        await again.close();
        await page.close();
    });

    await t.test("at game over the run so far is offered beside the picture, until the next key", async () => {
        const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "crawlie-downloads-"));
        t.after(() => fs.rmSync(downloads, { recursive: true, force: true }));
        const page = await browser.newPage();
        const problems = noteProblems(page);
        const session = await page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
        const offered = () => page.$eval("#run-offer", (o) => !o.hidden && o.getBoundingClientRect().height > 0);
        await page.goto(server.url);
        await waitForScreen(page, "the title", (s) => s.text(24, 1, 21) === "Press <SPACE> to play");
        // Each worm runs north into the top wall by itself.
        await page.keyboard.press("Space");
        for (let worm = 1; worm <= 2; ++worm) {
            await waitForScreen(page, "the continue prompt", (s) => s.text(25, 7, 25) === "PRESS <SPACE> TO CONTINUE", deadline);
            assert.equal(await offered(), false, "offered before the game over");
            await page.keyboard.press("Space");
        }
        const over = await waitForScreen(page, "the game over", (s) => s.text(25, 9, 21) === "PRESS <ENTER> TO PLAY", deadline);
        await waitFor(page, "the offer", () => !document.getElementById("run-offer").hidden);
        const [offer, picture] = await Promise.all(["#run-offer", "#screen"].map((id) =>
            page.$eval(id, (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect())))));
        assert.ok(offer.top >= picture.bottom - 0.5, `the offer (${offer.top}) covers the picture (${picture.bottom})`);

        await page.click("#offer-save");
        let saved = [];
        for (const giveUp = Date.now() + deadline * 1000; Date.now() < giveUp && !saved.length; await sleep(100)) {
            saved = fs.readdirSync(downloads).filter((f) => !f.endsWith(".crdownload"));
        }
        assert.equal(saved.length, 1);
        const replay = fs.readFileSync(path.join(downloads, saved[0]), "utf8");
        assert.match(replay, /^crawlie-replay 1\nprogram \S+\nseed \d+\n(\d+ "[^"\n]+" \d+\n){3}$/, "the three SPACEs, and no end yet");
        assert.deepEqual((await readScreen(page)).glyphs, over.glyphs, "the game's screen changed");

        // The saved run plays to the same game over, where its keys run out.
        const again = await browser.newPage();
        await again.goto(await linkTo(server.url, Buffer.from(replay)));
        for (let i = 0; i < 4; ++i) await again.keyboard.press("+");
        await waitFor(again, "the keys run out", () => document.getElementById("keys").textContent.startsWith("Replay over"));
        assert.deepEqual((await readScreen(again)).glyphs, over.glyphs);
        await again.close();

        // ENTER: a new game, and the offer goes.
        await page.keyboard.press("Enter");
        await waitForScreen(page, "a new game", (s) => s.text(22, 5, 6) === "TO GO:", deadline);
        await waitFor(page, "the offer gone in a new game", () => document.getElementById("run-offer").hidden);
        assert.deepEqual(problems, []);
        await page.close();
    });

    // Replays that do not end as recorded: the keys run out (the last screen
    // stays, the keys line says so, and a key ends it), or the game ends
    // with keys left over. The notice says which.
    const everyWorm = fs.readFileSync(path.join(replaysFolder, "every_worm.replay"), "utf8");
    const endings = [
        ["keys run out", everyWorm.split("\n").slice(0, 4).join("\n") + "\n", true,
            "The replay has ended. The keys ran out: the game played on without them."],
        ["keys are left over", everyWorm.replace(/\nend /, '\n90 "x" 24976085\nend '), false,
            "The replay has ended. The game ended with 1 of its 6 keys never taken."],
    ];
    for (const [what, text, heldAtEnd, said] of endings) {
        await t.test(`a replay whose ${what}`, async () => {
            const page = await browser.newPage();
            const problems = noteProblems(page);
            await page.goto(await linkTo(server.url, Buffer.from(text)));
            for (let i = 0; i < 4; ++i) await page.keyboard.press("+");
            if (heldAtEnd) {
                await captionIs(page, "Replay over: its keys ran out; any key ends");
                await sleep(500);
                assert.equal(await noticeText(page), null, "the last screen did not stay");
                assert.ok((await readScreen(page)).text(25).includes("PRESS <SPACE> TO CONTINUE"));
                await page.keyboard.press("q");
            }
            await waitFor(page, "the replay's end", () => !document.getElementById("notice").hidden);
            assert.equal(await noticeText(page), said);
            assert.deepEqual(problems, []);
            await page.close();
        });
    }

    const bad = (text) => replayLink.pack(Buffer.from(text));
    const cases = [
        ["no replay after the marker", async () => "#replay=",
            "Crawlie cannot play this replay: the link holds no replay after #replay="],
        ["not base64url", async () => "#replay=ab+c/d==",
            "Crawlie cannot play this replay: the link's replay is not base64url (letters, digits, - and _); it may be cut or altered"],
        ["not deflated", async () => "#replay=" + Buffer.from("crawlie-replay 1\n").toString("base64url"),
            "Crawlie cannot play this replay: the link's replay does not decompress; the link may be cut or altered"],
        ["cut short", async () => (await bad("crawlie-replay 1\nprogram 1.0.0\nseed 4711\n")).slice(0, -6),
            "Crawlie cannot play this replay: the link's replay does not decompress; the link may be cut or altered"],
        ["a bomb", async () => "#replay=" + zlib.deflateRawSync(Buffer.alloc(64 << 20, 32)).toString("base64url"),
            `Crawlie cannot play this replay: the link's replay is longer than the page keeps (${keptLongest} bytes)`],
        ["counts that go backwards", () => bad("crawlie-replay 1\nprogram 1.0.0\nseed 4711\n5 \" \" 100\n4 \"x\" 200\n"),
            "Crawlie cannot play this replay: the link's replay, line 5: the poll count goes backwards (4 after 5)"],
        ["a newer format", () => bad("crawlie-replay 2\nprogram 9.0.0\nseed 4711\n"),
            "Crawlie cannot play this replay: the link's replay, line 1: "],
        ["a seed out of range", () => bad("crawlie-replay 1\nprogram 1.0.0\nseed 40000\n"),
            "Crawlie cannot play this replay: the link's replay, line 3: "],
    ];
    for (const [what, fragment, said] of cases) {
        await t.test(`a link whose replay is ${what}: one line, no game`, async () => {
            const page = await browser.newPage();
            const problems = noteProblems(page);
            await page.goto(server.url + await fragment());
            await waitFor(page, "the notice", () => !document.getElementById("notice").hidden);
            const text = await noticeText(page);
            assert.ok(text.startsWith(said) && !text.includes("\n"), text);
            await sleep(300);
            assert.equal(await readScreen(page), null, "a game started");
            assert.equal(await page.$eval("#replay-offer", (o) => o.hidden), true);
            assert.deepEqual(problems, []);
            await page.close();
        });
    }
});
