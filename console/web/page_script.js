// Puts one of the page's scripts into the page without its comment lines:
// each becomes an empty line, so that a line the browser names is the
// source's line. The comments are for whoever reads the source, and they
// are a third of what a visitor would otherwise download.
//   node page_script.js SOURCE.js PAGE/SOURCE.js
"use strict";

const fs = require("fs");

const [from, to] = process.argv.slice(2);
const text = fs.readFileSync(from, "utf8");
// Whole lines only: a "//" after code may stand in a string.
fs.writeFileSync(to, text.replace(/^[ \t]*\/\/.*$/gm, ""));
