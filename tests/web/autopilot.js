// Steers the worm on the web page from what the screen shows: the shortest
// way through free cells to the nearest food, or to the open exit once the
// food is all eaten. For the benchmark and for playing through worlds by
// hand; it is no perfect player.
"use strict";

const { readScreen } = require("./harness.js");

const headings = { 210: 0, 181: 1, 208: 2, 198: 3 };  // ╥ ╡ ╨ ╞: north, east, south, west
const rowStep = [-1, 0, 1, 0];
const columnStep = [0, 1, 0, -1];
const keys = ["ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft"];
const kWormColour = 10;

function findHead(screen) {
    for (let row = 1; row <= 21; ++row) {
        for (let column = 1; column <= 39; ++column) {
            const heading = headings[screen.glyph(row, column)];
            if (heading !== undefined && (screen.attribute(row, column) & 15) === kWormColour) {
                return { row, column, heading };
            }
        }
    }
    return null;
}

// The heading of the first step on a shortest way to a target.
function nextHeading(screen, head) {
    const key = (row, column) => row * 64 + column;
    const targets = new Set();
    for (let row = 2; row <= 20; ++row) {
        for (let column = 2; column <= 38; ++column) {
            if (screen.glyph(row, column) === 254) targets.add(key(row, column));
        }
    }
    if (targets.size === 0) {
        for (let column = 2; column <= 38; ++column) {
            if (screen.glyph(1, column) === 32) targets.add(key(1, column));
        }
    }
    const firstStep = new Map([[key(head.row, head.column), -1]]);
    const queue = [[head.row, head.column]];
    while (queue.length) {
        const [row, column] = queue.shift();
        const here = firstStep.get(key(row, column));
        if (targets.has(key(row, column))) return here;
        for (let heading = 0; heading < 4; ++heading) {
            const r = row + rowStep[heading], c = column + columnStep[heading];
            if (r < 1 || r > 20 || c < 2 || c > 38 || firstStep.has(key(r, c))) continue;
            const glyph = screen.glyph(r, c);
            if (glyph !== 32 && glyph !== 254) continue;
            if (r === 1 && !targets.has(key(r, c))) continue;
            firstStep.set(key(r, c), here === -1 ? heading : here);
            queue.push([r, c]);
        }
    }
    // No way there: any free cell beside the head.
    for (let heading = 0; heading < 4; ++heading) {
        const glyph = screen.glyph(head.row + rowStep[heading], head.column + columnStep[heading]);
        if ((heading + 2) % 4 !== head.heading && (glyph === 32 || glyph === 254)) return heading;
    }
    return head.heading;
}

// The keyboard as the steering's hands: a heading's arrow, SPACE, ENTER.
const keyboard = {
    head: (page, heading) => page.keyboard.press(keys[heading]),
    space: (page) => page.keyboard.press(" "),
    enter: (page) => page.keyboard.press("Enter"),
};

// Steers until `done(screen)` holds or `seconds` pass, reading the screen
// every `pollMs`; answers the continue prompt with SPACE and game over with
// ENTER, through `controls` (the keyboard unless given others). Gives the
// worms lost.
async function steer(page, seconds, done = () => false, pollMs = 10, controls = keyboard) {
    const giveUp = Date.now() + seconds * 1000;
    let last = null, crashes = 0;
    while (Date.now() < giveUp) {
        const screen = await readScreen(page);
        if (done(screen)) break;
        const prompt = screen.text(25).trim();
        if (prompt === "PRESS <SPACE> TO CONTINUE" || prompt === "PRESS <ENTER> TO PLAY") {
            ++crashes;
            await (prompt === "PRESS <ENTER> TO PLAY" ? controls.enter(page) : controls.space(page));
            await new Promise((resolve) => setTimeout(resolve, 300));
            continue;
        }
        const head = findHead(screen);
        if (head && head.row <= 20 && `${head.row},${head.column}` !== last) {
            last = `${head.row},${head.column}`;
            const heading = nextHeading(screen, head);
            if (heading !== head.heading) await controls.head(page, heading);
        }
        await new Promise((resolve) => setTimeout(resolve, pollMs));
    }
    return crashes;
}

module.exports = { steer, findHead, nextHeading };
