// The one table of the gamepad's buttons: their keys, and their words.
#include "console/pc/pad_keys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "console/pc/key_texts.h"

namespace crawlie {
namespace {

constexpr int kUp = 256 + scan::kUp, kDown = 256 + scan::kDown, kLeft = 256 + scan::kLeft,
              kRight = 256 + scan::kRight, kNone = -1;

// What the buttons give, as key numbers, by the standard layout's index.
constexpr int kPadKeys[] = {
    ' ',                  // south: SPACE
    0x1b,                 // east: ESC
    kNone,                // west
    '?',                  // north
    256 + scan::kInsert,  // left shoulder: Ins, turns left
    256 + scan::kDelete,  // right shoulder: Del, turns right
    kNone,                // left trigger
    kNone,                // right trigger
    0x1b,                 // back: ESC
    '\r',                 // start: ENTER
    kNone,                // left stick pressed
    kNone,                // right stick pressed
    kUp,                  // the d-pad
    kDown,                //
    kLeft,                //
    kRight,               //
    kNone,                // home
};

// What the buttons do, in words: for the help, and shorter for the keys line.
struct PadWords {
    std::string_view buttons, does, shortButtons, shortDoes;
};
constexpr PadWords kWords[] = {
    {"D-pad, left stick", "steer, as the arrows", "d-pad or stick", "steer"},
    {"LB, RB", "turn left, right (Ins, Del)", "LB/RB", "turn"},
    {"A", "SPACE", "A", "SPACE"},
    {"Start", "ENTER", "Start", "ENTER"},
    {"B or Back", "ESC", "B or Back", "ESC"},
    {"Y", "?", "Y", "?"},
};

// The help's column where what a button does starts.
constexpr std::size_t kDoesColumn = 21;

}  // namespace

int padKeyNumber(PadButton button) {
    auto at = static_cast<std::size_t>(button);
    return at < std::size(kPadKeys) ? kPadKeys[at] : kNone;
}

std::string padKey(PadButton button) { return keyTextOf(padKeyNumber(button)); }

int stickKeyNumber(double x, double y) {
    if (std::max(std::abs(x), std::abs(y)) <= kStickLean) return kNone;
    if (std::abs(x) >= std::abs(y)) return x > 0 ? kRight : kLeft;
    return y > 0 ? kDown : kUp;
}

std::string stickKey(double x, double y) { return keyTextOf(stickKeyNumber(x, y)); }

std::string padHelpLines() {
    std::string lines;
    for (const PadWords& w : kWords) {
        std::size_t start = lines.size();
        lines.append("  ").append(w.buttons);
        lines.append(kDoesColumn - (lines.size() - start), ' ').append(w.does).append("\n");
    }
    return lines;
}

std::string padKeysLine() {
    std::string line = "Pad:";
    for (const PadWords& w : kWords)
        line.append(&w == kWords ? " " : " \u00b7 ")
            .append(w.shortButtons)
            .append(" ")
            .append(w.shortDoes);
    return line;
}

}  // namespace crawlie
