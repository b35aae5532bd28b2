// Holding the game while the player looks away from the page: while the tab
// is hidden or its window has lost the focus, the game's sleep (its clock)
// stops where it is, the speaker rests, and the picture shows dimmed with
// the held notice. The first key, click or tap at the page goes on, and the
// sleep starts afresh with its whole length. Prompts wait for a key anyway
// and are not held.
"use strict";

const crawlieHold = (() => {
    // `page.hush()` stops the sound and lets the audio clock rest;
    // `page.redraw()` asks for a frame (the held one while held).
    function create(page, win = window, doc = document) {
        let held = false;
        let blurred = false;  // only a blur, not a guess at the start, says so
        let sleeping = null;  // the game's sleep: { milliseconds, resolve, timer }
        let swallowing = false;  // the rest of the gesture that went on

        const away = () => doc.visibilityState === "hidden" || blurred;

        function wake() {
            const sleep = sleeping;
            sleeping = null;
            sleep.resolve();
        }

        function begin() {
            held = true;
            clearTimeout(sleeping.timer);
            sleeping.timer = null;
            page.hush();
            page.redraw();
        }

        function goOn() {
            held = false;
            sleeping.timer = setTimeout(wake, sleeping.milliseconds);
            page.redraw();
        }

        function lookedAway() {
            if (sleeping && !held && away()) begin();
        }

        function sleep(milliseconds) {
            return new Promise((resolve) => {
                sleeping = { milliseconds, resolve, timer: null };
                if (away()) begin();
                else sleeping.timer = setTimeout(wake, milliseconds);
            });
        }

        // A wait that also ends at a key ends now; a held one stays held.
        function wakeEarly() {
            if (sleeping && !held) {
                clearTimeout(sleeping.timer);
                wake();
            }
        }

        // A key (or a pad's button): true when the hold takes it, and the
        // game must not see it. The first one while the player is back goes on.
        function takesInput() {
            if (!held) return false;
            if (!away()) goOn();
            return true;
        }

        win.addEventListener("blur", () => {
            blurred = true;
            lookedAway();
        });
        // Back at the page, the held picture is drawn again: the tab shows
        // and the window has the focus, whichever of the two comes last.
        function cameBack() {
            if (held && !away()) page.redraw();
        }
        win.addEventListener("focus", () => {
            blurred = false;
            cameBack();
        });
        doc.addEventListener("visibilitychange", () => {
            if (away()) lookedAway();
            else cameBack();
        });

        // Clicks and taps are seen first here, before anything else on the
        // page; the one that goes on, and the rest of its gesture, stay here.
        // A finger's lift or cancel goes on to the touch controls all the
        // same, marked as taken, so that a button pressed before the hold
        // is let go of without giving its key.
        const taken = new WeakSet();
        const gesture = (event) => {
            if (event.type === "pointerdown" && !held) swallowing = false;
            if (event.type === "pointerdown" && held) {
                takesInput();
                swallowing = !held;
            }
            if (!held && !swallowing) return;
            if (event.type === "click") swallowing = false;
            if (event.type === "pointerup" || event.type === "pointercancel") {
                taken.add(event);
                return;
            }
            if (event.cancelable) event.preventDefault();
            event.stopImmediatePropagation();
        };
        for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup", "click"]) {
            win.addEventListener(type, gesture, { capture: true, passive: false });
        }

        // Whether the hold took this lift: it lets go, and gives nothing.
        const took = (event) => taken.has(event);
        return { sleep, wakeEarly, takesInput, took, held: () => held };
    }

    return { create };
})();

if (typeof module !== "undefined") module.exports = crawlieHold;
