// Reading the game's cells off a terminal's cells, the way a player sees them.
#include "tests/terminal/shown_screen.h"

#include <cstdio>

#include "console/pc/cp437.h"

namespace crawlie::judges {
namespace {

// The terminal's colour numbers (black, red, green, yellow, blue, magenta,
// cyan, white, then the bright ones) as the adapter's.
constexpr int kPcOfTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Indexed by the adapter's number, so an exact colour's place here is its PC colour: 0xAA5500
// gives 6.
constexpr int kAdapterRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Terminal red, 1, gives 4; an exact colour must match an adapter colour to the last bit. Numbers
// 16 to 255 give -2, as the table covers only the first sixteen.
int pcOf(int colour) {
    if (colour < 0) return -1;
    if (colour >= kRgb) {
        for (int pc = 0; pc < 16; ++pc)
            if (kAdapterRgb[pc] == colour - kRgb) return pc;
        return -2;
    }
    return colour < 16 ? kPcOfTerminal[colour] : -2;
}

bool blankGlyph(const std::string& glyph) { return glyph == " " || glyph == "\u00a0"; }

// A line or block, which a glyph two columns wide may run on into its second.
bool lineOrBlock(const std::string& glyph) {
    // The characters sought take three bytes in UTF-8, and the length also guards the three reads
    // below.
    if (glyph.size() != 3) return false;
    // Four bits come from the first byte and six from each of the others: █ is E2 96 88, so 0x2000
    // | 0x580 | 0x08 = 0x2588.
    char32_t code = ((glyph[0] & 0x0f) << 12) | ((glyph[1] & 0x3f) << 6) | (glyph[2] & 0x3f);
    return code >= 0x2500 && code <= 0x259f;
}

// A screen cell in the terms the comparisons use, its colours as PC numbers.
struct Expected {
    std::string glyph;  // "" for a blank
    int foreground, background;
    bool blinks, solid;
};

// The attribute holds the foreground in bits 0-3, the background in bits 4-6 and the blink in bit
// 7: 0x9E is 14 on 1, blinking.
Expected expectedOf(Cell cell) {
    int foreground = cell.attribute & 15, background = (cell.attribute >> 4) & 7;
    // Equal colours hide any glyph, a full block included, so such a cell is compared as a blank
    // on its background.
    bool blank =
        cell.glyph == 0 || cell.glyph == 32 || cell.glyph == 255 || foreground == background;
    return {blank ? "" : encodeUtf8(cp437ToUnicode(cell.glyph)), foreground, background,
            (cell.attribute & 128) != 0, cell.glyph == 219 && !blank};
}

// Whether the terminal cell shows no glyph: a blank, or one in the colour
// of its background.
bool showsBlank(const TerminalCell& t) {
    // Equal negative numbers prove nothing: -1 is a different default for each side, and -2 stands
    // for many colours.
    return blankGlyph(t.glyph) || (pcForeground(t) == pcBackground(t) && pcBackground(t) >= 0);
}

// The solid case comes first because its blank carries the block's colour in the background. A
// blinking block goes on to the later cases, where a blank must have the cell's own background, as
// in the dark half of the blink.
bool leftHalfAlike(const TerminalCell& t, const Expected& e, bool coloursToo) {
    bool blank = showsBlank(t);
    int fg = pcForeground(t), bg = pcBackground(t);
    if (e.solid && !e.blinks)
        return (t.glyph == e.glyph && (!coloursToo || fg == e.foreground)) ||
               (blank && (!coloursToo || bg == e.foreground));
    if (e.glyph.empty()) return blank && (!coloursToo || bg == e.background);
    if (e.blinks && blank && (!coloursToo || bg == e.background)) return true;
    return t.glyph == e.glyph && (!coloursToo || (fg == e.foreground && bg == e.background));
}

// The second column is normally blank, so a blink's dark half needs no case of its own; a ╔ may
// run on as ═ in the same colour.
bool rightHalfAlike(const TerminalCell& t, const Expected& e) {
    bool blank = showsBlank(t);
    int fg = pcForeground(t), bg = pcBackground(t);
    if (e.solid && !e.blinks)
        return (blank && bg == e.foreground) || (t.glyph == e.glyph && fg == e.foreground);
    if (bg != e.background) return false;
    return blank || (lineOrBlock(t.glyph) && fg == e.foreground);
}

std::string describe(const TerminalCell& t) {
    char text[96];
    std::snprintf(text, sizeof text, "\"%s\" in %d on %d%s", t.glyph.c_str(), pcForeground(t),
                  pcBackground(t), t.bold ? " (bold)" : "");
    return text;
}

}  // namespace

// 30 x 100 gives top 2, left 10, width 2; 79 columns give width 1 and left 19. Callers first rule
// out a terminal smaller than the screen, which could give negative offsets.
Placement placementOn(int rows, int columns) {
    int width = columns >= 80 ? 2 : 1;
    return {(rows - kRows) / 2, (columns - kColumns * width) / 2, width};
}

// Bold red, 1, reads entry 9 and gives 12; bold leaves default, bright and exact colours as they
// are.
int pcForeground(const TerminalCell& cell) {
    int pc = pcOf(cell.foreground);
    // A base colour in bold is its bright one, as 8-colour terminals show it.
    if (cell.bold && cell.foreground >= 0 && cell.foreground < 8)
        pc = kPcOfTerminal[cell.foreground + 8];
    return pc;
}

int pcBackground(const TerminalCell& cell) { return pcOf(cell.background); }

std::string differences(const TerminalScreen& shown, const ScreenGrid& screen, bool captionRow) {
    int rows = static_cast<int>(shown.size());
    // The first row's length stands for all, so the rows must be equally long.
    int columns = rows > 0 ? static_cast<int>(shown[0].size()) : 0;
    if (rows < kRows || columns < kColumns) return "the terminal is smaller than the screen";
    Placement p = placementOn(rows, columns);
    std::string found;
    int count = 0;
    // Counts every difference but keeps the text of six; with nine, the last line says "and 3
    // more".
    auto note = [&](int y, int x, const std::string& what) {
        if (++count <= 6)
            found += "terminal row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) +
                     ": " + what + "\n";
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const TerminalCell& t = shown[y][x];
            int row = y - p.top + 1, column = (x - p.left) / p.width + 1;
            // Tested on x, not on `column`: the division rounds towards zero, so with width 2 the
            // margin cell just left of the screen would also come out as column 1.
            bool inside =
                row >= 1 && row <= kRows && x >= p.left && x < p.left + kColumns * p.width;
            if (!inside) {
                // Skips the caption's row across the full width of the terminal, margins included.
                if (captionRow && row == kRows + 1) continue;
                // The terminal's default background is -1 and counts as a difference; the margin
                // must be explicitly black.
                if (!showsBlank(t) || pcBackground(t) != 0)
                    note(y, x, "the margin shows " + describe(t) + ", not a blank on black");
                continue;
            }
            Cell cell = screen.at(row, column);
            Expected e = expectedOf(cell);
            bool left = (x - p.left) % p.width == 0;
            bool alike = left ? leftHalfAlike(t, e, true) : rightHalfAlike(t, e);
            if (!alike)
                note(y, x,
                     "screen row " + std::to_string(row) + ", column " + std::to_string(column) +
                         (left ? "" : " (its second half)") + " shows " + describe(t) + ", not \"" +
                         (e.glyph.empty() ? " " : e.glyph) + "\" in " +
                         std::to_string(e.foreground) + " on " + std::to_string(e.background) +
                         (e.blinks ? " blinking" : ""));
        }
    if (count > 6) found += "and " + std::to_string(count - 6) + " more\n";
    return found;
}

// Looks at the first column of each cell only, and not at the margins. Colours still decide
// whether a cell counts as blank, and any blank passes for a full block.
bool showsGlyphs(const TerminalScreen& shown, const ScreenGrid& screen) {
    int rows = static_cast<int>(shown.size());
    int columns = rows > 0 ? static_cast<int>(shown[0].size()) : 0;
    if (rows < kRows || columns < kColumns) return false;
    Placement p = placementOn(rows, columns);
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const TerminalCell& t = shown[p.top + row - 1][p.left + (column - 1) * p.width];
            if (!leftHalfAlike(t, expectedOf(screen.at(row, column)), false)) return false;
        }
    return true;
}

std::string gameText(const TerminalScreen& shown) {
    int rows = static_cast<int>(shown.size());
    int columns = rows > 0 ? static_cast<int>(shown[0].size()) : 0;
    if (rows < kRows || columns < kColumns) return "(too small)";
    Placement p = placementOn(rows, columns);
    std::string text = "\n";
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            // One glyph a cell, from its first column; the bar ending each row makes trailing
            // blanks visible.
            const TerminalCell& t = shown[p.top + row - 1][p.left + (column - 1) * p.width];
            // A full block drawn as a blank in a colour shows as one.
            text += blankGlyph(t.glyph) && pcBackground(t) > 0 ? "█" : t.glyph;
        }
        text += "|\n";
    }
    return text;
}

}  // namespace crawlie::judges
