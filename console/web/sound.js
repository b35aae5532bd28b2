// The speaker through Web Audio: square waves placed on the audio clock,
// the clock started at the player's first gesture (as browsers insist) and
// stopped again while all is quiet, and the switch that turns the sound off
// for this visit and the next.
"use strict";

const crawlieSound = (() => {
    // What the audio clock reads for the game before there is one to place
    // tones on: none at all, or one the player has asked to start, for which
    // the game waits at its next tone.
    const noSound = -1, audioStarting = -2;
    // Some browsers start the clock a second or more after the gesture that
    // asked for it. The game waits for it this long after that gesture, and
    // then plays on without sound (until the clock runs after all).
    const mostAudioWaitMs = 2000;
    // The audio clock is stopped this long after the last tone: a running
    // clock costs the tab CPU even while it renders silence.
    const quietSeconds = 2;
    const mostRecorded = 4096;
    // Sound on or off, as the player last chose on this browser. Off, the
    // page never starts the audio clock, and the game keeps its own pace.
    const soundChoice = "crawlie.sound";

    // `hook` keeps the tones scheduled and missed, and when the clock first
    // ran; `changed()` is called when what the keys line says of the sound
    // may have changed.
    function create(soundButton, hook, changed) {
        let audio = null;
        let volume = null;
        let sounding = null;  // the oscillator of the last tone, while it may go on
        const oscillators = new Set();  // every tone not ended yet
        let audioAllowed = false;  // the browser has let the audio clock run once
        let audioAskedAt = 0;  // the latest gesture that asked for the first start
        let soundGaveUp = false;
        let quietTimer = null;
        let soundWanted = true;
        try {
            soundWanted = localStorage.getItem(soundChoice) !== "off";
        } catch (e) {
            // no storage here (a private window, a file's page): sound on
        }

        // Browsers allow sound only after the player has done something: the
        // first key or touch starts the audio clock (inside its own handler, as
        // some browsers insist), and until then tones go unheard.
        function wake() {
            if (!soundWanted) return;
            if (!audio) {
                const Context = window.AudioContext || window.webkitAudioContext;
                if (!Context) return;
                try {
                    audio = new Context();
                } catch (e) {
                    return;
                }
                volume = audio.createGain();
                volume.gain.value = 0.22;  // loud enough, far from clipping
                volume.connect(audio.destination);
                audio.onstatechange = () => clockRuns();
            }
            if (!audioAllowed) audioAskedAt = performance.now();
            if (resting(audio)) audio.resume().catch(() => {});
        }

        // A clock that waits to be resumed: suspended (by the page, or before
        // the first gesture), or interrupted (iOS, by a call, an alarm or the
        // phone locked) and not resumed by the browser on its own.
        function resting(context) {
            return context.state === "suspended" || context.state === "interrupted";
        }

        // Whether the audio clock has run. It has once it moves: some browsers
        // say "running" a good while before their clock leaves zero.
        function clockRuns() {
            if (audioAllowed) return true;
            if (!audio || audio.state !== "running" || !(audio.currentTime > 0)) return false;
            audioAllowed = true;
            hook.audioRan = { audio: audio.currentTime, game: performance.now() * 1000 };
            changed();
            return true;
        }

        // Resolves once the audio clock runs, or gives up on it. Nothing says
        // when a clock leaves zero, so it is looked at a few times a second,
        // only while the game waits (2 s at most).
        function awaitClock() {
            if (clockRuns() || soundGaveUp) return Promise.resolve();
            return new Promise((resolve) => {
                const look = () => {
                    if (soundWanted && !clockRuns() && performance.now() < audioAskedAt + mostAudioWaitMs) return;
                    clearInterval(looking);
                    if (!audioAllowed && soundWanted) {
                        soundGaveUp = true;
                        changed();
                    }
                    resolve();
                };
                const looking = setInterval(look, 20);
            });
        }

        function quietenLater(stop) {
            if (quietTimer !== null) clearTimeout(quietTimer);
            const wait = (stop - audio.currentTime + quietSeconds) * 1000;
            quietTimer = setTimeout(() => {
                quietTimer = null;
                if (audio.state === "running") audio.suspend().catch(() => {});
            }, Math.max(0, wait));
        }

        // The game held while the player looks away: its sleep stops, and the
        // tones stop with it.
        function hush() {
            if (!audio) return;
            const now = audio.currentTime;
            for (const oscillator of oscillators) oscillator.stop(now);
            sounding = null;  // the next tone starts a wave of its own
            if (quietTimer !== null) clearTimeout(quietTimer);
            quietTimer = null;
            if (audio.state === "running") audio.suspend().catch(() => {});
        }

        // The audio clock, -1 while there may be no sound, or -2 while it
        // starts for the first time (or never did). A clock stopped for quiet is started
        // again; a tone placed on it meanwhile sounds once it runs, a moment
        // late.
        function now() {
            if (!soundWanted || !audio || audio.state === "closed") return noSound;
            if (!clockRuns()) return audioStarting;
            if (resting(audio)) audio.resume().catch(() => {});
            return audio.currentTime;
        }

        // A square wave from `start` to `stop` on the audio clock. A tone
        // that continues the last one changes that oscillator's frequency
        // at its start, so the wave runs on without a click.
        function tone(hertz, start, stop, continues, gameStart, gameLength) {
            let oscillator = continues ? sounding : null;
            if (oscillator) {
                oscillator.frequency.setValueAtTime(hertz, start);
            } else {
                oscillator = audio.createOscillator();
                oscillator.type = "square";
                oscillator.frequency.setValueAtTime(hertz, start);
                oscillator.connect(volume);
                oscillator.start(start);
                oscillators.add(oscillator);
                oscillator.onended = () => {
                    oscillators.delete(oscillator);
                    oscillator.disconnect();
                    if (sounding === oscillator) sounding = null;
                };
            }
            oscillator.stop(stop);  // the last call to stop is the one that holds
            sounding = oscillator;
            quietenLater(stop);
            if (hook.tones.length >= mostRecorded) hook.tones.shift();
            hook.tones.push({ hertz, start, stop, continues, gameStart, gameLength });
        }

        // A tone the game started that is not heard; one the player switched
        // off is not missed.
        function missed(hertz, gameStart, gameLength) {
            if (!soundWanted) return;
            if (hook.missedTones.length >= mostRecorded) hook.missedTones.shift();
            hook.missedTones.push({ hertz, gameStart, gameLength });
        }

        // The game has ended: the clock stops for good.
        function stop() {
            if (quietTimer !== null) clearTimeout(quietTimer);
            if (audio) audio.close().catch(() => {});
        }

        // The sound's switch: off stops what sounds and lets the audio clock
        // rest; on starts it, this press being the gesture browsers ask for.
        function showChoice() {
            soundButton.textContent = soundWanted ? "Sound on" : "Sound off";
            soundButton.setAttribute("aria-pressed", String(soundWanted));
        }
        function choose(on) {
            soundWanted = on;
            try {
                localStorage.setItem(soundChoice, on ? "on" : "off");
            } catch (e) {
                // kept for this visit only
            }
            showChoice();
            changed();
            if (on) wake();
            else hush();
        }
        showChoice();
        // At the press's lift, for the mouse and a finger alike (the touch
        // controls keep taps from turning into clicks).
        // A press never moves the focus there, so SPACE and ENTER stay the game's.
        soundButton.addEventListener("mousedown", (event) => event.preventDefault());
        soundButton.addEventListener("pointerup", (event) => {
            if (event.pointerType === "mouse" && event.button !== 0) return;
            choose(!soundWanted);
        });

        return {
            wake, awaitClock, hush, now, tone, missed, stop,
            wanted: () => soundWanted,
            allowed: () => audioAllowed,
            // The browser did not start the clock in time, and has not since.
            gaveUp: () => soundGaveUp && !audioAllowed,
            state: () => (audio ? audio.state : "none"),
        };
    }

    return { create };
})();
