// A gamepad as every front end names it: the buttons of the standard
// layout and the lean of the left stick; and, for the front end to ask, what
// a game makes of them, as key numbers (key_texts.h). The game declares its
// own (game/controls.h); the program hands it to the window and the page.
#pragma once

#include <array>
#include <string>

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
inline constexpr std::size_t kPadButtons = 17;

// The stick counts once it leans past this share of its travel.
inline constexpr double kStickLean = 0.5;

// What a game makes of a pad: the key number each button gives, by the
// layout's index, and the one the left stick gives leaning up, down, left
// and right; -1 for none.
struct PadMeaning {
    std::array<int, kPadButtons> buttons;
    std::array<int, 4> stick;
};

// The key number a button gives, or -1 (also for a button past the layout);
// and as a key text, the empty text for none.
int padKeyNumber(const PadMeaning& pad, PadButton button);
std::string padKey(const PadMeaning& pad, PadButton button);

// What the left stick gives (x to the right, y down, each from -1 to 1):
// the way it leans on most, once it is past kStickLean; none inside.
int stickKeyNumber(const PadMeaning& pad, double x, double y);
std::string stickKey(const PadMeaning& pad, double x, double y);

}  // namespace crawlie
