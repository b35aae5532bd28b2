// What a gamepad means to the game, in every front end that has one: the
// d-pad and the left stick steer, the shoulders turn, south SPACE, start
// ENTER, east and back ESC, north ?; and the words the help and the keys
// line say it in.
#pragma once

#include <string>

#include "console/backend.h"

namespace crawlie {

// The buttons of the standard layout, numbered as it numbers them (the
// browser's Gamepad API gives these indices; the window maps SDL's names).
enum class PadButton : int {
    south,  // A
    east,   // B
    west,   // X
    north,  // Y
    leftShoulder,
    rightShoulder,
    leftTrigger,
    rightTrigger,
    back,
    start,
    leftStick,
    rightStick,
    dpadUp,
    dpadDown,
    dpadLeft,
    dpadRight,
    home,
};

// The key text a button gives, or none (the empty text); and the same as a
// key number (key_texts.h).
std::string padKey(PadButton button);
int padKeyNumber(PadButton button);

// The stick steers once it leans past this share of its travel.
inline constexpr double kStickLean = 0.5;

// The arrow the left stick points to (x to the right, y down, each from -1
// to 1): along the axis it leans on most, once it is past kStickLean; none
// (the empty text) inside.
std::string stickKey(double x, double y);
int stickKeyNumber(double x, double y);

// The buttons in words: the help's lines ("  D-pad, left stick  steer, as
// the arrows" ...), and the one line the page shows while a pad is there:
// every button, or those that do something at the game's `moment`.
std::string padHelpLines();
std::string padKeysLine();
std::string padKeysLine(KeysNow moment);

}  // namespace crawlie
