// The one table of the gamepad's buttons: their keys, and their words.
#include "game/controls.h"

#include <string_view>

#include "console/pc/key_texts.h"

namespace crawlie {
namespace {

constexpr int kUp = 256 + scan::kUp, kDown = 256 + scan::kDown, kLeft = 256 + scan::kLeft,
              kRight = 256 + scan::kRight, kNone = -1;

}  // namespace

// What the buttons give, as key numbers, by the standard layout's index;
// the stick steers as the arrows do.
const PadMeaning kPadControls = {{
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
}, {kUp, kDown, kLeft, kRight}};

namespace {

// The moments of the game at which a button's key does something.
constexpr unsigned at(std::initializer_list<KeysNow> moments) {
    unsigned set = 0;
    for (KeysNow moment : moments) set |= 1u << static_cast<int>(moment);
    return set;
}
using enum KeysNow;
constexpr unsigned kSpaceWorks = at({title, instructions, play, continuePrompt, exitQuestion});
constexpr unsigned kEscWorks = at({title, instructions, continuePrompt, exitQuestion, gameOver});

// What the buttons do, in words: for the help, and shorter for the keys
// line; and when they do it.
struct PadWords {
    std::string_view buttons, does, shortButtons, shortDoes;
    unsigned works;
};
constexpr PadWords kWords[] = {
    {"D-pad, left stick", "steer, as the arrows", "d-pad or stick", "steer", at({play})},
    {"LB, RB", "turn left, right (Ins, Del)", "LB/RB", "turn", at({play})},
    {"A", "SPACE", "A", "SPACE", kSpaceWorks},
    {"Start", "ENTER", "Start", "ENTER", at({gameOver})},
    {"B or Back", "ESC", "B or Back", "ESC", kEscWorks},
    {"Y", "?", "Y", "?", at({title})},
};

// The line of the buttons whose moments include any of `moments`.
std::string keysLineOf(unsigned moments) {
    std::string line = "Pad:";
    bool first = true;
    for (const PadWords& w : kWords) {
        if (!(w.works & moments)) continue;
        line.append(first ? " " : " \u00b7 ").append(w.shortButtons).append(" ").append(w.shortDoes);
        first = false;
    }
    return line;
}

// The help's column where what a button does starts.
constexpr std::size_t kDoesColumn = 21;

}  // namespace

std::string padHelpLines() {
    std::string lines;
    for (const PadWords& w : kWords) {
        std::size_t start = lines.size();
        lines.append("  ").append(w.buttons);
        lines.append(kDoesColumn - (lines.size() - start), ' ').append(w.does).append("\n");
    }
    return lines;
}

std::string padKeysLine() { return keysLineOf(~0u); }

std::string padKeysLine(KeysNow moment) {
    // Any key ends a pause; A is the one that only goes on.
    if (moment == KeysNow::paused) return "Pad: paused \u00b7 A goes on (the d-pad also steers)";
    return keysLineOf(at({moment}));
}

const char* keyboardKeysLine(KeysNow moment) {
    switch (moment) {
        case title:
            return "[SPACE] play \u00b7 [?] or [/] instructions \u00b7 [ESC] exit";
        case instructions:
            return "[SPACE] go on \u00b7 [ESC] exit";
        case play:
            return "[\u2191 \u2192 \u2193 \u2190] or keypad steer \u00b7 [Ins]/[Del] turn \u00b7 [SPACE] pause";
        case paused:
            return "Paused: any key goes on";
        case continuePrompt:
            return "[SPACE] try the world again \u00b7 [ESC] leave";
        case exitQuestion:
            return "[SPACE] play \u00b7 [ESC] exit";
        case gameOver:
            return "[ENTER] new game \u00b7 [ESC] leave";
    }
    return "";
}

}  // namespace crawlie
