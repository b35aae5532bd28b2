// The page's hold with a fake window, document and clock: when it holds (a
// sleep while hidden or blurred, never a wait for a key), what it takes
// (every key and tap while held, the first one back going on), and the
// sleep that starts afresh with its whole length after the hold.
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const hold = require("../../console/web/hold.js");

function fakes() {
    const listeners = {};
    const win = { addEventListener: (type, f) => { listeners[type] = f; } };
    const doc = {
        visibilityState: "visible",
        addEventListener: (type, f) => { listeners[type] = f; },
    };
    const calls = [];
    const h = hold.create({ hush: () => calls.push("hush"), redraw: () => calls.push("redraw") }, win, doc);
    const tap = () => {
        const e = { type: "pointerdown", cancelable: true, stopped: false,
                    preventDefault() {}, stopImmediatePropagation() { this.stopped = true; } };
        listeners.pointerdown(e);
        return e.stopped;
    };
    return {
        h, calls, tap,
        hide() { doc.visibilityState = "hidden"; listeners.visibilitychange(); },
        show() { doc.visibilityState = "visible"; listeners.visibilitychange(); },
        blur() { listeners.blur(); },
        focus() { listeners.focus(); },
    };
}

test("a sleep holds while the page is hidden, and starts afresh after the key", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const f = fakes();
    let woke = false;
    f.h.sleep(100).then(() => { woke = true; });
    t.mock.timers.tick(60);
    f.hide();
    assert.equal(f.h.held(), true);
    assert.deepEqual(f.calls, ["hush", "redraw"]);
    t.mock.timers.tick(10000);
    await Promise.resolve();
    assert.equal(woke, false, "the sleep ended while held");
    assert.equal(f.h.takesInput(), true, "a key while hidden is taken");
    assert.equal(f.h.held(), true, "and does not go on");
    f.show();
    assert.equal(f.h.takesInput(), true, "the first key back is taken");
    assert.equal(f.h.held(), false, "and goes on");
    t.mock.timers.tick(99);
    await Promise.resolve();
    assert.equal(woke, false, "the sleep's whole length again after the key");
    t.mock.timers.tick(1);
    await Promise.resolve();
    assert.equal(woke, true);
    assert.equal(f.h.takesInput(), false, "keys go to the game again");
});

test("blurred: held at the next sleep; a tap goes on only once focused, and its gesture stays", (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const f = fakes();
    f.blur();
    assert.equal(f.h.held(), false, "no sleep, no hold: a prompt waits for a key anyway");
    assert.equal(f.h.takesInput(), false);
    f.h.sleep(50);
    assert.equal(f.h.held(), true);
    assert.equal(f.tap(), true, "a tap while blurred is taken");
    assert.equal(f.h.held(), true);
    f.focus();
    assert.equal(f.tap(), true, "the tap that goes on is taken");
    assert.equal(f.h.held(), false);
    assert.equal(f.tap(), false, "the next tap is the page's");
});

test("back at the page, the held picture is drawn again, whether the tab shows or the focus comes last", () => {
    for (const order of [["show", "focus"], ["focus", "show"]]) {
        const f = fakes();
        f.h.sleep(50);
        f.blur();
        f.hide();
        assert.equal(f.h.held(), true, order.join(" then "));
        f.calls.length = 0;
        f[order[0]]();
        assert.deepEqual(f.calls, [], `${order[0]} alone: still away`);
        f[order[1]]();
        assert.deepEqual(f.calls, ["redraw"], `${order.join(" then ")}: drawn once back`);
    }
});
