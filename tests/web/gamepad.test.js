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

// A window whose animation frames run when the test says, and a pad.
function fakes() {
    const listeners = {};
    let frames = [];
    const win = {
        addEventListener: (type, f) => { listeners[type] = f; },
        requestAnimationFrame: (f) => { frames.push(f); },
    };
    const pad = {
        index: 0, connected: false, mapping: "standard",
        buttons: Array.from({ length: 17 }, () => ({ pressed: false })), axes: [0, 0, 0, 0],
    };
    const nav = { getGamepads: () => [pad.connected ? pad : null] };
    const keys = [];
    const connected = [];
    pads.create((k) => keys.push(k), (any) => connected.push(any), win, nav);
    return {
        pad, keys, connected, fire: (type) => listeners[type](),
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
