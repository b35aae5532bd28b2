// The page's key texts from keyboard events: the same texts the terminal
// gives, for a table of events as browsers report them, and every key of
// the PC's table.
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const fs = require("node:fs");
const path = require("node:path");
const { keyText, keyNumber, isBreak } = require("../../console/web/keys.js");

// A keydown event as the browser makes it; `numLock` and `altGraph` answer
// getModifierState.
function event(key, code, { numLock = false, altGraph = false, ...rest } = {}) {
    return {
        key, code, ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...rest,
        getModifierState: (name) => (name === "NumLock" ? numLock : name === "AltGraph" ? altGraph : false),
    };
}

const ext = (scan) => "\0" + String.fromCharCode(scan);

test("keys the game knows", () => {
    const cases = [
        ["arrow up", event("ArrowUp", "ArrowUp"), ext(72)],
        ["arrow down", event("ArrowDown", "ArrowDown"), ext(80)],
        ["arrow left", event("ArrowLeft", "ArrowLeft"), ext(75)],
        ["arrow right", event("ArrowRight", "ArrowRight"), ext(77)],
        ["Insert", event("Insert", "Insert"), ext(82)],
        ["Delete", event("Delete", "Delete"), ext(83)],
        ["Home", event("Home", "Home"), ext(71)],
        ["End", event("End", "End"), ext(79)],
        ["Page Up", event("PageUp", "PageUp"), ext(73)],
        ["Page Down", event("PageDown", "PageDown"), ext(81)],
        ["Esc", event("Escape", "Escape"), "\x1b"],
        ["Enter", event("Enter", "Enter"), "\r"],
        ["keypad Enter", event("Enter", "NumpadEnter"), "\r"],
        ["Space", event(" ", "Space"), " "],
        ["Backspace", event("Backspace", "Backspace"), "\b"],
        ["?", event("?", "Slash", { shiftKey: true }), "?"],
        ["/", event("/", "Slash"), "/"],
        ["digit 8", event("8", "Digit8"), "8"],
        [".", event(".", "Period"), "."],
        ["capital H", event("H", "KeyH", { shiftKey: true }), "H"],
        ["small h", event("h", "KeyH"), "h"],
        ["? on a layout with AltGr", event("?", "Minus", { ctrlKey: true, altKey: true, altGraph: true }), "?"],
    ];
    for (const [name, e, text] of cases) assert.equal(keyText(e), text, name);
});

test("the keypad by where the key sits, with and without Num Lock", () => {
    const cases = [
        // code, Num Lock on, Num Lock off (the key the browser reports then)
        ["Numpad8", "8", ext(72), "ArrowUp"],
        ["Numpad2", "2", ext(80), "ArrowDown"],
        ["Numpad4", "4", ext(75), "ArrowLeft"],
        ["Numpad6", "6", ext(77), "ArrowRight"],
        ["Numpad0", "0", ext(82), "Insert"],
        ["NumpadDecimal", ".", ext(83), "Delete"],
        ["Numpad7", "7", ext(71), "Home"],
        ["Numpad1", "1", ext(79), "End"],
        ["Numpad9", "9", ext(73), "PageUp"],
        ["Numpad3", "3", ext(81), "PageDown"],
        ["Numpad5", "5", ext(76), "Clear"],
    ];
    for (const [code, withNumLock, withoutNumLock, offKey] of cases) {
        const digit = withNumLock;
        assert.equal(keyText(event(digit, code, { numLock: true })), withNumLock, `${code} with Num Lock`);
        assert.equal(keyText(event(offKey, code)), withoutNumLock, `${code} without Num Lock`);
    }
    for (const [code, text] of [["NumpadAdd", "+"], ["NumpadSubtract", "-"],
        ["NumpadMultiply", "*"], ["NumpadDivide", "/"]]) {
        assert.equal(keyText(event(text, code)), text, code);
    }
});

test("keys left to the browser", () => {
    const cases = [
        ["Tab", event("Tab", "Tab")],
        ["F5", event("F5", "F5")],
        ["Shift alone", event("Shift", "ShiftLeft", { shiftKey: true })],
        ["Ctrl+R", event("r", "KeyR", { ctrlKey: true })],
        ["Ctrl+Shift+T", event("T", "KeyT", { ctrlKey: true, shiftKey: true })],
        ["Ctrl+W on a layout that has it elsewhere", event("w", "KeyZ", { ctrlKey: true })],
        ["Ctrl+N", event("n", "KeyN", { ctrlKey: true })],
        ["Ctrl+L", event("l", "KeyL", { ctrlKey: true })],
        ["Ctrl+Tab", event("Tab", "Tab", { ctrlKey: true })],
        ["Ctrl+F5", event("F5", "F5", { ctrlKey: true })],
        ["Shift+F11", event("F11", "F11", { shiftKey: true })],
        ["F12", event("F12", "F12")],
        ["Cmd+Q", event("q", "KeyQ", { metaKey: true })],
        ["Cmd+Up", event("ArrowUp", "ArrowUp", { metaKey: true })],
        ["Ctrl+Break, which ends the game instead", event("Cancel", "Pause", { ctrlKey: true })],
        ["a letter beyond ASCII", event("é", "Digit2")],
        ["a dead key", event("Dead", "BracketLeft")],
        ["an event with no key", event(undefined, undefined)],
    ];
    for (const [name, e] of cases) assert.equal(keyText(e), null, name);
});

test("key texts as the numbers the game takes", () => {
    assert.equal(keyNumber(ext(72)), 256 + 72);
    assert.equal(keyNumber("\x1b"), 27);
    assert.equal(keyNumber(" "), 32);
    assert.equal(keyNumber("?"), 63);
});

test("Ctrl+Break and nothing else is the break", () => {
    assert.equal(isBreak(event("Cancel", "Pause", { ctrlKey: true })), true, "Ctrl+Break (Cancel)");
    assert.equal(isBreak(event("Pause", "Pause", { ctrlKey: true })), true, "Ctrl+Pause");
    assert.equal(isBreak(event("Pause", "Pause")), false, "Pause alone");
    assert.equal(isBreak(event("c", "KeyC", { ctrlKey: true })), false, "Ctrl+C");
});

// The table's rows: the key and what a PC gives for it.
function pcKeys() {
    const table = fs.readFileSync(path.join(__dirname, "..", "keys", "pc_keys.md"), "utf8");
    const rows = new Map();
    for (const line of table.split("\n")) {
        const cells = /^\| (.+) \| (.+) \|$/.exec(line);
        if (cells && cells[1] !== "key" && !cells[1].startsWith("-")) rows.set(cells[1], cells[2]);
    }
    return rows;
}

// A key text in the table's notation: "13", "0,72", "-" for none.
function notation(text) {
    if (text === null) return "-";
    return text.charCodeAt(0) === 0 ? "0," + text.charCodeAt(1) : String(text.charCodeAt(0));
}

// Whether the page gave what the table's row says: "3 (the system's break)"
// allows 3 or the break.
function givesAsTheRow(row, gave) {
    const systemBreak = /^(.+) \(the system's break\)$/.exec(row);
    return systemBreak ? gave === systemBreak[1] || gave === "break" : gave === row;
}

test("every key of the PC's table as the browser reports it", () => {
    const ctrl = { ctrlKey: true }, alt = { altKey: true }, shift = { shiftKey: true };
    const numLock = { numLock: true };
    const cases = [
        ["Up", event("ArrowUp", "ArrowUp")],
        ["Down", event("ArrowDown", "ArrowDown")],
        ["Left", event("ArrowLeft", "ArrowLeft")],
        ["Right", event("ArrowRight", "ArrowRight")],
        ["Ins", event("Insert", "Insert")],
        ["Del", event("Delete", "Delete")],
        ["Home", event("Home", "Home")],
        ["End", event("End", "End")],
        ["PgUp", event("PageUp", "PageUp")],
        ["PgDn", event("PageDown", "PageDown")],
        ["Shift+Up", event("ArrowUp", "ArrowUp", shift)],
        ["Shift+Down", event("ArrowDown", "ArrowDown", shift)],
        ["Shift+Left", event("ArrowLeft", "ArrowLeft", shift)],
        ["Shift+Right", event("ArrowRight", "ArrowRight", shift)],
        ["Shift+Ins", event("Insert", "Insert", shift)],
        ["Shift+Del", event("Delete", "Delete", shift)],
        ["Ctrl+Up", event("ArrowUp", "ArrowUp", ctrl)],
        ["Ctrl+Down", event("ArrowDown", "ArrowDown", ctrl)],
        ["Ctrl+Left", event("ArrowLeft", "ArrowLeft", ctrl)],
        ["Ctrl+Right", event("ArrowRight", "ArrowRight", ctrl)],
        ["Ctrl+Ins", event("Insert", "Insert", ctrl)],
        ["Ctrl+Del", event("Delete", "Delete", ctrl)],
        ["Ctrl+Home", event("Home", "Home", ctrl)],
        ["Ctrl+PgUp", event("PageUp", "PageUp", ctrl)],
        ["Ctrl+Shift+Up", event("ArrowUp", "ArrowUp", { ...ctrl, ...shift })],
        ["Alt+Up", event("ArrowUp", "ArrowUp", alt)],
        ["Alt+Right", event("ArrowRight", "ArrowRight", alt)],
        ["Alt+Del", event("Delete", "Delete", alt)],
        ["keypad 8, Num Lock on", event("8", "Numpad8", numLock)],
        ["keypad 2, Num Lock on", event("2", "Numpad2", numLock)],
        ["keypad 0, Num Lock on", event("0", "Numpad0", numLock)],
        ["keypad ., Num Lock on", event(".", "NumpadDecimal", numLock)],
        ["keypad 8, Num Lock off", event("ArrowUp", "Numpad8")],
        ["keypad 2, Num Lock off", event("ArrowDown", "Numpad2")],
        ["keypad 0, Num Lock off", event("Insert", "Numpad0")],
        ["keypad ., Num Lock off", event("Delete", "NumpadDecimal")],
        ["keypad 5, Num Lock off", event("Clear", "Numpad5")],
        ["Shift+keypad 8, Num Lock off", event("8", "Numpad8", shift)],
        ["Shift+keypad 8, Num Lock off", event("Unidentified", "Numpad8", shift)],
        ["Shift+keypad 0, Num Lock off", event("0", "Numpad0", shift)],
        ["Shift+keypad ., Num Lock off", event(".", "NumpadDecimal", shift)],
        ["Shift+keypad 8, Num Lock on", event("ArrowUp", "Numpad8", { ...shift, ...numLock })],
        ["Shift+keypad 0, Num Lock on", event("Insert", "Numpad0", { ...shift, ...numLock })],
        ["Esc", event("Escape", "Escape")],
        ["Enter", event("Enter", "Enter")],
        ["keypad Enter", event("Enter", "NumpadEnter")],
        ["Space", event(" ", "Space")],
        ["Backspace", event("Backspace", "Backspace")],
        ["Tab", event("Tab", "Tab")],
        ["8", event("8", "Digit8")],
        ["H", event("H", "KeyH", shift)],
        ["h", event("h", "KeyH")],
        ["?", event("?", "Slash", shift)],
        ["Alt+Space", event(" ", "Space", alt)],
        ["Ctrl+Space", event(" ", "Space", ctrl)],
        ["Ctrl+J", event("j", "KeyJ", ctrl)],
        ["Ctrl+Enter", event("Enter", "Enter", ctrl)],
        ["Ctrl+[", event("[", "BracketLeft", ctrl)],
        ["Ctrl+0", event("0", "Digit0", ctrl)],
        ["Ctrl+.", event(".", "Period", ctrl)],
        ["Ctrl+S", event("s", "KeyS", ctrl)],
        ["Ctrl+C", event("c", "KeyC", ctrl)],
        ["Ctrl+Break", event("Cancel", "Pause", ctrl)],
        ["Ctrl+Break", event("Pause", "Pause", ctrl)],
        ["Alt+H", event("h", "KeyH", alt)],
        ["Alt+8", event("8", "Digit8", alt)],
        ["Alt+Esc", event("Escape", "Escape", alt)],
        ["Alt+Enter", event("Enter", "Enter", alt)],
        ["Alt+Backspace", event("Backspace", "Backspace", alt)],
    ];
    for (const [prefix, held] of [["", {}], ["Shift+", shift], ["Ctrl+", ctrl], ["Alt+", alt]]) {
        for (let n = 1; n <= 12; ++n) cases.push([`${prefix}F${n}`, event(`F${n}`, `F${n}`, held)]);
    }
    // Where the page gives something else than the PC, and why.
    const browsers = "the browser's own key";
    const differences = new Map([
        ["Tab", ["-", "the browser's key for moving between controls"]],
    ]);
    for (const prefix of ["", "Shift+", "Ctrl+", "Alt+"]) {
        for (const f of ["F5", "F11", "F12"]) differences.set(prefix + f, ["-", browsers]);
    }

    const rows = pcKeys();
    assert.ok(rows.size > 100, "the table did not read");
    const covered = new Set();
    for (const [row, e] of cases) {
        assert.ok(rows.has(row), `"${row}" is no row of the table`);
        covered.add(row);
        const gave = isBreak(e) ? "break" : notation(keyText(e));
        if (differences.has(row)) {
            const [wanted, why] = differences.get(row);
            assert.equal(gave, wanted, `${row} (${e.key}, ${e.code}): ${why}`);
        } else {
            assert.ok(givesAsTheRow(rows.get(row), gave),
                `${row} (${e.key}, ${e.code}) gave ${gave}, a PC gives ${rows.get(row)}`);
        }
    }
    for (const row of rows.keys()) assert.ok(covered.has(row), `no case for the row "${row}"`);
    for (const [row, [gives]] of differences) {
        assert.ok(!givesAsTheRow(rows.get(row), gives), `${row} is named a difference but is none`);
    }
});
