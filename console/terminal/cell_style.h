// How one cell of the PC screen looks on a terminal: its colours in the
// terminal's ANSI numbering, blink, and the two characters a cell takes
// when the terminal is wide enough to show every cell two columns wide.
#pragma once

#include <cstdint>

namespace crawlie {

// PC colour 0-15 (black, blue, green, cyan, red, magenta, brown, grey, then
// the bright ones) to the terminal's colour number (black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones).
int ansiColour(int pcColour);

struct CellColours {
    int foreground;  // terminal colour number
    int background;  // always a real colour, never the terminal's default
    bool bold;       // stands in for a bright foreground on an 8-colour terminal
    bool blink;
    bool operator==(const CellColours&) const = default;
};

// The cell attribute (foreground bits 0-3, background 4-6, blink bit 7) on
// a terminal with `terminalColours` colours (8 or more).
CellColours cellColours(std::uint8_t attribute, int terminalColours);

struct WideGlyph {
    char32_t left;
    char32_t right;
    bool operator==(const WideGlyph&) const = default;
};

// A glyph shown two columns wide. Lines that leave the glyph's right edge
// run on through the second column (╔ is ╔═, ─ is ──), solid blocks fill
// both, and everything else is the glyph and a blank.
WideGlyph wideGlyph(std::uint8_t glyph);

}  // namespace crawlie
