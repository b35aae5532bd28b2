// The page around the game: the keys for it, the game's waits, what the
// hold (console/hold.h, in the program) learns of where the player is, the
// end of the program, and a hook that lets a test read the screen's cells
// and the tones the speaker scheduled. It joins the picture (frames.js),
// the speaker (sound.js) and the notices (notices.js) to the program.
// The game's program (crawlie.js) calls `Module.page`; the
// page's other inputs (touch.js) hand their keys over through `crawliePage`.
"use strict";

(() => {
    // --- Keys ---
    // Each key goes to the program at once, which keeps those typed ahead.
    // The key table is the program's, and so is the queue: what comes
    // before it runs waits here.
    const early = [];
    let breakPressed = false;  // Ctrl+Break: the game ends at its next step
    let ended = false;
    let running = false;  // the program is loaded and has started
    let replayBytes = null;  // the replay the page's link holds

    const hook = {
        frames: 0,       // frames drawn
        blinkWakeups: 0, // timers set for a blink edge
        tones: [],       // each tone as scheduled on the audio clock
        missedTones: [], // tones not heard: over before the sound could start
        audioRan: null,  // the audio clock and the page's when sound first ran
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
            return { glyphs, attributes };
        },
        audioAllowed() {
            return sound.allowed();
        },
        audioState() {
            return sound.state();
        },
        soundWanted() {
            return sound.wanted();
        },
        held() {
            return held();
        },
        awake() {
            return awake.locked();
        },
        // The replay the end notice offers, as text, and its link.
        replay: null,
        replayLink: null,
        // Called at each screen the game shows, for a test that must see
        // every one.
        onShow: null,
    };

    const held = () => running && Module._crawlie_held() !== 0;
    const frames = crawlieFrames.create(document.getElementById("screen"), held, hook);
    const sound = crawlieSound.create(document.getElementById("sound"), hook, () => keysLine.show());
    const keysLine = crawlieNotices.keysLine(document.getElementById("keys"), sound, () => replayBytes !== null);
    const awake = crawlieAwake.create();
    const notices = crawlieNotices.create(hook, () => {
        ended = true;
        awake.stop();
    });
    let pads = null;  // looks for gamepads (gamepad.js), made below

    // --- Where the player is, for the hold ---
    // Away while the tab is hidden or the window has lost the focus (only a
    // blur says so, not a guess at the start). The hold's numbers for why
    // the player is away, the part of a gesture and its fate (console/hold.h),
    // named once here; a unit test holds them to the hold's own.
    const hold = { hidden: 1, unfocused: 4, press: 0, lift: 1, click: 2, other: 3, stops: 1, goesOnTaken: 2 };
    let blurred = false;
    const reportAway = (why, away) => {
        if (running) Module._crawlie_hold_away(why, away ? 1 : 0);
    };
    const reportVisibility = () => reportAway(hold.hidden, document.visibilityState === "hidden");
    const reportFocus = (focused) => {
        blurred = !focused;
        reportAway(hold.unfocused, blurred);
    };
    window.addEventListener("blur", () => reportFocus(false));
    window.addEventListener("focus", () => reportFocus(true));
    document.addEventListener("visibilitychange", reportVisibility);
    // Clicks and taps are seen first here, before anything else on the
    // page: the hold takes the one that goes on and the rest of its gesture.
    // A finger's lift goes on to the touch controls all the same, marked as
    // taken, so that a button pressed before the hold is let go of without
    // giving its key.
    const gestureParts = { pointerdown: hold.press, pointerup: hold.lift, pointercancel: hold.lift, click: hold.click };
    const taken = new WeakSet();
    const gesture = (event) => {
        if (!running) return;
        const fate = Module._crawlie_hold_gesture(gestureParts[event.type] ?? hold.other);
        if (fate === hold.goesOnTaken) taken.add(event);
        if (fate !== hold.stops) return;
        if (event.cancelable) event.preventDefault();
        event.stopImmediatePropagation();
    };
    for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup", "click"]) {
        window.addEventListener(type, gesture, { capture: true, passive: false });
    }

    // --- The game's waits ---
    // One wait at a time: it ends at its time (none: -1), at the hold's word,
    // and, if `atKey`, at a key or Ctrl+Break; it gives 1 for a key.
    let endWait = null;
    let endsAtKey = false;
    function waitFor(milliseconds, atKey) {
        return new Promise((resolve) => {
            endsAtKey = atKey;
            const timer = milliseconds >= 0 ? setTimeout(() => endWait(0), milliseconds) : null;
            endWait = (byKey) => {
                clearTimeout(timer);
                endWait = null;
                resolve(byKey);
            };
        });
    }
    // The hold's word: the wait looks at it again.
    function holdChanged() {
        frames.request();
        if (endWait) endWait(0);
    }

    // A key text for the game, from the keyboard, the touch controls or a
    // pad; the first one after a hold only goes on.
    function giveKey(text) {
        if (ended) return;
        sound.wake();
        pads.look();
        if (running && Module._crawlie_hold_input()) return;
        const key = crawlieKeys.keyNumber(text);
        if (running) Module._crawlie_hand_key(key);
        else early.push(() => Module._crawlie_hand_key(key));
        wakeGame();
    }

    // A game waiting for a key looks again: at a key, or at Ctrl+Break.
    function wakeGame() {
        if (endWait && endsAtKey) endWait(1);
    }

    // A key event's text for the game, from the keyboard or the touch
    // controls; null for none, or while it waits for the program.
    function giveKeyOf(event) {
        if (!running) {
            early.push(() => giveKeyOf(event));
            return null;
        }
        const text = crawlieKeys.keyText(event);
        if (text !== null) giveKey(text);
        return text;
    }

    function onKeyDown(event) {
        if (ended) return;
        if (crawlieKeys.isBreak(event)) {
            event.preventDefault();
            breakPressed = true;
            wakeGame();
            return;
        }
        // Arrows and SPACE must not scroll the page.
        if (giveKeyOf(event) !== null) event.preventDefault();
    }

    function stopAll() {
        hook.ended = true;
        frames.stop();
        sound.stop();
    }

    const page = {
        sleep(milliseconds) {
            // A step of play is no reason to look for a pad: listening sets
            // the browser polling for pads hundreds of times a second.
            awake.playing();
            return waitFor(milliseconds, false);
        },
        // A sleep that a key (or Ctrl+Break) ends early; the program has
        // looked for a key already.
        sleepOrKey(milliseconds) {
            if (breakPressed) return Promise.resolve(1);
            return waitFor(milliseconds, true);
        },
        awaitKey() {
            awake.waiting();
            return waitFor(-1, true);
        },
        // Held: the game waits for the player to go on.
        awaitGoOn: () => waitFor(-1, false),
        holdBegan() {
            awake.stop();
            if (pads) pads.rest();
            sound.hush();
            holdChanged();
        },
        holdEnded: holdChanged,
        holdBack: () => frames.request(),
        breakPressed() {
            return breakPressed;
        },
        screenChanged() {
            frames.request();
            if (hook.onShow) hook.onShow();
        },
        audioNow: () => sound.now(),
        awaitAudio: () => sound.awaitClock(),
        tone: (hertz, start, stop, continues, gameStart, gameLength) =>
            sound.tone(hertz, start, stop, continues, gameStart, gameLength),
        toneMissed: (hertz, gameStart, gameLength) => sound.missed(hertz, gameStart, gameLength),
        gameEnded(replay) {
            stopAll();
            notices.show("The game has ended.", true, replay);
        },
        replayEnded(note) {
            stopAll();
            notices.show(("The replay has ended. " + note).trim(), true, replayBytes);
        },
        cannotShow(why) {
            notices.show("Crawlie cannot be shown: " + why, false);
        },
        cannotPlay(why) {
            notices.show("Crawlie cannot play this replay: " + why, true);
        },
        gameOver(replay) {
            notices.offerRun(replay);
        },
        caption: (words) => keysLine.caption(words),
        // The game's moment, by name and number: its keys from now on.
        keysNow(name, number) {
            notices.offerReplayFile(name === "title" && !replayBytes);
            if (name !== "gameOver" && name !== "exitQuestion") notices.withdrawRun();
            keysLine.moment(number);
        },
        // An event of the game by name ("crash"), for the page's other scripts.
        gameEvent: (name) => crawliePage.onEvent && crawliePage.onEvent(name),
        // The replay in the page's link, once read: its length, -1 when
        // there is none, -2 when it cannot be read (the page says why).
        async replayLength() {
            if (!crawlieReplayLink.hasReplay(location.hash)) return -1;
            const read = await crawlieReplayLink.unpack(location.hash, Module._crawlie_longest_replay());
            if (read.error) {
                notices.show("Crawlie cannot play this replay: " + read.error, true);
                return -2;
            }
            replayBytes = read.bytes;
            return replayBytes.length;
        },
        replayCopy(heap, into) {
            heap.set(replayBytes, into);
        },
    };

    window.addEventListener("keydown", onKeyDown);
    pads = crawliePads.create(giveKey, (connected) => keysLine.pad(connected));
    // A tap or a click anywhere is a reason to look for a pad a while.
    window.addEventListener("pointerdown", () => pads.look(), true);
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "visible") pads.look();
    });

    // For the page's other inputs: a key for the game, a gesture's chance to
    // start the sound, and a word of what happens in the game.
    const crawliePage = {
        giveKey,
        giveKeyOf,
        wakeAudio: () => sound.wake(),
        tookGesture: (event) => taken.has(event),
        onEvent: null,
    };

    window.crawliePage = crawliePage;
    window.crawlie = hook;
    window.Module = {
        page,
        onRuntimeInitialized() {
            running = true;
            reportVisibility();
            reportAway(hold.unfocused, blurred);
            keysLine.show();
            early.splice(0).forEach((give) => give());
        },
        onAbort(what) {
            notices.show("Crawlie stopped: " + what, true);
        },
    };
})();
