// Keeping the phone's screen on while the worm moves: a screen wake lock
// (navigator.wakeLock), asked for while the game plays, and let go when it
// holds, ends, or has waited at a pause or a prompt for over a minute. The
// browser lets it go by itself when the tab hides; play going on takes it
// again.
"use strict";

const crawlieAwake = (() => {
    const pauseMs = 60 * 1000;

    function create(nav = navigator, timers = globalThis) {
        let wanted = false;
        let lock = null;      // the lock held, once the browser gave it
        let asking = false;   // a request not answered yet
        let refused = false;  // not asked again until play starts afresh
        let pauseTimer = null;

        function stopWaiting() {
            if (pauseTimer !== null) timers.clearTimeout(pauseTimer);
            pauseTimer = null;
        }

        function letGo() {
            wanted = false;
            refused = false;
            if (lock) {
                const held = lock;
                lock = null;
                held.release().catch(() => {});
            }
        }

        function take() {
            if (lock || asking || refused || !nav.wakeLock) return;
            asking = true;
            nav.wakeLock.request("screen").then((given) => {
                asking = false;
                if (!wanted) {
                    given.release().catch(() => {});
                    return;
                }
                lock = given;
                given.addEventListener("release", () => {
                    if (lock === given) lock = null;
                });
            }, () => {
                // Hidden, low on battery, or not allowed: not at every step.
                asking = false;
                refused = true;
            });
        }

        return {
            // The game's clock runs: at every step.
            playing() {
                stopWaiting();
                wanted = true;
                take();
            },
            // The game waits for a key: a pause or a prompt.
            waiting() {
                if (!wanted || pauseTimer !== null) return;
                pauseTimer = timers.setTimeout(() => {
                    pauseTimer = null;
                    letGo();
                }, pauseMs);
            },
            // Held, or the game is over.
            stop() {
                stopWaiting();
                letGo();
            },
            locked: () => lock !== null,
        };
    }

    return { create, pauseMs };
})();

if (typeof module !== "undefined") module.exports = crawlieAwake;
