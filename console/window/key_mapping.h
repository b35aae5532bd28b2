// What the window's keyboard events mean to the game: the same key texts
// the terminal gives (the PC's codes, the function keys and Alt and Ctrl
// included), Ctrl+C and Ctrl+Break, and the full-screen toggle (F11 and
// Alt+Enter). Printable characters come from text input, so the player's
// keyboard layout, Shift and Caps Lock decide them; the other keys from key
// presses.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace crawlie {

struct KeyAction {
    enum class Kind { nothing, keys, breakKey, toggleFullScreen };
    Kind kind = Kind::nothing;
    std::vector<std::string> keys;  // key texts, oldest first
    bool operator==(const KeyAction&) const = default;
};

// Looks at key presses (repeats included) and text input, in the order SDL
// gives them; any other event means nothing.
class KeyMapping {
  public:
    KeyAction take(const SDL_Event& event);

    // Whether the right Alt is the layout's AltGr, which types characters
    // (as it is at first), or Alt as the left one is.
    void rightAltTypes(bool altGr) { rightAltIsAltGr_ = altGr; }

  private:
    bool rightAltIsAltGr_ = true;
    // A key pressed with Alt gave its Alt code; the text it types after
    // the press is not a key of its own.
    bool textTaken_ = false;
};

}  // namespace crawlie
