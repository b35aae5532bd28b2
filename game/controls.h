// What a gamepad means to the game, in every front end that has one: the
// d-pad and the left stick steer, the shoulders turn, south SPACE, start
// ENTER, east and back ESC, north ?; and the words the help and the keys
// line say it in; and the keyboard's keys line at each moment.
#pragma once

#include <string>

#include "console/backend.h"
#include "console/pad.h"

namespace crawlie {

// The buttons' and the stick's keys, for the front ends to ask.
extern const PadMeaning kPadControls;

// The buttons in words: the help's lines ("  D-pad, left stick  steer, as
// the arrows" ...), and the one line the page shows while a pad is there:
// every button, or those that do something at the game's `moment`.
std::string padHelpLines();
std::string padKeysLine();
std::string padKeysLine(KeysNow moment);

// The keyboard's keys that work at the game's `moment`, for the page's keys
// line, each key in brackets for the page to show as a key cap:
// "[SPACE] go on · [ESC] exit".
const char* keyboardKeysLine(KeysNow moment);

}  // namespace crawlie
