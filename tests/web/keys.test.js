// The page's key texts from keyboard events: the same texts the terminal
// gives, for a table of events as browsers report them.
"use strict";

const assert = require("node:assert/strict");
const test = require("node:test");
const { keyText, keyNumber } = require("../../console/web/keys.js");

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
        ["Numpad5", "5", null, "Clear"],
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
        ["Alt+Left", event("ArrowLeft", "ArrowLeft", { altKey: true })],
        ["Cmd+Q", event("q", "KeyQ", { metaKey: true })],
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
