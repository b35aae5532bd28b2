// Writes the page's crawlie.js: emscripten's script with the program's
// WebAssembly inside it, deflated and in base64. Base64 alone makes it a
// third larger, which gzip wins back only in part; deflated first, the
// page's download is what the program itself costs. The browser unpacks it
// as the page loads (DecompressionStream) and compiles it from those bytes,
// so the page still fetches nothing and plays opened from a file.
//   node pack_program.js PROGRAM.js PROGRAM.wasm OUT.js
"use strict";

const fs = require("node:fs");
const zlib = require("node:zlib");

const [script, program, out] = process.argv.slice(2);
if (!out) throw new Error("usage: node pack_program.js PROGRAM.js PROGRAM.wasm OUT.js");

const packed = zlib.deflateRawSync(fs.readFileSync(program), { level: 9 }).toString("base64");
const unpack = `// Crawlie's program, unpacked and compiled as the page loads.
(() => {
    const packed = "${packed}";
    Module.instantiateWasm = (imports, receive) => {
        if (typeof DecompressionStream === "undefined") {
            Module.page.cannotShow("this browser cannot unpack the game's program (it has no DecompressionStream)");
            return {};
        }
        const binary = atob(packed);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
        new Response(unpacked).arrayBuffer()
            .then((wasm) => WebAssembly.instantiate(wasm, imports))
            .then((result) => receive(result.instance), (error) => Module.onAbort(String(error)));
        return {};
    };
})();
`;
fs.writeFileSync(out, unpack + fs.readFileSync(script, "utf8"));
