// A replay in a link: the replay's text deflated and written in base64url
// after "#replay=" in the page's address, and read back with a bound on
// what it may grow to, so a damaged or hostile link gives one line saying
// what is wrong instead of a game. Also the name a saved replay gets.
"use strict";

const crawlieReplayLink = (() => {
    const marker = "#replay=";

    function hasReplay(fragment) {
        return fragment.startsWith(marker);
    }

    function toBase64Url(bytes) {
        let binary = "";
        for (let at = 0; at < bytes.length; at += 0x8000) {
            binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    }

    // Null when `text` is not base64url.
    function fromBase64Url(text) {
        if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
        const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    // The whole of a stream of byte chunks, or null once it passes `most`.
    async function readAll(stream, most) {
        const reader = stream.getReader();
        const chunks = [];
        let total = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            total += value.length;
            if (total > most) {
                reader.cancel().catch(() => {});
                return null;
            }
            chunks.push(value);
        }
        const bytes = new Uint8Array(total);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes;
    }

    function through(bytes, transform) {
        return new Blob([bytes]).stream().pipeThrough(transform);
    }

    // The fragment ("#replay=...") for a replay's text (its bytes).
    async function pack(bytes) {
        const packed = await readAll(through(bytes, new CompressionStream("deflate-raw")), Infinity);
        return marker + toBase64Url(packed);
    }

    // The replay's bytes from a fragment, or the reason it holds none; it
    // may be `longest` bytes long at most.
    async function unpack(fragment, longest) {
        const text = fragment.slice(marker.length);
        if (text === "") return { error: "the link holds no replay after #replay=" };
        // A link to the longest replay holds less than this, with room to spare.
        if (text.length > 2 * longest) return { error: "the link is longer than any replay the page keeps" };
        const packed = fromBase64Url(text);
        if (!packed) return { error: "the link's replay is not base64url (letters, digits, - and _); it may be cut or altered" };
        if (typeof DecompressionStream === "undefined") {
            return { error: "this browser cannot decompress the link's replay" };
        }
        let bytes;
        try {
            bytes = await readAll(through(packed, new DecompressionStream("deflate-raw")), longest);
        } catch (e) {
            return { error: "the link's replay does not decompress; the link may be cut or altered" };
        }
        if (!bytes) return { error: `the link's replay is longer than the page keeps (${longest} bytes)` };
        return { bytes };
    }

    // crawlie-YYYYMMDD-HHMM.replay, at the player's local time.
    function fileName(date) {
        const two = (n) => String(n).padStart(2, "0");
        const day = `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}`;
        return `crawlie-${day}-${two(date.getHours())}${two(date.getMinutes())}.replay`;
    }

    return { hasReplay, pack, unpack, fileName };
})();

if (typeof module !== "undefined") module.exports = crawlieReplayLink;
