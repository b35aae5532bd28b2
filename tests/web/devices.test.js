// Crawlie's web page where phones differ from a desktop, in headless
// Chromium with the phone's part emulated: an audio clock that iOS has
// interrupted, the end notice under a notch's safe area, no Fullscreen API
// (Safari on an iPhone) and the maskable icon, a finger on a button as the
// game holds, and the screen's wake lock.
//   node devices.test.js PAGE_FOLDER
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const { servedInChromium, readScreen, waitForScreen, noteProblems } = require("./harness.js");
const { findHead } = require("./autopilot.js");

const pageFolder = process.argv[2];
if (!pageFolder) throw new Error("usage: node devices.test.js PAGE_FOLDER");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const onTitle = (s) => s.text(25, 1, 19) === "Press <ESC> to EXIT";
const inWorld = (s) => s.text(25).trim() === "" && s.text(22, 5, 6) === "TO GO:";
const moving = (s) => inWorld(s) && findHead(s) !== null && findHead(s).row <= 18;

const button = (name) => `.pad button[aria-label="${name}"]`;
const space = button("SPACE, pause, go on");
const escape = button("ESC, exit");

// A phone's page (touch, three device pixels to the CSS pixel), with
// `stubs` run before the page's own scripts, at its title.
async function phonePage(browser, url, { width = 390, height = 844, stubs = null, arg, insets = null, touch = true } = {}) {
    const page = await browser.newPage();
    const problems = noteProblems(page);
    if (stubs) await page.evaluateOnNewDocument(stubs, arg);
    if (insets) {
        // The screen's safe area as an iPhone's: DevTools' safe-area
        // override sets what env(safe-area-inset-*) gives the page's CSS.
        const devtools = await page.createCDPSession();
        await devtools.send("Emulation.setSafeAreaInsetsOverride", { insets });
    }
    await page.setViewport({ width, height, deviceScaleFactor: touch ? 3 : 1, isMobile: touch, hasTouch: touch });
    await page.goto(url);
    await waitForScreen(page, "the title", onTitle);
    return { page, problems };
}

async function centre(page, selector) {
    const element = await page.$(selector);
    assert.ok(element, `${selector} is on the page`);
    const box = await element.boundingBox();
    assert.ok(box, `${selector} is shown`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function tap(page, selector) {
    const at = await centre(page, selector);
    await page.touchscreen.tap(at.x, at.y);
}

const rectOf = (page, selector) => page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});

test("the page where phones differ", async (t) => {
    const { server, browser } = await servedInChromium(t, pageFolder);

    await t.test("an audio clock interrupted (as iOS does after a call) is resumed", async () => {
        // The page's audio context, wrapped: `interrupt()` stops its clock
        // and has it say "interrupted", as Safari's does, until resumed.
        const stubs = () => {
            const Real = window.AudioContext;
            window.testAudio = { context: null, resumes: 0 };
            window.AudioContext = class extends Real {
                constructor(...args) {
                    super(...args);
                    this.interrupted = false;
                    window.testAudio.context = this;
                }
                get state() {
                    return this.interrupted ? "interrupted" : super.state;
                }
                interrupt() {
                    this.interrupted = true;
                    return Real.prototype.suspend.call(this);
                }
                resume() {
                    if (this.interrupted) ++window.testAudio.resumes;
                    this.interrupted = false;
                    return super.resume();
                }
            };
        };
        const { page, problems } = await phonePage(browser, server.url, { stubs, touch: false });
        await page.keyboard.press("Space");
        await waitForScreen(page, "the worm moving", moving);
        await page.waitForFunction(() => window.crawlie.audioAllowed(), { timeout: 60000 });

        // In play: the game's next tone starts the clock again.
        const before = await page.evaluate(() => window.testAudio.context.interrupt().then(() => window.crawlie.tones.length));
        await page.waitForFunction((n) => window.crawlie.tones.length > n + 2, { timeout: 60000 }, before);
        let after = await page.evaluate(() => ({ resumes: window.testAudio.resumes, state: window.crawlie.audioState() }));
        assert.ok(after.resumes >= 1, "the game's tones did not resume the interrupted clock");
        assert.equal(after.state, "running");

        // In a pause, where no tone comes: the key that goes on does it.
        await page.keyboard.press("Space");
        await sleep(1500);
        await page.evaluate(() => {
            window.testAudio.resumes = 0;
            return window.testAudio.context.interrupt();
        });
        await page.keyboard.press("Space");
        await page.waitForFunction(() => window.testAudio.resumes >= 1, { timeout: 10000 }).catch(() => {});
        after = await page.evaluate(() => ({ resumes: window.testAudio.resumes }));
        assert.ok(after.resumes >= 1, "a key did not resume the interrupted clock");
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("the end notice inside a notch's safe area, Play again thumb-sized", async () => {
        // An iPhone held upright: 47 px of notch above, 34 px of home bar below.
        const insets = { top: 47, bottom: 34, left: 0, right: 0 };
        const { page, problems } = await phonePage(browser, server.url, { insets });
        await tap(page, escape);  // ESC on the title ends the program
        await page.waitForFunction(() => window.crawlie.ended, { timeout: 60000 });
        const text = await rectOf(page, "#notice-text");
        const again = await rectOf(page, "#again");
        assert.equal(await page.$eval("#notice-text", (p) => p.textContent), "The game has ended.");
        for (const [name, box] of [["the notice", text], ["Play again", again]]) {
            assert.ok(box.top >= insets.top && box.bottom <= 844 - insets.bottom && box.left >= 0 && box.right <= 390,
                `${name} (${JSON.stringify(box)}) lies outside the safe area`);
        }
        assert.ok(again.width >= 48 && again.height >= 48, `Play again is ${again.width} x ${again.height}`);
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("without full screen, a line says how: add to the home screen", async () => {
        // Safari on an iPhone: no Fullscreen API at all; `standalone` as its
        // navigator has it once the page is opened from the home screen.
        const stubs = (standalone) => {
            for (const name of ["fullscreenEnabled", "webkitFullscreenEnabled"]) {
                Object.defineProperty(Document.prototype, name, { configurable: true, get: () => false });
            }
            Element.prototype.requestFullscreen = undefined;
            Element.prototype.webkitRequestFullscreen = undefined;
            if (standalone) Object.defineProperty(navigator, "standalone", { configurable: true, get: () => true });
        };
        for (const [width, height] of [[390, 844], [320, 480], [844, 390]]) {
            const what = `${width} x ${height}`;
            const { page, problems } = await phonePage(browser, server.url, { width, height, stubs, arg: false });
            const seen = await page.evaluate(() => {
                const hint = document.getElementById("home-screen-hint");
                const rect = (e) => {
                    const r = e.getBoundingClientRect();
                    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
                };
                const buttons = [...document.querySelectorAll(".pad button")].filter((b) => b.getClientRects().length > 0);
                return {
                    text: hint && hint.textContent,
                    box: hint && rect(hint),
                    oneLine: hint && hint.scrollWidth <= hint.clientWidth &&
                        hint.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(hint).lineHeight),
                    buttons: buttons.map((b) => ({ name: b.getAttribute("aria-label"), ...rect(b) })),
                };
            });
            assert.match(seen.text || "", /Add to Home Screen/, `${what}: no hint`);
            assert.ok(seen.oneLine, `${what}: the hint takes more than its one line`);
            const box = seen.box;
            assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, `${what}: the hint is off screen`);
            assert.ok(!seen.buttons.some((b) => b.name === "full screen"), `${what}: a full-screen button that cannot work`);
            for (const b of seen.buttons) {
                const apart = box.right <= b.left + 0.5 || b.right <= box.left + 0.5 || box.bottom <= b.top + 0.5 || b.bottom <= box.top + 0.5;
                assert.ok(apart, `${what}: the hint overlaps ${b.name}`);
            }
            assert.deepEqual(problems, [], what);
            await page.close();
        }
        // Opened from the home screen, or where full screen works: no hint.
        const home = await phonePage(browser, server.url, { stubs, arg: true });
        assert.equal(await home.page.$("#home-screen-hint"), null, "a hint on the home screen's app");
        await home.page.close();
        const plain = await phonePage(browser, server.url);
        assert.equal(await plain.page.$("#home-screen-hint"), null, "a hint where full screen works");

        // The manifest's maskable icon: the picture inside the circle a
        // phone may cut it to (80 % of its width), black about it.
        const maskable = await plain.page.evaluate(async () => {
            const manifest = await (await fetch("manifest.webmanifest")).json();
            const icon = manifest.icons.find((i) => (i.purpose || "").split(" ").includes("maskable"));
            if (!icon) return null;
            const image = await createImageBitmap(await (await fetch(icon.src)).blob());
            const canvas = new OffscreenCanvas(image.width, image.height);
            const context = canvas.getContext("2d");
            context.drawImage(image, 0, 0);
            const { data } = context.getImageData(0, 0, image.width, image.height);
            let outside = 0, inside = 0;
            const middle = image.width / 2, safe = 0.4 * image.width;
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    const i = 4 * (y * image.width + x);
                    const lit = data[i] + data[i + 1] + data[i + 2] > 0;
                    if (!lit) continue;
                    if (Math.hypot(x + 0.5 - middle, y + 0.5 - middle) > safe) ++outside;
                    else ++inside;
                }
            }
            return { sizes: icon.sizes, size: `${image.width}x${image.height}`, outside, inside };
        });
        assert.ok(maskable, "the manifest has no maskable icon");
        assert.equal(maskable.size, maskable.sizes);
        assert.equal(maskable.outside, 0, "the maskable icon draws outside its safe circle");
        assert.ok(maskable.inside > 1000, "the maskable icon is empty");
        await plain.page.close();
    });

    await t.test("a finger on a button as the game holds: let go after the lift, its key not given", async () => {
        const { page, problems } = await phonePage(browser, server.url);
        await tap(page, space);
        await waitForScreen(page, "the worm moving", moving);
        const at = await centre(page, space);
        const finger = await page.touchscreen.touchStart(at.x, at.y);
        assert.equal(await page.$eval(space, (b) => b.classList.contains("held")), true, "drawn pressed");
        // The window loses the focus (a notification pulled down): the game holds.
        await page.evaluate(() => window.dispatchEvent(new Event("blur")));
        await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
        await finger.end();
        await sleep(100);
        assert.equal(await page.$eval(space, (b) => b.classList.contains("held")), false, "still drawn pressed after the lift");
        // Back, a tap on the picture goes on: the worm moves, so SPACE did
        // not pause it.
        await page.evaluate(() => window.dispatchEvent(new Event("focus")));
        const from = findHead(await readScreen(page));
        await tap(page, "#screen");
        await page.waitForFunction(() => !window.crawlie.held(), { timeout: 60000 });
        await waitForScreen(page, "the worm going on", (s) => {
            const head = findHead(s);
            return head && (head.row !== from.row || head.column !== from.column);
        });
        assert.deepEqual(problems, []);
        await page.close();
    });

    await t.test("the screen kept awake in play, and let go at a hold and at the end", async () => {
        // headless Chromium has no screen wake lock: one that notes every
        // request and release, and lets go by itself as the tab hides.
        const stubs = () => {
            window.testLocks = { requests: 0, held: 0 };
            const locks = new Set();
            Object.defineProperty(navigator, "wakeLock", {
                configurable: true,
                value: {
                    request(type) {
                        if (type !== "screen" || document.visibilityState !== "visible") {
                            return Promise.reject(new DOMException("not now", "NotAllowedError"));
                        }
                        ++window.testLocks.requests;
                        ++window.testLocks.held;
                        const lock = new EventTarget();
                        lock.released = false;
                        lock.release = () => {
                            if (!lock.released) {
                                lock.released = true;
                                --window.testLocks.held;
                                locks.delete(lock);
                                lock.dispatchEvent(new Event("release"));
                            }
                            return Promise.resolve();
                        };
                        locks.add(lock);
                        return Promise.resolve(lock);
                    },
                },
            });
            document.addEventListener("visibilitychange", () => {
                if (document.visibilityState === "hidden") for (const lock of [...locks]) lock.release();
            });
        };
        const { page, problems } = await phonePage(browser, server.url, { stubs });
        const locks = () => page.evaluate(() => window.testLocks);
        await sleep(500);
        assert.deepEqual(await locks(), { requests: 0, held: 0 }, "a lock at the title");
        await tap(page, space);
        await waitForScreen(page, "the worm moving", moving);
        await page.waitForFunction(() => window.testLocks.held === 1, { timeout: 10000 }).catch(() => {});
        assert.equal((await locks()).held, 1, "no lock in play");

        await page.evaluate(() => window.dispatchEvent(new Event("blur")));
        await page.waitForFunction(() => window.crawlie.held(), { timeout: 60000 });
        assert.equal((await locks()).held, 0, "kept while held");
        await page.evaluate(() => window.dispatchEvent(new Event("focus")));
        await tap(page, "#screen");
        await page.waitForFunction(() => window.testLocks.held === 1, { timeout: 10000 }).catch(() => {});
        assert.equal((await locks()).held, 1, "not taken again as play went on");

        // Ctrl+Break ends the game.
        await page.keyboard.down("Control");
        await page.keyboard.press("Pause");
        await page.keyboard.up("Control");
        await page.waitForFunction(() => window.crawlie.ended, { timeout: 60000 });
        assert.equal((await locks()).held, 0, "kept after the end");
        assert.equal(await page.evaluate(() => window.crawlie.awake()), false);
        assert.deepEqual(problems, []);
        await page.close();
    });
});
