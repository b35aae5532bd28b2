// The replay in a link, under Node: every recorded game of tests/replays
// packs into a link's fragment of base64url and back to the same bytes,
// and what is not such a fragment is refused with its reason, a
// decompression bomb before it grows past the page's bound.
//   node --test replay_link.test.js
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const zlib = require("node:zlib");
const link = require("../../console/web/replay_link.js");

const replays = path.join(__dirname, "..", "replays");
// The bound a link is read with: the page's (its program's) is a mebibyte.
const longest = 1 << 20;

test("each recorded game comes back from its link byte for byte", async () => {
    const names = fs.readdirSync(replays).filter((f) => f.endsWith(".replay"));
    assert.ok(names.length >= 3);
    for (const name of names) {
        const bytes = fs.readFileSync(path.join(replays, name));
        const fragment = await link.pack(bytes);
        assert.match(fragment, /^#replay=[A-Za-z0-9_-]+$/, name);
        // Deflate pays for base64 once there are a few keys to squeeze.
        if (bytes.length > 1000) assert.ok(fragment.length < bytes.length, `${name}: the link is no shorter than the file`);
        assert.equal(link.hasReplay(fragment), true);
        const read = await link.unpack(fragment, longest);
        assert.equal(read.error, undefined, name);
        assert.deepEqual(Buffer.from(read.bytes), bytes, name);
    }
});

test("what is not a replay's link is refused, saying why", async () => {
    const deflated = (bytes) => "#replay=" + zlib.deflateRawSync(bytes).toString("base64url");
    const cases = [
        ["#replay=", /holds no replay/],
        ["#replay=a", /is not base64url/],           // no whole byte
        ["#replay=ab+c", /is not base64url/],        // base64, not base64url
        ["#replay=ab%20c", /is not base64url/],
        ["#replay=" + "A".repeat(2 * longest + 4), /longer than any replay/],
        ["#replay=" + Buffer.from("crawlie-replay 1\n").toString("base64url"), /does not decompress/],
        [deflated(Buffer.from("crawlie-replay 1\n")).slice(0, -3), /does not decompress/],
        [deflated(Buffer.alloc(longest + 1, 32)), /longer than the page keeps/],
        [deflated(Buffer.alloc(256 << 20, 32)), /longer than the page keeps/],
    ];
    for (const [fragment, reason] of cases) {
        const read = await link.unpack(fragment, longest);
        assert.equal(read.bytes, undefined, fragment.slice(0, 40));
        assert.match(read.error, reason, fragment.slice(0, 40));
    }
    // The bound itself is kept.
    const whole = await link.unpack(deflated(Buffer.alloc(longest, 32)), longest);
    assert.equal(whole.bytes.length, longest);
    // And a bound is the caller's: the same replay is too long for a smaller one.
    const smaller = await link.unpack(deflated(Buffer.alloc(longest, 32)), longest - 1);
    assert.match(smaller.error, /longer than the page keeps \(1048575 bytes\)/);
    assert.equal(link.hasReplay("#play"), false);
});

test("a saved replay is named for the local time it was saved", () => {
    assert.equal(link.fileName(new Date(2026, 0, 5, 7, 3)), "crawlie-20260105-0703.replay");
    assert.equal(link.fileName(new Date(2026, 11, 31, 23, 59)), "crawlie-20261231-2359.replay");
});
