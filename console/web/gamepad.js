// Gamepads through the browser's Gamepad API, in the standard layout: the
// d-pad and the left stick steer, the shoulders turn, and the face buttons
// answer the prompts, all as the keyboard's key texts. Pads are polled once
// a frame, and only while one is connected: without one nothing wakes.
"use strict";

const crawliePads = (() => {
    const arrow = (scan) => "\0" + String.fromCharCode(scan);
    const up = arrow(72), right = arrow(77), down = arrow(80), left = arrow(75);

    // The one table: a standard-layout button's index, and its key text.
    const buttonKeys = new Map([
        [12, up], [15, right], [13, down], [14, left],  // the d-pad
        [4, arrow(82)], [5, arrow(83)],  // shoulders: Ins turns left, Del right
        [0, " "],     // A (south): SPACE
        [9, "\r"],    // Start: ENTER
        [1, "\x1b"],  // B (east): ESC
        [8, "\x1b"],  // Back / Select: ESC
        [3, "?"],     // Y (north)
    ]);

    // What the keys line says while a pad is connected.
    const keysLine = "Pad: d-pad or stick steer · LB/RB turn · A SPACE · Start ENTER · B or Back ESC · Y ?";

    // The left stick counts past half its travel, along the axis it leans
    // on most; "" inside half.
    function stickKey(x, y) {
        if (Math.max(Math.abs(x), Math.abs(y)) <= 0.5) return "";
        if (Math.abs(x) >= Math.abs(y)) return x > 0 ? right : left;
        return y > 0 ? down : up;
    }

    // `giveKey(text)` hands a key to the game; `connectedChanged(any)` says
    // whether any pad is connected now.
    function create(giveKey, connectedChanged, win = window, nav = navigator) {
        const seen = new Map();  // pad index: { pressed: [...], stick }
        let polling = false;

        const pads = () =>
            Array.from((nav.getGamepads && nav.getGamepads()) || []).filter((pad) => pad && pad.connected);

        // Each new press is one key; a held button or stick gives no more.
        function read(pad) {
            const was = seen.get(pad.index) || { pressed: [], stick: "" };
            const pressed = pad.buttons.map((button) => button.pressed);
            pressed.forEach((down, i) => {
                if (down && !was.pressed[i] && buttonKeys.has(i)) giveKey(buttonKeys.get(i));
            });
            const stick = stickKey(pad.axes[0] || 0, pad.axes[1] || 0);
            if (stick && stick !== was.stick) giveKey(stick);
            seen.set(pad.index, { pressed, stick });
        }

        function poll() {
            const connected = pads();
            connected.forEach(read);
            for (const index of seen.keys()) {
                if (!connected.some((pad) => pad.index === index)) seen.delete(index);
            }
            polling = connected.length > 0;
            if (polling) win.requestAnimationFrame(poll);
            else connectedChanged(false);
        }

        function startPolling() {
            connectedChanged(true);
            if (polling) return;
            polling = true;
            win.requestAnimationFrame(poll);
        }

        win.addEventListener("gamepadconnected", startPolling);
        win.addEventListener("gamepaddisconnected", () => {
            if (pads().length === 0) connectedChanged(false);
        });
        if (pads().length) startPolling();
    }

    return { create, keysLine, stickKey, buttonKeys };
})();

if (typeof module !== "undefined") module.exports = crawliePads;
