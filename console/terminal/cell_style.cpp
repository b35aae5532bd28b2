// Colours, double-width glyphs and ASCII stand-ins of the screen's cells
// on a terminal.
#include "console/terminal/cell_style.h"

#include "console/pc/cp437.h"
#include "console/pc/palette.h"

namespace crawlie {
namespace {

enum class Stroke { none, single, heavy };

// The line leaving a box-drawing glyph's right edge (codes 179-218).
Stroke rightStroke(std::uint8_t glyph) {
    switch (glyph) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
        case 0xC5:  // └ ┴ ┬ ├ ─ ┼
        case 0xC7:
        case 0xD0:
        case 0xD2:
        case 0xD3:
        case 0xD6:
        case 0xD7:  // ╟ ╨ ╥ ╙ ╓ ╫
        case 0xDA:  // ┌
            return Stroke::single;
        case 0xC6:
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCC:  // ╞ ╚ ╔ ╩ ╦ ╠
        case 0xCD:
        case 0xCE:
        case 0xCF:
        case 0xD1:
        case 0xD4:
        case 0xD5:  // ═ ╬ ╧ ╤ ╘ ╒
        case 0xD8:  // ╪
            return Stroke::heavy;
        default:
            return Stroke::none;
    }
}

}  // namespace

int ansiColour(int pcColour) {
    // The two numberings swap the red and blue bits, so entries 1 and 4 trade places, as do 3 and
    // 6. Bit 3, brightness, is carried over: bright blue 9 becomes 4 + 8 = 12.
    static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kBase[pcColour & 7] + (pcColour & 8);
}

int pcRgb(int pcColour) { return static_cast<int>(kPalette[pcColour & 15]); }

CellColours cellColours(std::uint8_t attribute, ColourDepth depth) {
    bool blink = (attribute & 128) != 0;
    if (depth == ColourDepth::direct)
        return CellColours{pcRgb(attribute & 15), pcRgb((attribute >> 4) & 7), false, blink};
    int foreground = ansiColour(attribute & 15);
    bool bold = false;
    // Attribute 0x1E has foreground 14, which maps to 11; with eight colours it becomes 3 with
    // bold, on background 4.
    if (foreground >= 8 && depth == ColourDepth::eight) {
        foreground -= 8;
        bold = true;
    }
    return CellColours{foreground, ansiColour((attribute >> 4) & 7), bold, blink};
}

std::optional<CellColours> solidColours(std::uint8_t attribute, ColourDepth depth) {
    CellColours colours = cellColours(attribute, depth);
    // Bold brightens only the foreground, so a background could not match a bright block: 0x0C
    // gives nullopt at eight colours, but 9 on 9 at sixteen.
    if (colours.blink || colours.bold) return std::nullopt;
    colours.background = colours.foreground;
    return colours;
}

WideGlyph wideGlyph(std::uint8_t glyph) {
    char32_t shown = cp437ToUnicode(glyph);
    switch (rightStroke(glyph)) {
        case Stroke::single:
            return {shown, U'─'};
        case Stroke::heavy:
            return {shown, U'═'};
        case Stroke::none:
            break;
    }
    // Only glyphs with no line at the right edge get here, │ and ┐ among them, which take the
    // default blank.
    switch (glyph) {
        case 0xB0:
        case 0xB1:
        case 0xB2:  // shades
        case 0xDB:
        case 0xDC:
        case 0xDF:  // █ ▄ ▀
            return {shown, shown};
        case 0xDD:
            return {U'█', U' '};  // ▌: the left half is the first column
        case 0xDE:
            return {U' ', U'█'};  // ▐
        default:
            return {shown, U' '};
    }
}

NarrowGlyph narrowGlyph(char32_t shown) {
    // Compares the Unicode value, not the PC code, so the low codes below are reached only from
    // symbols such as ↑.
    if (shown < 0x80) return {0, static_cast<char>(shown)};
    std::uint8_t code = unicodeToCp437(shown);
    if (code >= 0xB3 && code <= 0xDA) {
        // │┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌, single and double alike.
        static constexpr char kLines[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
        // One letter per code from 0xB3 to 0xDA, 40 in all; changing the range means changing the
        // string. Both ─ (index 17) and ═ (index 26) give 'q', so rightStroke has to tell '-' from
        // '='.
        char line = kLines[code - 0xB3];
        char ascii = line == 'x'   ? '|'
                     : line == 'q' ? (rightStroke(code) == Stroke::heavy ? '=' : '-')
                                   : '+';
        return {line, ascii};
    }
    switch (code) {
        case 0xB0:
        case 0xB1:
        case 0xB2:  // shades
            return {'a', '#'};
        case 0xDB:  // █
            return {'0', '#'};
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:  // ▄ ▌ ▐ ▀
            return {0, '#'};
        case 0xFE:  // ■
            return {0, '*'};
        case 0xF9:
        case 0xFA:  // ∙ ·
            return {'~', '.'};
        case 0xF8:  // °
            return {'f', 'o'};
        case 0xF1:  // ±
            return {'g', '+'};
        case 0xF2:  // ≥
            return {'z', '>'};
        case 0xF3:  // ≤
            return {'y', '<'};
        case 0x04:  // ♦
            return {'`', '*'};
        case 0x18:
        case 0x1E:  // ↑ ▲
            return {'-', '^'};
        case 0x19:
        case 0x1F:  // ↓ ▼
            return {'.', 'v'};
        case 0x1A:
        case 0x10:  // → ►
            return {'+', '>'};
        case 0x1B:
        case 0x11:  // ← ◄
            return {',', '<'};
        default:
            return {0, '?'};
    }
}

}  // namespace crawlie
