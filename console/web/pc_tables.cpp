// The PC's key table (console/pc) for the page's scripts, which call it in
// the program's WebAssembly: a key text goes out as one number, the
// character's code or 256 plus the scan code of an extended key, -1 for none.
// What the game makes of a gamepad goes out beside it, from the game's side
// (programs/page_controls.cpp).
#include <emscripten.h>

#include "console/pc/key_texts.h"

extern "C" {

// `key` as key_texts.h names it; `held` Shift 1, Ctrl 2, Alt 4, Num Lock 8.
EMSCRIPTEN_KEEPALIVE int crawlie_pc_key(int key, int held) {
    return crawlie::pcKeyNumber(key, {.shift = (held & 1) != 0,
                                      .ctrl = (held & 2) != 0,
                                      .alt = (held & 4) != 0,
                                      .numLock = (held & 8) != 0});
}
}
