// The touch controls: a swipe on the picture steers as the arrow keys do,
// and buttons give the keys the game reads (the turns, SPACE, ENTER, ESC
// and "?"). They show on a touch screen and hide again at a key; the page's
// own script (web_page.js) takes their keys as it takes the keyboard's.
"use strict";

(() => {
    const game = document.getElementById("game");
    const page = window.crawliePage;
    if (!game || !page) return;
    const root = document.documentElement;

    // The keys as the keyboard's events, for the page to read as it reads
    // the keyboard's.
    const keyOf = (key) => ({ key, code: key, getModifierState: () => false });
    const swipeKeys = { up: keyOf("ArrowUp"), right: keyOf("ArrowRight"),
                        down: keyOf("ArrowDown"), left: keyOf("ArrowLeft") };
    // A swipe steers once the finger has moved this far (CSS pixels): short
    // enough to feel at once, long enough that a tap's wobble is no swipe.
    const swipeTravel = 20;
    // A phone that can buzz does so at a crash, this long.
    const crashBuzzMs = 120;

    // Four corners, drawn: no font has a full-screen sign everywhere.
    function fullscreenIcon() {
        const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
        svg.setAttribute("viewBox", "0 0 24 24");
        svg.setAttribute("aria-hidden", "true");
        const corners = document.createElementNS("http://www.w3.org/2000/svg", "path");
        corners.setAttribute("d", "M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6");
        corners.setAttribute("fill", "none");
        corners.setAttribute("stroke", "currentColor");
        corners.setAttribute("stroke-width", "2.5");
        svg.append(corners);
        return svg;
    }

    // --- The buttons ---
    // `press`: the key goes at the touch, for the turns in play; the others
    // go as the finger lifts, in the same handler that lets the sound start,
    // so the first tap's tones are heard from their start.
    const layout = {
        "pad-left": [
            [["ESC", "exit", "\x1b"], ["?", "help", "?"]],
            ["ENTER", "new game", "\r"],
            ["↶", "turn left", "Insert", "press"],
        ],
        "pad-right": [
            [[fullscreenIcon(), "full screen", null, "fullscreen"]],
            ["SPACE", "pause, go on", " "],
            ["↷", "turn right", "Delete", "press"],
        ],
    };

    function makeButton([label, purpose, key, kind = "release"]) {
        const button = document.createElement("button");
        button.type = "button";
        button.tabIndex = -1;  // the keyboard's SPACE and ENTER stay the game's
        button.append(label);
        const small = document.createElement("small");
        small.textContent = purpose;
        button.append(small);
        button.setAttribute("aria-label", typeof label === "string" && /\w/.test(label) ? `${label}, ${purpose}` : purpose);
        button.dataset.kind = kind;
        if (key !== null) button.dataset.key = key;
        if (kind === "press") button.classList.add("turn");
        return button;
    }

    for (const [id, rows] of Object.entries(layout)) {
        const pad = document.createElement("div");
        pad.id = id;
        pad.className = "pad";
        for (const row of rows) {
            if (Array.isArray(row[0])) {
                const line = document.createElement("div");
                line.className = "pad-row";
                for (const item of row) line.append(makeButton(item));
                pad.append(line);
            } else {
                pad.append(makeButton(row));
            }
        }
        game.append(pad);
    }
    const legend = document.createElement("div");
    legend.id = "touch-legend";
    legend.dataset.hint = "Swipe on the picture to steer";
    legend.textContent = legend.dataset.hint;
    game.append(legend);

    // --- Full screen, where the browser offers it ---
    const fullscreenButton = game.querySelector('[data-kind="fullscreen"]');
    const fullscreenOffered = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    const inFullscreen = () => Boolean(document.fullscreenElement || document.webkitFullscreenElement);
    fullscreenButton.hidden = !fullscreenOffered;
    // Where there is none (Safari on an iPhone), the page gets the whole
    // screen as an app on the home screen: a line in the button's place
    // says so, unless it is one already.
    const standalone = navigator.standalone === true ||
        (window.matchMedia && window.matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches);
    if (!fullscreenOffered && !standalone) {
        const hint = document.createElement("p");
        hint.id = "home-screen-hint";
        hint.setAttribute("aria-label", "For full screen, add the page to the Home Screen");
        hint.append(fullscreenIcon(), "Add to Home Screen");
        fullscreenButton.after(hint);
    }
    function toggleFullscreen() {
        const done = inFullscreen()
            ? (document.exitFullscreen || document.webkitExitFullscreen).call(document)
            : (root.requestFullscreen || root.webkitRequestFullscreen).call(root, { navigationUI: "hide" });
        if (done && done.catch) done.catch(() => {});
    }
    function showFullscreenState() {
        // Back (or Esc) leaves full screen too, as the browser has it.
        fullscreenButton.querySelector("small").textContent = inFullscreen() ? "leave · or Back" : "full screen";
    }
    document.addEventListener("fullscreenchange", showFullscreenState);
    document.addEventListener("webkitfullscreenchange", showFullscreenState);

    // --- Shown on a touch screen, hidden by a key ---
    function showControls(on) {
        root.classList.toggle("touch", on);
    }
    showControls(window.matchMedia && window.matchMedia("(pointer: coarse)").matches);
    window.addEventListener("keydown", () => showControls(false), true);
    window.addEventListener("pointerdown", (event) => {
        if (event.pointerType !== "mouse") showControls(true);
    }, true);

    // --- Fingers on the page ---
    // A finger on a button works that button; anywhere else it swipes.
    const fingers = new Map();  // pointerId -> { button } or { x, y, heading }

    function swipeAlong(finger, x, y) {
        const dx = x - finger.x, dy = y - finger.y;
        if (Math.max(Math.abs(dx), Math.abs(dy)) < swipeTravel) return;
        const heading = Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? "right" : "left") : (dy > 0 ? "down" : "up");
        // Each turn of the finger is one key, and a finger running on the
        // same way gives no more: the next swipe starts from here.
        if (heading !== finger.heading) page.giveKeyOf(swipeKeys[heading]);
        finger.heading = heading;
        finger.x = x;
        finger.y = y;
    }

    function release(button, event) {
        button.classList.remove("held");
        if (button.dataset.kind === "press" || page.tookGesture(event)) return;
        // A finger that slid off the button before lifting has changed its mind.
        const box = button.getBoundingClientRect();
        if (event.type === "pointercancel" || event.clientX < box.left || event.clientX > box.right ||
            event.clientY < box.top || event.clientY > box.bottom) {
            return;
        }
        if (button.dataset.kind === "fullscreen") toggleFullscreen();
        else page.giveKey(button.dataset.key);
    }

    game.addEventListener("pointerdown", (event) => {
        if (event.pointerType === "mouse" && event.button !== 0) return;
        const button = event.target.closest(".pad button");
        if (button) {
            button.classList.add("held");
            fingers.set(event.pointerId, { button });
            if (button.dataset.kind === "press") page.giveKeyOf(keyOf(button.dataset.key));
        } else if (event.pointerType !== "mouse") {
            // The mouse on the desktop's picture does nothing, as before.
            fingers.set(event.pointerId, { x: event.clientX, y: event.clientY, heading: null });
        }
    });
    game.addEventListener("pointermove", (event) => {
        const finger = fingers.get(event.pointerId);
        if (!finger || finger.button) return;
        // Every sample of a quick flick, not only the last of each frame.
        const samples = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
        for (const sample of samples.length ? samples : [event]) swipeAlong(finger, sample.clientX, sample.clientY);
    });
    function lift(event) {
        const finger = fingers.get(event.pointerId);
        fingers.delete(event.pointerId);
        // The lift is where browsers let a touch start the sound.
        if (event.type === "pointerup" && !page.tookGesture(event)) page.wakeAudio();
        if (finger && finger.button) release(finger.button, event);
    }
    game.addEventListener("pointerup", lift);
    game.addEventListener("pointercancel", lift);

    // For browsers that do not know touch-action: no scrolling or zooming.
    const noDefault = (event) => {
        if (event.cancelable) event.preventDefault();
    };
    // Browsers that only let sound start inside a touch's own handler.
    game.addEventListener("touchend", (event) => {
        page.wakeAudio();
        noDefault(event);  // no mouse events and clicks made up after it
    }, { passive: false });
    game.addEventListener("touchstart", noDefault, { passive: false });
    game.addEventListener("touchmove", noDefault, { passive: false });
    game.addEventListener("contextmenu", noDefault);
    document.addEventListener("gesturestart", noDefault);  // pinch zoom where touch-action is unknown
    document.addEventListener("dblclick", noDefault);

    // A short buzz with the crash, on a touch screen that can.
    page.onEvent = (name) => {
        if (name === "crash" && root.classList.contains("touch") && navigator.vibrate) {
            navigator.vibrate(crashBuzzMs);
        }
    };
})();
