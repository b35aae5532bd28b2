// The PC colours in the terminal's numbering, blink and the 8-colour
// fallback, and how each glyph fills a cell two terminal columns wide.
#include "console/terminal/cell_style.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/screen.h"

namespace crawlie {
namespace {

TEST(CellStyle, PcColoursInAnsiOrder) {
    // black blue green cyan red magenta brown grey, then the bright ones
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
}

TEST(CellStyle, AttributeToColoursBlinkAndBold) {
    struct Case {
        int foreground, background, terminalColours;
        CellColours want;
    };
    const Case cases[] = {
        {10, 1, 16, {10, 4, false, false}},  // light green on blue
        {20, 0, 16, {1, 0, false, true}},    // blinking red
        {12, 0, 16, {9, 0, false, false}},   // light red
        {12, 0, 8, {1, 0, true, false}},     // light red without bright colours
        {31, 7, 8, {7, 7, true, true}},      // blinking white on grey
        {6, 3, 8, {3, 6, false, false}},     // brown on cyan
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellColours(attributeOf(c.foreground, c.background), c.terminalColours), c.want)
            << c.foreground << " on " << c.background << " with " << c.terminalColours;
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
