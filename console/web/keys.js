// The game's key texts from the browser's keyboard events, the same texts
// the terminal gives. Which key an event names, and what was held with it,
// is the page's to say; what the PC gives for that comes from the game's
// own key table (console/pc/key_texts.h), called in its WebAssembly.
"use strict";

const crawlieKeys = (() => {
    // The game's tables: in the page, its program once that runs; under Node
    // (the tests) the tables built alone, named by CRAWLIE_PC_TABLES.
    let nodeTables = null;
    function tables() {
        if (typeof window === "undefined") {
            const built = process.env.CRAWLIE_PC_TABLES;
            if (!built) throw new Error("CRAWLIE_PC_TABLES must name the tables built for Node (pc_tables.js)");
            nodeTables = nodeTables || require(built);
            return nodeTables;
        }
        return window.Module && window.Module.calledRun ? window.Module : null;
    }
    // A key text from the tables' number for it: a character's code, 256
    // plus the scan code of an extended key, or -1 for none (null).
    const text = (n) => (n < 0 ? null : n >= 256 ? "\0" + String.fromCharCode(n - 256) : String.fromCharCode(n));
    // The tables' words at `at`, a string in UTF-8 ended by a zero.
    const words = (at) => {
        const heap = tables().HEAPU8;
        return new TextDecoder().decode(heap.subarray(at, heap.indexOf(0, at)));
    };

    // The keys the table numbers from 256, in its order: the grey keys and
    // the function keys by the key the browser reports, the keypad by where
    // the key sits (`code`), as Num Lock changes what it reports.
    const numbered = new Map();
    const names = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Insert", "Delete",
        "Home", "End", "PageUp", "PageDown"];
    for (let n = 0; n <= 9; ++n) names.push("Numpad" + n);
    names.push("NumpadDecimal", "NumpadEnter", "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide");
    for (let n = 1; n <= 12; ++n) names.push("F" + n);
    names.forEach((name, i) => numbered.set(name, 256 + i));
    const keypad0 = numbered.get("Numpad0"), keypadPoint = numbered.get("NumpadDecimal");
    // The main block's keys by their character on a US keyboard: these by
    // the key reported, the rest (with Ctrl or Alt) by where they sit.
    const named = new Map([["Escape", 27], ["Enter", 13], ["Backspace", 8], [" ", 32]]);
    const placed = new Map(Object.entries({
        Minus: "-", Equal: "=", BracketLeft: "[", BracketRight: "]", Backslash: "\\", Semicolon: ";",
        Quote: "'", Backquote: "`", Comma: ",", Period: ".", Slash: "/", Space: " ",
    }));
    // The browser's own shortcuts stay the browser's: close, open and
    // reopen tabs and windows, reload, the address bar, switching tabs.
    const browserCtrlLetters = "wtnrl";
    const browserKeys = ["F5", "F11", "F12"];

    const modifier = (event, name) =>
        typeof event.getModifierState === "function" && event.getModifierState(name);

    // Ctrl with Pause (Break): the browser calls it Cancel or Pause.
    function isBreak(event) {
        return Boolean(event.ctrlKey) && !event.metaKey &&
            (event.key === "Cancel" || event.key === "Pause" || event.code === "Pause");
    }

    function leftToBrowser(event, ctrl) {
        if (event.metaKey || event.key === "Tab") return true;
        if (browserKeys.includes(event.key) || browserKeys.includes(event.code)) return true;
        if (!ctrl) return false;
        // The letter as typed on the player's layout, and where it sits.
        const typed = (event.key || "").toLowerCase();
        const at = /^Key[A-Z]$/.test(event.code || "") ? event.code[3].toLowerCase() : "";
        return [typed, at].some((c) => c.length === 1 && browserCtrlLetters.includes(c));
    }

    // The main block's key by where it sits, as the table names it; 0 for none.
    function placedKey(code) {
        const at = /^(Key|Digit)(.)$/.exec(code);
        if (at) return at[2].toLowerCase().charCodeAt(0);
        return placed.has(code) ? placed.get(code).charCodeAt(0) : 0;
    }

    // The key text of a keydown event, or null for a key the game has no
    // text for or that the browser keeps (Tab, F5, Ctrl+R and the like).
    function keyText(event) {
        // AltGr types characters; some systems report it as Ctrl and Alt.
        const altGraph = modifier(event, "AltGraph");
        const ctrl = Boolean(event.ctrlKey) && !altGraph;
        const alt = Boolean(event.altKey) && !altGraph;
        const shift = Boolean(event.shiftKey);
        if (leftToBrowser(event, ctrl) || isBreak(event) || !tables()) return null;
        const code = event.code || "";
        const key = event.key || "";
        const pc = (code.startsWith("Numpad") && numbered.get(code)) || numbered.get(key) || named.get(key) ||
            (ctrl || alt ? placedKey(code) : 0);
        if (!pc) {
            // Printable characters as the player's layout types them; the
            // PC's keyboard has no others.
            const c = key.length === 1 ? key.charCodeAt(0) : 0;
            return c >= 32 && c < 127 && !ctrl && !alt ? key : null;
        }
        let numLock = modifier(event, "NumLock");
        if (pc >= keypad0 && pc <= keypadPoint) {
            // The key the browser reports says what Num Lock and Shift made
            // of the keypad's key; where it says neither, Num Lock's state.
            if (key.length === 1) numLock = !shift;
            else if (numbered.get(key) < keypad0) numLock = shift;
        }
        const held = (shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0) | (numLock ? 8 : 0);
        return text(tables()._crawlie_pc_key(pc, held));
    }

    // A key text as one number for the game: its character code, or 256 plus
    // the scan code of an extended key.
    function keyNumber(text) {
        return text.charCodeAt(0) === 0 ? 256 + text.charCodeAt(1) : text.charCodeAt(0);
    }

    return { keyText, keyNumber, isBreak, tables, text, words };
})();

if (typeof module !== "undefined") module.exports = crawlieKeys;
