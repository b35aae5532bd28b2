// The page's screen wake lock with a fake navigator and clock: asked for in
// play, let go at a hold, at the end and after a minute's pause, taken
// again when play goes on, and a refusal not asked again at every step.
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const awake = require("../../console/web/awake.js");

// A navigator whose wake lock answers at once, or refuses while `refuse`.
function fakes() {
    const log = [];
    const nav = {
        refuse: false,
        wakeLock: {
            request(type) {
                log.push(`request ${type}`);
                if (nav.refuse) return Promise.reject(new Error("NotAllowedError"));
                const listeners = [];
                const lock = {
                    addEventListener: (name, f) => listeners.push(f),
                    release() {
                        log.push("release");
                        return Promise.resolve();
                    },
                    // The browser lets go by itself (the tab hidden).
                    dropped: () => listeners.forEach((f) => f()),
                };
                nav.last = lock;
                return Promise.resolve(lock);
            },
        },
    };
    return { nav, log };
}
const settle = () => new Promise((resolve) => setImmediate(resolve));

test("held in play, let go at a hold and at the end, taken again as play goes on", async () => {
    const { nav, log } = fakes();
    const a = awake.create(nav);
    a.playing();
    a.playing();  // every step: one request, not one a step
    await settle();
    assert.deepEqual(log, ["request screen"]);
    assert.equal(a.locked(), true);
    a.stop();  // held
    assert.equal(a.locked(), false);
    a.playing();  // going on
    await settle();
    assert.equal(a.locked(), true);
    nav.last.dropped();  // the browser let go: the next step asks again
    assert.equal(a.locked(), false);
    a.playing();
    await settle();
    assert.equal(a.locked(), true);
    a.stop();  // the end
    assert.deepEqual(log, ["request screen", "release", "request screen", "request screen", "release"]);
});

test("a pause keeps it a minute, then lets it go until play goes on", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const { nav, log } = fakes();
    const a = awake.create(nav, globalThis);
    a.playing();
    await settle();
    a.waiting();
    t.mock.timers.tick(awake.pauseMs - 1);
    a.waiting();  // another key that was not SPACE: the minute runs on
    assert.equal(a.locked(), true, "let go before the minute was out");
    t.mock.timers.tick(1);
    assert.equal(a.locked(), false, "kept past the minute");
    a.playing();
    await settle();
    assert.equal(a.locked(), true);
    // A short pause: the lock stays, and no later timer lets it go.
    a.waiting();
    t.mock.timers.tick(1000);
    a.playing();
    t.mock.timers.tick(awake.pauseMs);
    assert.equal(a.locked(), true);
    assert.deepEqual(log, ["request screen", "release", "request screen"]);
});

test("a wait before any play, a refusal, and no wake lock at all", async () => {
    const { nav, log } = fakes();
    const a = awake.create(nav);
    a.waiting();  // the title: nothing asked
    await settle();
    assert.deepEqual(log, []);
    nav.refuse = true;
    a.playing();
    await settle();
    a.playing();
    await settle();
    assert.deepEqual(log, ["request screen"], "asked again after a refusal, at the next step");
    a.stop();
    nav.refuse = false;
    a.playing();  // play started afresh: asked once more
    await settle();
    assert.equal(a.locked(), true);
    const none = awake.create({});
    none.playing();
    none.stop();
    assert.equal(none.locked(), false);
});

test("a lock given after the game held is let go at once", async () => {
    const { nav, log } = fakes();
    const a = awake.create(nav);
    a.playing();
    a.stop();  // held before the browser answered
    await settle();
    assert.equal(a.locked(), false);
    assert.deepEqual(log, ["request screen", "release"]);
});
