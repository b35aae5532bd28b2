// The game's key texts from the browser's keyboard events, the same texts
// the terminal gives: one character, or code 0 and the PC's scan code for
// the arrows, Ins, Del and the keypad with Num Lock off.
"use strict";

const crawlieKeys = (() => {
    const scanCodes = {
        Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
        End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
    };
    // The keypad's digit keys are told apart by where they sit (`code`);
    // what they give depends on Num Lock. Keypad 5 without it gives nothing.
    const keypadWithoutNumLock = {
        Numpad7: "Home", Numpad8: "ArrowUp", Numpad9: "PageUp",
        Numpad4: "ArrowLeft", Numpad6: "ArrowRight",
        Numpad1: "End", Numpad2: "ArrowDown", Numpad3: "PageDown",
        Numpad0: "Insert", NumpadDecimal: "Delete",
    };
    const keypadWithNumLock = {
        Numpad0: "0", Numpad1: "1", Numpad2: "2", Numpad3: "3", Numpad4: "4",
        Numpad5: "5", Numpad6: "6", Numpad7: "7", Numpad8: "8", Numpad9: "9",
        NumpadDecimal: ".",
    };
    const keypadAlways = {
        NumpadEnter: "\r", NumpadAdd: "+", NumpadSubtract: "-",
        NumpadMultiply: "*", NumpadDivide: "/",
    };
    const named = { Escape: "\x1b", Enter: "\r", Backspace: "\b" };

    const extended = (name) => "\0" + String.fromCharCode(scanCodes[name]);
    const modifier = (event, name) =>
        typeof event.getModifierState === "function" && event.getModifierState(name);

    // The key text of a keydown event, or null for a key the game has no
    // text for (the browser keeps those: Tab, F5, Ctrl+R and the like).
    function keyText(event) {
        // Shortcuts stay the browser's; AltGr still types its characters.
        if ((event.ctrlKey || event.altKey || event.metaKey) && !modifier(event, "AltGraph")) {
            return null;
        }
        const code = event.code || "";
        if (code in keypadAlways) return keypadAlways[code];
        if (code in keypadWithNumLock) {
            if (modifier(event, "NumLock")) return keypadWithNumLock[code];
            const name = keypadWithoutNumLock[code];
            return name ? extended(name) : null;
        }
        const key = event.key || "";
        if (key in scanCodes) return extended(key);
        if (key in named) return named[key];
        // Printable characters as the player's layout types them; the PC's
        // keyboard has no others.
        if (key.length === 1 && key.charCodeAt(0) >= 32 && key.charCodeAt(0) < 127) return key;
        return null;
    }

    // A key text as one number for the game: its character code, or 256 plus
    // the scan code of an extended key.
    function keyNumber(text) {
        return text.charCodeAt(0) === 0 ? 256 + text.charCodeAt(1) : text.charCodeAt(0);
    }

    return { keyText, keyNumber };
})();

if (typeof module !== "undefined") module.exports = crawlieKeys;
