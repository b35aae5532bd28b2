// The PC's key and pad tables (console/pc) for the page's scripts, which call
// them in the program's WebAssembly: a key text goes out as one number, the
// character's code or 256 plus the scan code of an extended key, -1 for none.
#include <emscripten.h>

#include "console/pc/key_texts.h"
#include "console/pc/pad_keys.h"

extern "C" {

// `key` as key_texts.h names it; `held` Shift 1, Ctrl 2, Alt 4, Num Lock 8.
EMSCRIPTEN_KEEPALIVE int crawlie_pc_key(int key, int held) {
    return crawlie::pcKeyNumber(key, {.shift = (held & 1) != 0,
                                      .ctrl = (held & 2) != 0,
                                      .alt = (held & 4) != 0,
                                      .numLock = (held & 8) != 0});
}

// A button by its index in the standard layout.
EMSCRIPTEN_KEEPALIVE int crawlie_pad_key(int button) {
    if (button < 0) return -1;
    return crawlie::padKeyNumber(static_cast<crawlie::PadButton>(button));
}

EMSCRIPTEN_KEEPALIVE int crawlie_stick_key(double x, double y) {
    return crawlie::stickKeyNumber(x, y);
}

// The keys line while a pad is there, in UTF-8: the buttons that work at
// the game's moment (a KeysNow), or every one (-1).
EMSCRIPTEN_KEEPALIVE const char* crawlie_pad_keys_line(int moment) {
    static std::string line;
    line = moment < 0 ? crawlie::padKeysLine()
                      : crawlie::padKeysLine(static_cast<crawlie::KeysNow>(moment));
    return line.c_str();
}
}
