// Gamepads through the browser's Gamepad API, in the standard layout: the
// d-pad and the left stick steer, the shoulders turn, and the face buttons
// answer the prompts, all as the keyboard's key texts. Pads are polled once
// a frame, and only while one is connected. Looking for a pad at all costs:
// a browser listening for pads polls them itself, hundreds of times a
// second, so the page listens only for a while after it loads, comes to the
// front, or takes a key or a tap, in play as at rest. A pad once seen on
// this device is remembered, and looked for always.
"use strict";

const crawliePads = (() => {
    // What the buttons and the stick mean is the game's own (its controls,
    // game/controls.h), asked as the key table is.
    const keys = typeof crawlieKeys !== "undefined" ? crawlieKeys : require("./keys.js");
    const tables = keys.tables;

    // A standard-layout button's key text, by its index; null for none.
    const buttonKey = (index) => keys.text(tables()._crawlie_pad_key(index));

    // The arrow the left stick points to, once it leans far enough; "" inside.
    const stickKey = (x, y) => keys.text(tables()._crawlie_stick_key(x, y)) || "";

    // What the keys line says while a pad is connected: the buttons that
    // work at the game's moment (its number), or every one (-1); null before
    // the program runs.
    function keysLine(moment = -1) {
        const t = tables();
        return t && keys.words(t._crawlie_pad_keys_line(moment));
    }

    // How long the page listens for a pad after a reason to.
    const lookMs = 20 * 1000;
    const rememberedKey = "crawlie-pad-seen";

    // The device's note of a pad seen here before, where storage is allowed.
    function savedNote(win) {
        return {
            get() {
                try {
                    return win.localStorage.getItem(rememberedKey) === "yes";
                } catch (e) {
                    return false;
                }
            },
            set() {
                try {
                    win.localStorage.setItem(rememberedKey, "yes");
                } catch (e) {
                    // not kept: looked for again as a first visit is
                }
            },
        };
    }

    // `giveKey(text)` hands a key to the game; `connectedChanged(any)` says
    // whether any pad is connected now. Gives `look()`, for a reason to
    // listen a while (a key, a tap, the page coming to the front), and `rest()`, for none
    // (the game held).
    function create(giveKey, connectedChanged, win = window, nav = navigator,
                    note = savedNote(win), now = () => Date.now()) {
        const seen = new Map();  // pad index: { pressed: [...], stick }
        let polling = false;
        let known = note.get();  // a pad seen here before
        let listening = false;
        let lookUntil = 0;
        let lookTimer = null;

        const pads = () =>
            Array.from((nav.getGamepads && nav.getGamepads()) || []).filter((pad) => pad && pad.connected);

        // Each new press is one key; a held button or stick gives no more.
        function read(pad) {
            if (!tables()) return;  // a press before the program runs counts once it does
            const was = seen.get(pad.index) || { pressed: [], stick: "" };
            const pressed = pad.buttons.map((button) => button.pressed);
            pressed.forEach((down, i) => {
                const key = down && !was.pressed[i] ? buttonKey(i) : null;
                if (key !== null) giveKey(key);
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

        function connected() {
            if (!known) note.set();
            known = true;
            startPolling();
        }
        function disconnected() {
            if (pads().length === 0) connectedChanged(false);
        }
        function listen(on) {
            if (on === listening) return;
            listening = on;
            const change = on ? win.addEventListener : win.removeEventListener;
            change.call(win, "gamepadconnected", connected);
            change.call(win, "gamepaddisconnected", disconnected);
        }

        function stopLooking() {
            lookTimer = null;
            const left = lookUntil - now();
            if (left > 0) lookTimer = win.setTimeout(stopLooking, left);
            else if (!known) listen(false);
        }
        function look() {
            if (known) return;
            lookUntil = now() + lookMs;
            listen(true);
            if (lookTimer === null) lookTimer = win.setTimeout(stopLooking, lookMs);
        }
        function rest() {
            if (lookTimer !== null) win.clearTimeout(lookTimer);
            lookTimer = null;
            lookUntil = 0;
            if (!known) listen(false);
        }

        if (known) {
            listen(true);
            // Asking for the pads starts the browser's polling: only here,
            // where a pad is expected, or once one has said it is there.
            if (pads().length) startPolling();
        } else {
            look();
        }
        win.addEventListener("focus", look);
        return { look, rest };
    }

    return { create, keysLine, stickKey, buttonKey, lookMs };
})();

if (typeof module !== "undefined") module.exports = crawliePads;
