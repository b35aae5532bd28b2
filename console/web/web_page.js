// The page around the game: the canvas the picture goes on, the keyboard,
// the speaker through Web Audio, the end of the program, and a hook that
// lets a test read the screen's cells and the tones the speaker scheduled.
// The game's program (crawlie.js) calls `Module.page`; the
// page's other inputs (touch.js) hand their keys over through `crawliePage`.
"use strict";

(() => {
    const canvas = document.getElementById("screen");
    const picture = canvas.getContext("2d", { alpha: false });
    const pictureBytes = 320 * 200 * 4;

    // --- Keys ---
    // Keys wait here until the game polls; a burst beyond this is dropped,
    // as the PC's type-ahead buffer drops what does not fit.
    const mostWaiting = 64;
    const waiting = [];
    let keyArrived = null;  // resolves the game's wait for a key
    let breakPressed = false;  // Ctrl+Break: the game ends at its next step
    let ended = false;
    let running = false;  // the program is loaded and has started

    // --- Frames ---
    let framePending = false;
    let blinkTimer = null;

    // --- Sound ---
    let audio = null;
    let volume = null;
    let sounding = null;  // the oscillator of the last tone, while it may go on
    const oscillators = new Set();  // every tone not ended yet
    let audioAllowed = false;  // the browser has let the audio clock run once
    // What the audio clock reads for the game before there is one to place
    // tones on: none at all, or one the player has asked to start, whose
    // tones the game keeps until it runs.
    const noSound = -1, audioStarting = -2;
    let quietTimer = null;
    // The audio clock is stopped this long after the last tone: a running
    // clock costs the tab CPU even while it renders silence.
    const quietSeconds = 2;
    const mostRecorded = 4096;

    const hook = {
        frames: 0,       // frames drawn
        blinkWakeups: 0, // timers set for a blink edge
        tones: [],       // each tone as scheduled on the audio clock
        missedTones: [], // tones not heard: over before the sound could start
        audioRan: null,  // the audio clock and the game's when sound first ran
        ended: false,
        cells() {
            const at = running ? Module._crawlie_shown_cells() : 0;
            if (!at) return null;
            const bytes = Module.HEAPU8.subarray(at, at + 2000);
            const glyphs = [], attributes = [];
            for (let i = 0; i < 2000; i += 2) {
                glyphs.push(bytes[i]);
                attributes.push(bytes[i + 1]);
            }
            return { glyphs, attributes, blanked: Module._crawlie_shown_blanked() !== 0 };
        },
        audioAllowed() {
            return audioAllowed;
        },
        audioState() {
            return audio ? audio.state : "none";
        },
        held() {
            return hold.held();
        },
    };

    function drawFrame() {
        framePending = false;
        if (blinkTimer !== null) {
            clearTimeout(blinkTimer);
            blinkTimer = null;
        }
        let untilBlink = -1;
        if (hold.held()) Module._crawlie_draw_held_frame();
        else untilBlink = Module._crawlie_draw_frame();
        const at = Module._crawlie_frame_bytes();
        if (at) {
            const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, at, pictureBytes);
            picture.putImageData(new ImageData(bytes, 320, 200), 0, 0);
            ++hook.frames;
        }
        // Nothing else wakes the page while the picture holds still.
        if (untilBlink >= 0) {
            ++hook.blinkWakeups;
            blinkTimer = setTimeout(() => {
                blinkTimer = null;
                requestFrame();
            }, Math.ceil(untilBlink));
        }
    }

    function requestFrame() {
        if (framePending) return;
        framePending = true;
        requestAnimationFrame(drawFrame);
    }

    // Browsers allow sound only after the player has done something: the
    // first key or touch starts the audio clock (inside its own handler, as
    // some browsers insist), and until then tones go unheard.
    function wakeAudio() {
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
            audio.onstatechange = () => {
                // The tones the game started meanwhile go onto the clock now.
                if (audio.state === "running" && firstRun() && running && !ended) {
                    Module._crawlie_audio_runs();
                }
            };
        }
        if (audio.state === "suspended") audio.resume().catch(() => {});
    }

    // Whether the audio clock runs for the first time.
    function firstRun() {
        if (audioAllowed) return false;
        audioAllowed = true;
        hook.audioRan = { audio: audio.currentTime, game: performance.now() * 1000 };
        return true;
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
    const hold = crawlieHold.create({ hush, redraw: () => requestFrame() });

    // A key text for the game, from the keyboard, the touch controls or a
    // pad; the first one after a hold only goes on.
    function giveKey(text) {
        if (ended) return;
        wakeAudio();
        if (hold.takesInput()) return;
        if (waiting.length < mostWaiting) waiting.push(crawlieKeys.keyNumber(text));
        wakeGame();
    }

    // A game waiting for a key looks again: at a key, or at Ctrl+Break.
    function wakeGame() {
        if (keyArrived) {
            const resolve = keyArrived;
            keyArrived = null;
            resolve();
        }
    }

    function onKeyDown(event) {
        if (ended) return;
        if (crawlieKeys.isBreak(event)) {
            event.preventDefault();
            breakPressed = true;
            wakeGame();
            return;
        }
        const text = crawlieKeys.keyText(event);
        if (text === null) return;
        event.preventDefault();  // arrows and SPACE must not scroll the page
        giveKey(text);
    }

    function showNotice(text, offerRestart) {
        ended = true;
        document.getElementById("game").hidden = true;
        const notice = document.getElementById("notice");
        document.getElementById("notice-text").textContent = text;
        const again = document.getElementById("again");
        again.hidden = !offerRestart;
        notice.hidden = false;
        if (offerRestart) again.focus();
    }

    const page = {
        sleep(milliseconds) {
            return hold.sleep(milliseconds);
        },
        awaitKey() {
            if (waiting.length) return Promise.resolve();
            return new Promise((resolve) => {
                keyArrived = resolve;
            });
        },
        takeKey() {
            return waiting.length ? waiting.shift() : -1;
        },
        breakPressed() {
            return breakPressed;
        },
        screenChanged() {
            requestFrame();
        },
        // The audio clock, -1 while there may be no sound, or -2 while it
        // starts for the first time. A clock stopped for quiet is started
        // again; a tone placed on it meanwhile sounds once it runs, a moment
        // late.
        audioNow() {
            if (!audio || audio.state === "closed") return noSound;
            if (audio.state === "running") firstRun();
            if (!audioAllowed) return audioStarting;
            if (audio.state === "suspended") audio.resume().catch(() => {});
            return audio.currentTime;
        },
        // A square wave from `start` to `stop` on the audio clock. A tone
        // that continues the last one changes that oscillator's frequency
        // at its start, so the wave runs on without a click.
        tone(hertz, start, stop, continues, gameStart, gameLength) {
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
            if (crawliePage.onTone) crawliePage.onTone(hertz);
        },
        // A tone the game started that is not heard (hertz 0: one of many
        // that waited for the sound to start, let go unnamed).
        toneMissed(hertz, gameStart, gameLength) {
            if (hook.missedTones.length >= mostRecorded) hook.missedTones.shift();
            hook.missedTones.push({ hertz, gameStart, gameLength });
        },
        gameEnded() {
            hook.ended = true;
            if (blinkTimer !== null) clearTimeout(blinkTimer);
            if (quietTimer !== null) clearTimeout(quietTimer);
            if (audio) audio.close().catch(() => {});
            showNotice("The game has ended.", true);
        },
        cannotShow(why) {
            showNotice("Crawlie cannot be shown: " + why, false);
        },
    };

    document.getElementById("again").addEventListener("click", () => location.reload());
    window.addEventListener("keydown", onKeyDown);
    // With a pad connected the keys line names its buttons instead.
    const keysLine = document.getElementById("keys");
    const keyboardKeys = keysLine.innerHTML;
    crawliePads.create(giveKey, (connected) => {
        if (connected) keysLine.textContent = crawliePads.keysLine;
        else keysLine.innerHTML = keyboardKeys;
    });

    // For the page's other inputs: a key for the game, a gesture's chance to
    // start the sound, and a look at the tones as they start.
    const crawliePage = {
        giveKey,
        wakeAudio,
        onTone: null,
    };

    window.crawliePage = crawliePage;
    window.crawlie = hook;
    window.Module = {
        page,
        onRuntimeInitialized() {
            running = true;
        },
        onAbort(what) {
            showNotice("Crawlie stopped: " + what, true);
        },
    };
})();
