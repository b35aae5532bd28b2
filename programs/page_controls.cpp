// The game's controls on a gamepad, and its keys lines (game/controls.h),
// for the page's scripts, which call them in the program's WebAssembly as
// they call the PC's key table (console/web/pc_tables.cpp): a key goes out as one number, the
// character's code or 256 plus the scan code of an extended key, -1 for none.
#include <emscripten.h>

#include <string>

#include "game/controls.h"

extern "C" {

// A button by its index in the standard layout.
EMSCRIPTEN_KEEPALIVE int crawlie_pad_key(int button) {
    if (button < 0) return -1;
    return crawlie::padKeyNumber(crawlie::kPadControls, static_cast<crawlie::PadButton>(button));
}

// The left stick, as shares of its travel (x to the right, y down).
EMSCRIPTEN_KEEPALIVE int crawlie_stick_key(double x, double y) {
    return crawlie::stickKeyNumber(crawlie::kPadControls, x, y);
}

// The keys line while a pad is there, in UTF-8: the buttons that work at
// the game's moment (a KeysNow), or every one (-1).
EMSCRIPTEN_KEEPALIVE const char* crawlie_pad_keys_line(int moment) {
    static std::string line;
    line = moment < 0 ? crawlie::padKeysLine()
                      : crawlie::padKeysLine(static_cast<crawlie::KeysNow>(moment));
    return line.c_str();
}

// The keyboard's keys line at the game's moment (a KeysNow), in UTF-8, each
// key in brackets; "" for a moment the game does not know.
EMSCRIPTEN_KEEPALIVE const char* crawlie_keyboard_keys_line(int moment) {
    return moment < 0 ? "" : crawlie::keyboardKeysLine(static_cast<crawlie::KeysNow>(moment));
}
}
