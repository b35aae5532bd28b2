// The game's key texts from the browser's keyboard events, the same texts
// the terminal gives: one character, or code 0 and the PC's scan code for
// the arrows, Ins, Del, the keypad with Num Lock off, the function keys and
// the keys held with Ctrl or Alt that the PC has codes for.
"use strict";

const crawlieKeys = (() => {
    const scanCodes = {
        Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
        End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
    };
    // The PC's Ctrl codes of the grey keys; Alt adds 80 to the plain code.
    const ctrlScanCodes = {
        Home: 119, ArrowUp: 141, PageUp: 132, ArrowLeft: 115, ArrowRight: 116,
        End: 117, ArrowDown: 145, PageDown: 118, Insert: 146, Delete: 147,
    };
    const altGreyKey = 80;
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
    // Esc, Enter and Backspace alone, with Ctrl and with Alt (as scan codes).
    const named = {
        Escape: ["\x1b", "\x1b", 1],
        Enter: ["\r", "\n", 28],
        Backspace: ["\b", "\x7f", 14],
    };
    // The PC's Alt codes by where the key sits, as on a US keyboard.
    const altScanCodes = {
        BracketLeft: 26, BracketRight: 27, Semicolon: 39, Quote: 40, Backquote: 41,
        Backslash: 43, Comma: 51, Period: 52, Slash: 53, Minus: 130, Equal: 131, Digit0: 129,
    };
    [..."qwertyuiop"].forEach((c, i) => { altScanCodes["Key" + c.toUpperCase()] = 16 + i; });
    [..."asdfghjkl"].forEach((c, i) => { altScanCodes["Key" + c.toUpperCase()] = 30 + i; });
    [..."zxcvbnm"].forEach((c, i) => { altScanCodes["Key" + c.toUpperCase()] = 44 + i; });
    for (let d = 1; d <= 9; ++d) altScanCodes["Digit" + d] = 119 + d;
    // Ctrl with the keys the PC has a control code for, besides the letters.
    const ctrlCodes = {
        BracketLeft: "\x1b", Backslash: "\x1c", BracketRight: "\x1d",
        Digit6: "\x1e", Minus: "\x1f", Digit2: "\0\x03", Space: " ",
    };
    // The browser's own shortcuts stay the browser's: close, open and
    // reopen tabs and windows, reload, the address bar, switching tabs.
    const browserCtrlLetters = "wtnrl";
    const browserKeys = ["F5", "F11", "F12"];

    const extended = (scan) => "\0" + String.fromCharCode(scan);
    const modifier = (event, name) =>
        typeof event.getModifierState === "function" && event.getModifierState(name);

    // Ctrl with Pause (Break): the browser calls it Cancel or Pause.
    function isBreak(event) {
        return Boolean(event.ctrlKey) && !event.metaKey &&
            (event.key === "Cancel" || event.key === "Pause" || event.code === "Pause");
    }

    function leftToBrowser(event, ctrl) {
        if (event.metaKey) return true;
        if (browserKeys.includes(event.key) || browserKeys.includes(event.code)) return true;
        if (!ctrl) return false;
        if (event.key === "Tab") return true;
        // The letter as typed on the player's layout, and where it sits.
        const typed = (event.key || "").toLowerCase();
        const placed = /^Key[A-Z]$/.test(event.code || "") ? event.code[3].toLowerCase() : "";
        return [typed, placed].some((c) => c.length === 1 && browserCtrlLetters.includes(c));
    }

    // A grey key with the modifiers, as the PC gives it: Shift changes nothing.
    function greyKey(name, ctrl, alt) {
        if (alt) return extended(scanCodes[name] + altGreyKey);
        return extended(ctrl ? ctrlScanCodes[name] : scanCodes[name]);
    }

    // F1-F10 are 59-68, with Shift 84-93, Ctrl 94-103, Alt 104-113; F11 and
    // F12 are 133 and 134, then in pairs for Shift, Ctrl and Alt.
    function functionKey(n, shift, ctrl, alt) {
        const row = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
        if (n <= 10) return extended([59, 84, 94, 104][row] + n - 1);
        return extended(133 + 2 * row + n - 11);
    }

    function keypadKey(event, code, shift, ctrl, alt) {
        if (code in keypadAlways) {
            if (code === "NumpadEnter" && (ctrl || alt)) return ctrl && !alt ? "\n" : extended(28);
            return ctrl || alt ? null : keypadAlways[code];
        }
        // The key the browser reports says what Num Lock and Shift made of
        // it; where it says neither, Shift turns Num Lock round, as on the PC.
        const key = event.key || "";
        let grey = keypadWithoutNumLock[code];
        if (!ctrl && !alt) {
            if (key === keypadWithNumLock[code]) return key;
            if (!(key in scanCodes) && modifier(event, "NumLock") !== shift) {
                return keypadWithNumLock[code];
            }
        }
        // Ctrl and Alt give the cursor block's codes whatever Num Lock says.
        return grey ? greyKey(grey, ctrl, alt) : null;
    }

    // The key text of a keydown event, or null for a key the game has no
    // text for or that the browser keeps (Tab, F5, Ctrl+R and the like).
    function keyText(event) {
        // AltGr types characters; some systems report it as Ctrl and Alt.
        const altGraph = modifier(event, "AltGraph");
        const ctrl = Boolean(event.ctrlKey) && !altGraph;
        const alt = Boolean(event.altKey) && !altGraph;
        const shift = Boolean(event.shiftKey);
        if (leftToBrowser(event, ctrl) || isBreak(event)) return null;
        const code = event.code || "";
        const key = event.key || "";
        const f = /^F([1-9]|1[0-2])$/.exec(key);
        if (f) return functionKey(Number(f[1]), shift, ctrl, alt);
        if (code in keypadWithNumLock || code in keypadAlways) {
            return keypadKey(event, code, shift, ctrl, alt);
        }
        if (key in scanCodes) return greyKey(key, ctrl, alt);
        if (key in named) {
            const [plain, withCtrl, altScan] = named[key];
            return alt ? extended(altScan) : ctrl ? withCtrl : plain;
        }
        if (key === " " && (ctrl || alt)) return " ";  // Ctrl+Space and Alt+Space are a space
        if (alt) return code in altScanCodes ? extended(altScanCodes[code]) : null;
        if (ctrl) {
            if (/^Key[A-Z]$/.test(code)) return String.fromCharCode(code.charCodeAt(3) - 64);
            return ctrlCodes[code] || null;  // Ctrl+0 and Ctrl+. give the PC nothing
        }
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

    return { keyText, keyNumber, isBreak };
})();

if (typeof module !== "undefined") module.exports = crawlieKeys;
