// The PC colours in the terminal's numbering or as exact RGB, blink and the
// 8-colour fallback, full blocks as backgrounds, how each glyph fills a
// cell two terminal columns wide, and the ASCII stand-ins.
#include "console/terminal/cell_style.h"

#include <gtest/gtest.h>

#include "console/pc/cp437.h"
#include "console/screen.h"

namespace crawlie {
namespace {

TEST(CellStyle, PcColoursInAnsiOrder) {
    // black blue green cyan red magenta brown grey, then the bright ones
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
}

TEST(CellStyle, AttributeToColoursBlinkAndBold) {
    using enum ColourDepth;
    struct Case {
        int foreground, background;
        ColourDepth depth;
        CellColours want;
    };
    const Case cases[] = {
        {10, 1, sixteen, {10, 4, false, false}},              // light green on blue
        {20, 0, sixteen, {1, 0, false, true}},                // blinking red
        {12, 0, sixteen, {9, 0, false, false}},               // light red
        {12, 0, eight, {1, 0, true, false}},                  // light red without bright colours
        {31, 7, eight, {7, 7, true, true}},                   // blinking white on grey
        {6, 3, eight, {3, 6, false, false}},                  // brown on cyan
        {10, 1, direct, {0x55FF55, 0x0000AA, false, false}},  // exact colours, never bold
        {6, 3, direct, {0xAA5500, 0x00AAAA, false, false}},   // brown is not dark yellow
        {25, 4, direct, {0x5555FF, 0xAA0000, false, true}},   // blinking light blue on red
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellColours(attributeOf(c.foreground, c.background), c.depth), c.want)
            << c.foreground << " on " << c.background << " at depth " << static_cast<int>(c.depth);
    const int adapter[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(pcRgb(pc), adapter[pc]) << pc;
}

// A full block is shown as a blank in its colour wherever that colour can
// be a background; a bright one among 8 colours, or a blinking one, stays a glyph.
TEST(CellStyle, FullBlocksAsBackgrounds) {
    using enum ColourDepth;
    EXPECT_EQ(solidColours(attributeOf(9, 0), sixteen), (CellColours{12, 12, false, false}));
    EXPECT_EQ(solidColours(attributeOf(2, 1), eight), (CellColours{2, 2, false, false}));
    EXPECT_EQ(solidColours(attributeOf(14, 0), direct),
              (CellColours{0xFFFF55, 0xFFFF55, false, false}));
    EXPECT_EQ(solidColours(attributeOf(9, 0), eight), std::nullopt);
    EXPECT_EQ(solidColours(attributeOf(18, 0), sixteen), std::nullopt);
}

TEST(CellStyle, AsciiStandInsAndLineDrawing) {
    struct Case {
        char32_t shown;
        char lineDrawing, ascii;
    };
    const Case cases[] = {
        {U'A', 0, 'A'},   {U' ', 0, ' '},   {U'═', 'q', '='}, {U'─', 'q', '-'}, {U'║', 'x', '|'},
        {U'│', 'x', '|'}, {U'╔', 'l', '+'}, {U'╗', 'k', '+'}, {U'╚', 'm', '+'}, {U'╝', 'j', '+'},
        {U'╠', 't', '+'}, {U'╣', 'u', '+'}, {U'╦', 'w', '+'}, {U'╩', 'v', '+'}, {U'╬', 'n', '+'},
        {U'╥', 'w', '+'}, {U'╡', 'u', '+'}, {U'╨', 'v', '+'}, {U'╞', 't', '+'}, {U'┌', 'l', '+'},
        {U'┘', 'j', '+'}, {U'▒', 'a', '#'}, {U'█', '0', '#'}, {U'▀', 0, '#'},   {U'■', 0, '*'},
        {U'↑', '-', '^'}, {U'↓', '.', 'v'}, {U'→', '+', '>'}, {U'←', ',', '<'}, {U'é', 0, '?'}};
    for (const auto& c : cases) {
        NarrowGlyph got = narrowGlyph(c.shown);
        EXPECT_EQ(got.lineDrawing, c.lineDrawing) << encodeUtf8(c.shown);
        EXPECT_EQ(got.ascii, c.ascii) << encodeUtf8(c.shown);
    }
    // Nothing is ever sent outside ASCII.
    for (int code = 0; code < 256; ++code) {
        NarrowGlyph got = narrowGlyph(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        EXPECT_GT(got.ascii, 0) << code;
        EXPECT_GE(got.lineDrawing, 0) << code;
    }
}

TEST(CellStyle, WideCellsContinueStrokesThatLeaveTheRightEdge) {
    struct Case {
        char32_t glyph;
        WideGlyph want;
    };
    const Case cases[] = {
        {U'═', {U'═', U'═'}}, {U'╔', {U'╔', U'═'}}, {U'╚', {U'╚', U'═'}}, {U'╠', {U'╠', U'═'}},
        {U'╦', {U'╦', U'═'}}, {U'╩', {U'╩', U'═'}}, {U'╬', {U'╬', U'═'}}, {U'╒', {U'╒', U'═'}},
        {U'─', {U'─', U'─'}}, {U'┌', {U'┌', U'─'}}, {U'└', {U'└', U'─'}}, {U'╓', {U'╓', U'─'}},
        {U'╟', {U'╟', U'─'}}, {U'╫', {U'╫', U'─'}}, {U'║', {U'║', U' '}}, {U'╗', {U'╗', U' '}},
        {U'╝', {U'╝', U' '}}, {U'┐', {U'┐', U' '}}, {U'╣', {U'╣', U' '}}, {U'│', {U'│', U' '}},
        {U'█', {U'█', U'█'}}, {U'▀', {U'▀', U'▀'}}, {U'▄', {U'▄', U'▄'}}, {U'▌', {U'█', U' '}},
        {U'▐', {U' ', U'█'}}, {U'■', {U'■', U' '}}, {U'A', {U'A', U' '}}, {U'↑', {U'↑', U' '}},
    };
    for (const auto& c : cases) {
        WideGlyph got = wideGlyph(unicodeToCp437(c.glyph));
        EXPECT_TRUE(got == c.want)
            << encodeUtf8(c.glyph) << " became " << encodeUtf8(got.left) << encodeUtf8(got.right);
    }
    // Every glyph's first column is itself unless it is a half block; the
    // second is a blank, a line, or the glyph again.
    for (int code = 0; code < 256; ++code) {
        WideGlyph got = wideGlyph(static_cast<std::uint8_t>(code));
        if (code != 0xDD && code != 0xDE) {
            EXPECT_EQ(got.left, cp437ToUnicode(code)) << code;
        }
        EXPECT_TRUE(got.right == U' ' || got.right == U'─' || got.right == U'═' ||
                    got.right == got.left || code == 0xDE)
            << code;
    }
}

}  // namespace
}  // namespace crawlie
