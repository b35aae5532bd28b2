// The page around the game: the canvas the picture goes on, the keyboard,
// the speaker through Web Audio (which the player can switch off, for this
// visit and the next), the end of the program, and a hook that
// lets a test read the screen's cells and the tones the speaker scheduled.
// The run's replay is offered at its end (saved as a file or as a link),
// and a page opened from such a link plays it (replay_link.js).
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
    // The key table is the program's: key events before it runs wait here.
    const early = [];
    let keyEndsSleep = false;  // the game's sleep ends at a key too
    let breakPressed = false;  // Ctrl+Break: the game ends at its next step
    let ended = false;
    let running = false;  // the program is loaded and has started

    // --- Frames ---
    let framePending = false;
    let image = null;          // the program's picture bytes, as the canvas takes them
    let wholePicture = true;   // the next frame puts all of the picture on the canvas
    // A canvas the browser dropped (to save memory) comes back blank.
    canvas.addEventListener("contextrestored", () => {
        wholePicture = true;
        requestFrame();
    });
    let blinkTimer = null;

    // --- Sound ---
    let audio = null;
    let volume = null;
    let sounding = null;  // the oscillator of the last tone, while it may go on
    const oscillators = new Set();  // every tone not ended yet
    let audioAllowed = false;  // the browser has let the audio clock run once
    // What the audio clock reads for the game before there is one to place
    // tones on: none at all, or one the player has asked to start, for which
    // the game waits at its next tone.
    const noSound = -1, audioStarting = -2;
    // Some browsers start the clock a second or more after the gesture that
    // asked for it. The game waits for it this long after that gesture, and
    // then plays on without sound (until the clock runs after all).
    const mostAudioWaitMs = 2000;
    let audioAskedAt = 0;  // the latest gesture that asked for the first start
    let soundGaveUp = false;
    let quietTimer = null;
    // The audio clock is stopped this long after the last tone: a running
    // clock costs the tab CPU even while it renders silence.
    const quietSeconds = 2;
    const mostRecorded = 4096;
    // Sound on or off, as the player last chose on this browser. Off, the
    // page never starts the audio clock, and the game keeps its own pace.
    const soundChoice = "crawlie.sound";
    let soundWanted = true;
    try {
        soundWanted = localStorage.getItem(soundChoice) !== "off";
    } catch (e) {
        // no storage here (a private window, a file's page): sound on
    }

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
            return { glyphs, attributes, blanked: Module._crawlie_shown_blanked() !== 0 };
        },
        audioAllowed() {
            return audioAllowed;
        },
        audioState() {
            return audio ? audio.state : "none";
        },
        soundWanted() {
            return soundWanted;
        },
        held() {
            return hold.held();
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
            // One ImageData over the program's bytes, made again only if
            // they moved; the canvas takes just the rectangle that changed
            // (all of it the first time, and after it lost its picture).
            if (!image || image.data.buffer !== Module.HEAPU8.buffer || image.data.byteOffset !== at) {
                image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, at, pictureBytes), 320, 200);
                wholePicture = true;
            }
            const rectangle = Module._crawlie_frame_changed();
            const changed = (i) => Module.HEAPU8[rectangle + 2 * i] | (Module.HEAPU8[rectangle + 2 * i + 1] << 8);
            if (wholePicture) picture.putImageData(image, 0, 0);
            else if (changed(2) > 0) picture.putImageData(image, 0, 0, changed(0), changed(1), changed(2), changed(3));
            wholePicture = false;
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
        if (soundGaveUp) showSoundOff(false);
        else showKeys();
        return true;
    }

    // Resolves once the audio clock runs, or gives up on it. Nothing says
    // when a clock leaves zero, so it is looked at a few times a second,
    // only while the game waits (2 s at most).
    function awaitAudio() {
        if (clockRuns() || soundGaveUp) return Promise.resolve();
        return new Promise((resolve) => {
            const look = () => {
                if (soundWanted && !clockRuns() && performance.now() < audioAskedAt + mostAudioWaitMs) return;
                clearInterval(looking);
                if (!audioAllowed && soundWanted) {
                    soundGaveUp = true;
                    showSoundOff(true);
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
    const awake = crawlieAwake.create();
    let pads = null;  // looks for gamepads (gamepad.js), made below
    const hold = crawlieHold.create({
        hush() {
            awake.stop();
            if (pads) pads.rest();
            hush();
        },
        redraw: () => requestFrame(),
    });

    // A key text for the game, from the keyboard, the touch controls or a
    // pad; the first one after a hold only goes on.
    function giveKey(text) {
        if (ended) return;
        wakeAudio();
        pads.look();
        if (hold.takesInput()) return;
        if (waiting.length < mostWaiting) waiting.push(crawlieKeys.keyNumber(text));
        wakeGame();
    }

    // A game waiting for a key looks again: at a key, or at Ctrl+Break.
    function wakeGame() {
        if (keyEndsSleep) hold.wakeEarly();
        if (keyArrived) {
            const resolve = keyArrived;
            keyArrived = null;
            resolve();
        }
    }

    // A key event's text for the game, from the keyboard or the touch
    // controls; null for none, or while it waits for the program.
    function giveKeyOf(event) {
        if (!running) {
            early.push(event);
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

    // The page without a replay's link: a new game.
    const pageAddress = location.href.split("#")[0];
    let replayBytes = null;  // the replay the page's link holds
    let offered = null;  // the replay the end notice offers, as bytes

    function showNotice(text, offerRestart, replay = null) {
        ended = true;
        offerReplayFile(false);
        awake.stop();
        document.getElementById("game").hidden = true;
        const notice = document.getElementById("notice");
        document.getElementById("notice-text").textContent = text;
        const again = document.getElementById("again");
        again.hidden = !offerRestart;
        offered = replay && replay.length ? replay : null;
        document.getElementById("replay-offer").hidden = !offered;
        // A browser that cannot deflate offers the file alone.
        const canLink = typeof CompressionStream !== "undefined";
        document.getElementById("copy-link").hidden = !canLink;
        if (offered) {
            hook.replay = new TextDecoder().decode(offered);
            if (canLink) {
                crawlieReplayLink.pack(offered).then((fragment) => {
                    hook.replayLink = pageAddress + fragment;
                }, () => {});
            }
        }
        notice.hidden = false;
        if (offerRestart) again.focus();
    }

    function saveReplay() {
        const url = URL.createObjectURL(new Blob([offered], { type: "text/plain" }));
        const link = document.createElement("a");
        link.href = url;
        link.download = crawlieReplayLink.fileName(new Date());
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    // --- The run offered at game over ---
    // Beside the picture, while the game over and its exit question stand
    // (the end notice then offers the whole run).
    const runOffer = document.getElementById("run-offer");
    function offerRun(replay) {
        offered = replay;
        hook.replay = new TextDecoder().decode(replay);
        document.getElementById("offer-said").textContent = "";
        document.getElementById("offer-link-field").hidden = true;
        document.getElementById("offer-link").hidden = typeof CompressionStream === "undefined";
        runOffer.hidden = false;
    }
    function withdrawRun() {
        runOffer.hidden = true;
    }

    // --- A replay file on the title ---
    // The title takes a saved replay, from the button's file picker or
    // dropped on the page, and plays it as its link does: the page reloads
    // with the replay in its address.
    const openReplay = document.getElementById("open-replay");
    const replayFile = document.getElementById("replay-file");
    let takesReplayFile = false;  // the page is at the title of a game of its own
    function offerReplayFile(on) {
        takesReplayFile = on;
        openReplay.hidden = !on;
    }
    async function playReplayFile(file) {
        if (!takesReplayFile || !file) return;
        if (file.size > crawlieReplayLink.longest) {
            showNotice(`Crawlie cannot play this replay: the file is longer than the page keeps (${crawlieReplayLink.longest} bytes)`, true);
            return;
        }
        location.hash = await crawlieReplayLink.pack(new Uint8Array(await file.arrayBuffer()));
    }
    // A press never moves the focus to these buttons, so SPACE and ENTER
    // stay the game's.
    for (const id of ["open-replay", "offer-save", "offer-link"]) {
        document.getElementById(id).addEventListener("mousedown", (event) => event.preventDefault());
    }
    openReplay.addEventListener("click", () => replayFile.click());
    replayFile.addEventListener("change", () => {
        playReplayFile(replayFile.files[0]).catch(() => {});
        replayFile.value = "";
    });
    const carriesFile = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
    window.addEventListener("dragover", (event) => {
        if (!takesReplayFile || !carriesFile(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
    });
    window.addEventListener("drop", (event) => {
        if (!takesReplayFile || !carriesFile(event)) return;
        event.preventDefault();
        playReplayFile(event.dataTransfer.files[0]).catch(() => {});
    });

    // The clipboard where the browser allows it; else the link stands in a
    // field, chosen, for the player to copy.
    async function copyLink(said, field) {
        const link = pageAddress + await crawlieReplayLink.pack(offered);
        hook.replayLink = link;
        try {
            await navigator.clipboard.writeText(link);
            said.textContent = "The link is copied.";
            return;
        } catch (e) {
            // no clipboard here: the field below
        }
        field.value = link;
        field.hidden = false;
        field.select();
        let copied = false;
        try {
            copied = document.execCommand("copy");
        } catch (e) {
            copied = false;
        }
        said.textContent = copied ? "The link is copied." : "Copy the link from the field above.";
    }

    // The keys line: a replay's keys and speed while one plays; with a pad
    // connected, its buttons, in the pad table's words once the program
    // runs; else the keyboard's keys that work at the game's moment. A game
    // whose sound the browser did not start says so there, after the keys,
    // and a replay opened from its link, which plays before the player has
    // done anything, says how to let the sound start.
    let caption = "";
    let padConnected = false;
    let soundOff = false;
    const keysLine = document.getElementById("keys");
    const momentKeys = {
        title: keysLine.innerHTML,
        instructions: "<kbd>SPACE</kbd> go on · <kbd>ESC</kbd> exit",
        play: "<kbd>↑ → ↓ ←</kbd> or keypad steer · <kbd>Ins</kbd>/<kbd>Del</kbd> turn · " +
            "<kbd>SPACE</kbd> pause",
        paused: "Paused: any key goes on",
        continuePrompt: "<kbd>SPACE</kbd> try the world again · <kbd>ESC</kbd> leave",
        exitQuestion: "<kbd>SPACE</kbd> play · <kbd>ESC</kbd> exit",
        gameOver: "<kbd>ENTER</kbd> new game · <kbd>ESC</kbd> leave",
    };
    let keyboardKeys = momentKeys.title;
    let moment = -1;  // the game's moment by number, for the pad's words; -1 before it says
    function showKeys() {
        const padLine = padConnected && crawliePads.keysLine(moment);
        if (caption) keysLine.textContent = caption;
        else if (padLine) keysLine.textContent = padLine;
        else keysLine.innerHTML = keyboardKeys;
        if (soundOff && soundWanted) keysLine.append(" · ", "No sound: the browser did not start it");
        else if (replayBytes && !audioAllowed && soundWanted) keysLine.append(" · ", "tap or press a key for sound");
    }

    // The sound's switch: off stops what sounds and lets the audio clock
    // rest; on starts it, this press being the gesture browsers ask for.
    const soundButton = document.getElementById("sound");
    function showSoundChoice() {
        soundButton.textContent = soundWanted ? "Sound on" : "Sound off";
        soundButton.setAttribute("aria-pressed", String(soundWanted));
    }
    function chooseSound(on) {
        soundWanted = on;
        try {
            localStorage.setItem(soundChoice, on ? "on" : "off");
        } catch (e) {
            // kept for this visit only
        }
        showSoundChoice();
        showKeys();
        if (on) wakeAudio();
        else hush();
    }
    showSoundChoice();
    // At the press's lift, for the mouse and a finger alike (the touch
    // controls keep taps from turning into clicks).
    // A press never moves the focus there, so SPACE and ENTER stay the game's.
    soundButton.addEventListener("mousedown", (event) => event.preventDefault());
    soundButton.addEventListener("pointerup", (event) => {
        if (event.pointerType === "mouse" && event.button !== 0) return;
        chooseSound(!soundWanted);
    });
    function showSoundOff(off) {
        soundOff = off;
        showKeys();
    }

    const page = {
        sleep(milliseconds) {
            const slept = hold.sleep(milliseconds);
            // A step of play is no reason to look for a pad: listening sets
            // the browser polling for pads hundreds of times a second.
            if (!hold.held()) awake.playing();
            return slept;
        },
        // A sleep that a key (or Ctrl+Break) ends early.
        sleepOrKey(milliseconds) {
            if (waiting.length || breakPressed) return Promise.resolve();
            keyEndsSleep = true;
            return hold.sleep(milliseconds).finally(() => {
                keyEndsSleep = false;
            });
        },
        awaitKey() {
            if (waiting.length) return Promise.resolve();
            awake.waiting();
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
            if (hook.onShow) hook.onShow();
        },
        // The audio clock, -1 while there may be no sound, or -2 while it
        // starts for the first time (or never did). A clock stopped for quiet is started
        // again; a tone placed on it meanwhile sounds once it runs, a moment
        // late.
        audioNow() {
            if (!soundWanted || !audio || audio.state === "closed") return noSound;
            if (!clockRuns()) return audioStarting;
            if (resting(audio)) audio.resume().catch(() => {});
            return audio.currentTime;
        },
        awaitAudio,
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
        // A tone the game started that is not heard; one the player switched
        // off is not missed.
        toneMissed(hertz, gameStart, gameLength) {
            if (!soundWanted) return;
            if (hook.missedTones.length >= mostRecorded) hook.missedTones.shift();
            hook.missedTones.push({ hertz, gameStart, gameLength });
        },
        gameEnded(replay) {
            stopAll();
            showNotice("The game has ended.", true, replay);
        },
        replayEnded(note) {
            stopAll();
            showNotice(("The replay has ended. " + note).trim(), true, replayBytes);
        },
        cannotShow(why) {
            showNotice("Crawlie cannot be shown: " + why, false);
        },
        cannotPlay(why) {
            showNotice("Crawlie cannot play this replay: " + why, true);
        },
        gameOver(replay) {
            offerRun(replay);
        },
        caption(words) {
            caption = words;
            showKeys();
        },
        // The game's moment, by name (the keys above): its keys from now on.
        keysNow(name, number) {
            offerReplayFile(name === "title" && !replayBytes);
            if (name !== "gameOver" && name !== "exitQuestion") withdrawRun();
            keyboardKeys = momentKeys[name] || keyboardKeys;
            moment = number;
            showKeys();
        },
        // The replay in the page's link, once read: its length, -1 when
        // there is none, -2 when it cannot be read (the page says why).
        async replayLength() {
            if (!crawlieReplayLink.hasReplay(location.hash)) return -1;
            const read = await crawlieReplayLink.unpack(location.hash);
            if (read.error) {
                showNotice("Crawlie cannot play this replay: " + read.error, true);
                return -2;
            }
            replayBytes = read.bytes;
            return replayBytes.length;
        },
        replayCopy(heap, into) {
            heap.set(replayBytes, into);
        },
    };

    function stopAll() {
        hook.ended = true;
        if (blinkTimer !== null) clearTimeout(blinkTimer);
        if (quietTimer !== null) clearTimeout(quietTimer);
        if (audio) audio.close().catch(() => {});
    }

    // Playing again after a replay is a game of one's own, not the replay.
    document.getElementById("again").addEventListener("click", () => {
        if (location.hash) history.replaceState(null, "", pageAddress);
        location.reload();
    });
    document.getElementById("save-replay").addEventListener("click", saveReplay);
    document.getElementById("copy-link").addEventListener("click", () => {
        copyLink(document.getElementById("replay-said"), document.getElementById("replay-link")).catch(() => {});
    });
    document.getElementById("offer-save").addEventListener("click", saveReplay);
    document.getElementById("offer-link").addEventListener("click", () => {
        copyLink(document.getElementById("offer-said"), document.getElementById("offer-link-field")).catch(() => {});
    });
    // A replay's link pasted over the page's own address plays it.
    window.addEventListener("hashchange", () => {
        if (crawlieReplayLink.hasReplay(location.hash)) location.reload();
    });
    window.addEventListener("keydown", onKeyDown);
    pads = crawliePads.create(giveKey, (connected) => {
        padConnected = connected;
        showKeys();
    });
    // A tap or a click anywhere is a reason to look for a pad a while.
    window.addEventListener("pointerdown", () => pads.look(), true);
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "visible") pads.look();
    });

    // For the page's other inputs: a key for the game, a gesture's chance to
    // start the sound, and a look at the tones as they start.
    const crawliePage = {
        giveKey,
        giveKeyOf,
        wakeAudio,
        tookGesture: (event) => hold.took(event),
        onTone: null,
    };

    window.crawliePage = crawliePage;
    window.crawlie = hook;
    window.Module = {
        page,
        onRuntimeInitialized() {
            running = true;
            showKeys();
            early.splice(0).forEach(giveKeyOf);
        },
        onAbort(what) {
            showNotice("Crawlie stopped: " + what, true);
        },
    };
})();
