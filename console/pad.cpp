// A pad's buttons and stick, asked of what the game makes of them.
#include "console/pad.h"

#include <algorithm>
#include <cmath>

#include "console/pc/key_texts.h"

namespace crawlie {

// Looks up the key number for a button or a stick lean, and the text versions pass it to
// keyTextOf, where -1 becomes the empty text.
int padKeyNumber(const PadMeaning& pad, PadButton button) {
    auto at = static_cast<std::size_t>(button);
    return at < pad.buttons.size() ? pad.buttons[at] : -1;
}

std::string padKey(const PadMeaning& pad, PadButton button) {
    return keyTextOf(padKeyNumber(pad, button));
}

int stickKeyNumber(const PadMeaning& pad, double x, double y) {
    enum { up, down, left, right };
    // A lean of exactly 0.5 still counts as centred.
    if (std::max(std::abs(x), std::abs(y)) <= kStickLean) return -1;
    // Ties go sideways: x 0.8 with y 0.8 gives right.
    if (std::abs(x) >= std::abs(y)) return pad.stick[x > 0 ? right : left];
    return pad.stick[y > 0 ? down : up];
}

std::string stickKey(const PadMeaning& pad, double x, double y) {
    return keyTextOf(stickKeyNumber(pad, x, y));
}

}  // namespace crawlie
