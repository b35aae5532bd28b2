// The page's gamepads with a fake navigator and window: every button's key,
// each new press one key however many frames it is held, the stick's rule
// of half travel and new directions, and polling that runs only while a
// pad is connected.
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const pads = require("../../console/web/gamepad.js");

const ext = (scan) => "\0" + String.fromCharCode(scan);
const up = ext(72), right = ext(77), down = ext(80), left = ext(75);

// A window whose animation frames and timers run when the test says, a
// pad (connected from the start with `padThere`), and the device's note of
// pads seen before (`note`, shared between fakes to stand for the same
// device).
function fakes(note = { seen: false }, padThere = false) {
    const listeners = {};
    let frames = [];
    let timers = [];
    let clock = 0;
    const win = {
        addEventListener: (type, f) => { listeners[type] = f; },
        removeEventListener: (type, f) => {
            if (listeners[type] === f) delete listeners[type];
        },
        requestAnimationFrame: (f) => { frames.push(f); },
        setTimeout: (f, ms) => {
            const timer = { f, at: clock + ms };
            timers.push(timer);
            return timer;
        },
        clearTimeout: (timer) => { timers = timers.filter((t) => t !== timer); },
    };
    const pad = {
        index: 0, connected: padThere, mapping: "standard",
        buttons: Array.from({ length: 17 }, () => ({ pressed: false })), axes: [0, 0, 0, 0],
    };
    let asked = 0;
    const nav = {
        getGamepads: () => {
            ++asked;
            return [pad.connected ? pad : null];
        },
    };
    const keys = [];
    const connected = [];
    const saved = { get: () => note.seen, set: () => { note.seen = true; } };
    const looking = pads.create((k) => keys.push(k), (any) => connected.push(any), win, nav, saved, () => clock);
    return {
        pad, keys, connected, looking, note,
        fire: (type) => listeners[type](),
        listening: () => "gamepadconnected" in listeners && "gamepaddisconnected" in listeners,
        asked: () => asked,
        timers: () => timers.length,
        // The clock runs on `ms`, and the timers due meanwhile fire.
        wait(ms) {
            clock += ms;
            for (;;) {
                const due = timers.filter((t) => t.at <= clock);
                if (!due.length) break;
                timers = timers.filter((t) => t.at > clock);
                due.forEach((t) => t.f());
            }
        },
        pending: () => frames.length,
        frame() {
            const now = frames;
            frames = [];
            now.forEach((f) => f());
        },
        taken() {
            return keys.splice(0);
        },
    };
}

test("each button gives its key once per press", () => {
    const f = fakes();
    f.pad.connected = true;
    f.fire("gamepadconnected");
    const cases = [
        [12, [up]], [15, [right]], [13, [down]], [14, [left]],
        [4, [ext(82)]], [5, [ext(83)]], [0, [" "]], [9, ["\r"]], [1, ["\x1b"]], [8, ["\x1b"]],
        [3, ["?"]], [2, []], [16, []], [10, []],
    ];
    for (const [button, expected] of cases) {
        f.pad.buttons[button].pressed = true;
        f.frame();
        f.frame();
        assert.deepEqual(f.taken(), expected, `button ${button} held for two frames`);
        f.pad.buttons[button].pressed = false;
        f.frame();
        assert.deepEqual(f.taken(), [], `button ${button} let go`);
    }
});

test("the stick: past half its travel, one key for each new direction", () => {
    const f = fakes();
    f.pad.connected = true;
    f.fire("gamepadconnected");
    const steps = [
        [0.4, 0, []], [0.6, 0, [right]], [1, 0.2, []], [0.6, 0.9, [down]], [-0.6, 0.9, []],
        [-1, 0, [left]], [0.1, 0.1, []], [-1, 0, [left]], [0, -0.7, [up]],
    ];
    for (const [x, y, expected] of steps) {
        f.pad.axes[0] = x;
        f.pad.axes[1] = y;
        f.frame();
        f.frame();
        assert.deepEqual(f.taken(), expected, `stick at ${x}, ${y}`);
    }
});

test("polled only while a pad is connected", () => {
    const f = fakes();
    assert.equal(f.pending(), 0, "no pad, no frames");
    f.pad.connected = true;
    f.fire("gamepadconnected");
    assert.deepEqual(f.connected, [true]);
    f.frame();
    assert.equal(f.pending(), 1);
    f.pad.connected = false;
    f.fire("gamepaddisconnected");
    f.frame();
    assert.equal(f.pending(), 0, "the last pad gone, polling stops");
    assert.equal(f.connected.at(-1), false);
});

test("looked for only a while after a reason, and never asked for at rest", () => {
    const f = fakes();
    assert.equal(f.asked(), 0, "the pads asked for at load: that alone starts the browser's polling");
    assert.equal(f.listening(), true, "not looking after the load");
    f.wait(pads.lookMs - 1);
    f.looking.look();  // a key, a tap, the page to the front
    f.wait(pads.lookMs - 1);
    assert.equal(f.listening(), true, "stopped looking while there was a reason");
    f.wait(1);
    assert.equal(f.listening(), false, "still looking at rest");
    assert.equal(f.timers(), 0, "a timer left at rest");
    f.fire("focus");  // back at the page
    assert.equal(f.listening(), true);
    f.looking.rest();  // the game held
    assert.equal(f.listening(), false);
    assert.equal(f.timers(), 0);
    assert.equal(f.asked(), 0, "the pads were asked for before any said it was there");
});

test("a pad seen once is remembered, and looked for always", () => {
    const note = { seen: false };
    const first = fakes(note);
    first.pad.connected = true;
    first.fire("gamepadconnected");
    first.frame();
    assert.deepEqual(first.connected, [true]);
    assert.equal(note.seen, true);
    first.wait(pads.lookMs * 3);
    first.looking.rest();
    assert.equal(first.listening(), true, "stopped looking with a pad connected");

    // The next visit on the same device: the pad is there already.
    const again = fakes(note, true);
    assert.equal(again.listening(), true);
    assert.deepEqual(again.connected, [true], "the pad already there is not found");
    again.pad.buttons[0].pressed = true;
    again.frame();
    assert.deepEqual(again.taken(), [" "]);
    again.wait(pads.lookMs * 3);
    assert.equal(again.listening(), true);
    assert.equal(again.timers(), 0);
});
