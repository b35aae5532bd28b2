// What the page tells the player beside the picture: the keys line, the
// end notice (the game's end, a replay's, or why the page cannot go on),
// the run offered at game over, and on the title a saved replay's file to
// play. A replay is saved as a file or copied as a link (replay_link.js).
"use strict";

const crawlieNotices = (() => {
    // The keyboard's keys at the game's moment (its number), in the game's
    // words (game/controls.h), each key that the game puts in brackets as a
    // key cap; null before the program runs.
    function keyboardLine(moment) {
        const t = crawlieKeys.tables();
        if (!t) return null;
        return crawlieKeys.words(t._crawlie_keyboard_keys_line(moment)).replace(/\[([^\]]+)\]/g, "<kbd>$1</kbd>");
    }

    // The keys line under the picture: a replay's keys and speed while one
    // plays; with a pad connected, its buttons, in the game's words once
    // the program runs; else the keyboard's keys that work at the game's
    // moment. A game whose sound the browser did not start (`sound`,
    // sound.js) says so there, after the keys, and a replay opened from its
    // link, which plays before the player has done anything, says how to let
    // the sound start.
    function keysLine(line, sound, replayPlays) {
        let caption = "";
        let padConnected = false;
        let keyboardKeys = line.innerHTML;  // the title's, which the page starts with
        let moment = -1;  // the game's moment by number, for the pad's words; -1 before it says

        function show() {
            const padLine = padConnected && crawliePads.keysLine(moment);
            if (caption) line.textContent = caption;
            else if (padLine) line.textContent = padLine;
            else line.innerHTML = keyboardKeys;
            let note = "";
            if (sound.gaveUp() && sound.wanted()) note = "No sound: the browser did not start it";
            else if (replayPlays() && !sound.allowed() && sound.wanted()) note = "tap or press a key for sound";
            if (note) line.append(" · ", note);
            // A phone shows no keys line: its words for sound take the
            // touch controls' line under the picture while they hold.
            const legend = document.getElementById("touch-legend");
            if (legend) legend.textContent = note || legend.dataset.hint;
        }

        return {
            show,
            caption(words) {
                caption = words;
                show();
            },
            // The game's moment, by number.
            moment(number) {
                keyboardKeys = keyboardLine(number) || keyboardKeys;
                moment = number;
                show();
            },
            pad(connected) {
                padConnected = connected;
                show();
            },
        };
    }

    // `hook` keeps the replay offered, as text, and its link; `ending()` is
    // called as the end notice shows, for the page to stop.
    function create(hook, ending) {
        // The page without a replay's link: a new game.
        const pageAddress = location.href.split("#")[0];
        let offered = null;  // the replay the end notice offers, as bytes

        function showNotice(text, offerRestart, replay = null) {
            offerReplayFile(false);
            ending();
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
            const longest = Module._crawlie_longest_replay();
            if (file.size > longest) {
                showNotice(`Crawlie cannot play this replay: the file is longer than the page keeps (${longest} bytes)`, true);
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

        return { show: showNotice, offerRun, withdrawRun, offerReplayFile };
    }

    return { create, keysLine };
})();
