// How one cell of the PC screen looks on a terminal: its colours in the
// terminal's ANSI numbering or as exact RGB, blink, the two characters a
// cell takes when every cell shows two columns wide, and the plain ASCII
// or line-drawing stand-ins for a terminal that takes no UTF-8.
#pragma once

#include <cstdint>
#include <optional>

namespace crawlie {

// PC colour 0-15 (black, blue, green, cyan, red, magenta, brown, grey, then
// the bright ones) to the terminal's colour number (black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones).
int ansiColour(int pcColour);

// The colour adapter's 16 colours as 0xRRGGBB.
int pcRgb(int pcColour);

// What the terminal can show: 8 colours (bright ones as bold), 16, 16
// where the entry knows only 8 but the terminal takes the bright ones as
// SGR 90-97 and 100-107, or any colour given as RGB.
enum class ColourDepth { eight, sixteen, sixteenBySgr, direct };

struct CellColours {
    int foreground;  // terminal colour number, or 0xRRGGBB in direct colour
    int background;  // always a real colour, never the terminal's default
    bool bold;       // stands in for a bright foreground on an 8-colour terminal
    bool blink;
    bool operator==(const CellColours&) const = default;
};

// The cell attribute (foreground bits 0-3, background 4-6, blink bit 7).
CellColours cellColours(std::uint8_t attribute, ColourDepth depth);

// A full block's cell as a blank whose background is the block's colour,
// so that fonts that draw the block a pixel short leave no seams; nullopt
// where the terminal has no such background (a bright colour among 8) or
// the block blinks.
std::optional<CellColours> solidColours(std::uint8_t attribute, ColourDepth depth);

struct WideGlyph {
    char32_t left;
    char32_t right;
    bool operator==(const WideGlyph&) const = default;
};

// A glyph shown two columns wide. Lines that leave the glyph's right edge
// run on through the second column (╔ is ╔═, ─ is ──), solid blocks fill
// both, and everything else is the glyph and a blank.
WideGlyph wideGlyph(std::uint8_t glyph);

// A glyph on a terminal that takes only ASCII: the letter of the VT100
// line-drawing set that shows it (0 if none), and a plain ASCII stand-in.
struct NarrowGlyph {
    char lineDrawing;
    char ascii;
};
NarrowGlyph narrowGlyph(char32_t shown);

}  // namespace crawlie
