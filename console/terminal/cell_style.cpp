// Colours and double-width glyphs of the screen's cells on a terminal.
#include "console/terminal/cell_style.h"

#include "console/cp437.h"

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
    static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kBase[pcColour & 7] + (pcColour & 8);
}

CellColours cellColours(std::uint8_t attribute, int terminalColours) {
    int foreground = ansiColour(attribute & 15);
    bool bold = false;
    if (foreground >= 8 && terminalColours < 16) {
        foreground -= 8;
        bold = true;
    }
    return CellColours{foreground, ansiColour((attribute >> 4) & 7), bold, (attribute & 128) != 0};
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

}  // namespace crawlie
