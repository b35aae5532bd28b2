// The mixed single and double box glyphs: drawn from the font's own ║ │ ═ ─,
// so each arm leaves the cell on the columns or rows of the plain line it
// meets there. Checked on the real console font and on small fonts whose
// lines sit elsewhere or are not plain strokes.
#include "console/raster/mixed_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

#include "console/pc/cp437.h"

namespace crawlie {
namespace {

struct Arms {
    char32_t ch;
    bool up, down, left, right;
    bool doubleVertical;  // else the horizontal arms are double
};

// Each mixed glyph by the arms its name gives it.
const Arms kMixed[] = {
    {U'╒', 0, 1, 0, 1, 0}, {U'╓', 0, 1, 0, 1, 1}, {U'╕', 0, 1, 1, 0, 0}, {U'╖', 0, 1, 1, 0, 1},
    {U'╘', 1, 0, 0, 1, 0}, {U'╙', 1, 0, 0, 1, 1}, {U'╛', 1, 0, 1, 0, 0}, {U'╜', 1, 0, 1, 0, 1},
    {U'╞', 1, 1, 0, 1, 0}, {U'╟', 1, 1, 0, 1, 1}, {U'╡', 1, 1, 1, 0, 0}, {U'╢', 1, 1, 1, 0, 1},
    {U'╤', 0, 1, 1, 1, 0}, {U'╥', 0, 1, 1, 1, 1}, {U'╧', 1, 0, 1, 1, 0}, {U'╨', 1, 0, 1, 1, 1},
    {U'╪', 1, 1, 1, 1, 0}, {U'╫', 1, 1, 1, 1, 1},
};

const GlyphRows& glyph(const FontGlyphs& font, char32_t ch) {
    return font.byCode[unicodeToCp437(ch)];
}

bool lit(const GlyphRows& g, int x, int y) { return g[y] & (0x80 >> x); }

// The columns a vertical line's top row lights, as a row byte.
std::uint8_t columnsOf(const GlyphRows& line) { return line[0]; }

// The rows a horizontal line's left column lights, bit y for row y.
std::uint8_t rowsOf(const GlyphRows& g, int x) {
    std::uint8_t rows = 0;
    for (int y = 0; y < 8; ++y)
        if (lit(g, x, y)) rows |= 1 << y;
    return rows;
}

std::string picture(const GlyphRows& g) {
    std::string text;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) text += lit(g, x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// Each arm leaves the cell on the strokes of the plain line of its kind,
// runs unbroken from the edge to the lines across it, and nothing is drawn
// off those strokes.
void expectDrawnWithTheFontsLines(const FontGlyphs& font) {
    for (const Arms& m : kMixed) {
        const GlyphRows& g = glyph(font, m.ch);
        std::uint8_t columns = columnsOf(glyph(font, m.doubleVertical ? U'║' : U'│'));
        std::uint8_t rows = rowsOf(glyph(font, m.doubleVertical ? U'─' : U'═'), 0);
        ASSERT_NE(columns, 0);
        ASSERT_NE(rows, 0);
        SCOPED_TRACE(encodeUtf8(m.ch) + "\n" + picture(g));
        EXPECT_EQ(g[0], m.up ? columns : 0) << "top edge";
        EXPECT_EQ(g[7], m.down ? columns : 0) << "bottom edge";
        EXPECT_EQ(rowsOf(g, 0), m.left ? rows : 0) << "left edge";
        EXPECT_EQ(rowsOf(g, 7), m.right ? rows : 0) << "right edge";

        int firstRow = std::countr_zero(rows), lastRow = 7 - std::countl_zero(rows);
        int firstColumn = std::countl_zero(columns), lastColumn = 7 - std::countr_zero(columns);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool onAColumn = columns & (0x80 >> x), onARow = rows & (1 << y);
                if (lit(g, x, y)) {
                    EXPECT_TRUE(onAColumn || onARow) << "stray pixel at " << x << "," << y;
                }
                bool upArm = m.up && y < firstRow, downArm = m.down && y > lastRow;
                bool leftArm = m.left && x < firstColumn, rightArm = m.right && x > lastColumn;
                if ((onAColumn && (upArm || downArm)) || (onARow && (leftArm || rightArm))) {
                    EXPECT_TRUE(lit(g, x, y)) << "arm broken at " << x << "," << y;
                }
            }
    }
}

TEST(MixedLines, TheConsoleFontsMixedGlyphsMeetItsLines) {
    FontLoad load = loadFont();
    ASSERT_TRUE(load.font) << load.error;
    expectDrawnWithTheFontsLines(*load.font);
}

// Where the lines cross, as the PC draws them: the worm's four heads sit
// on ║ and ═ of its body, the single line passes over both of a double
// pair, and a double pair stops at a single line that runs on.
TEST(MixedLines, JunctionsAsThePcDrawsThem) {
    FontLoad load = loadFont();
    ASSERT_TRUE(load.font) << load.error;
    const std::pair<char32_t, const char*> cases[] = {
        {U'╥', "........\n........\n........\n........\n########\n..##.##.\n..##.##.\n..##.##.\n"},
        {U'╨', "..##.##.\n..##.##.\n..##.##.\n..##.##.\n########\n........\n........\n........\n"},
        {U'╡', "...##...\n...##...\n#####...\n...##...\n#####...\n...##...\n...##...\n...##...\n"},
        {U'╞', "...##...\n...##...\n...#####\n...##...\n...#####\n...##...\n...##...\n...##...\n"},
        {U'╤', "........\n........\n########\n........\n########\n...##...\n...##...\n...##...\n"},
        {U'╕', "........\n........\n#####...\n...##...\n#####...\n...##...\n...##...\n...##...\n"},
        {U'╟', "..##.##.\n..##.##.\n..##.##.\n..##.##.\n..##.###\n..##.##.\n..##.##.\n..##.##.\n"},
        {U'╖', "........\n........\n........\n........\n#######.\n..##.##.\n..##.##.\n..##.##.\n"},
        {U'╫', "..##.##.\n..##.##.\n..##.##.\n..##.##.\n########\n..##.##.\n..##.##.\n..##.##.\n"},
    };
    for (auto [ch, expected] : cases)
        EXPECT_EQ(picture(glyph(*load.font, ch)), expected) << encodeUtf8(ch);
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// A font of a few glyphs, glyph i drawing characters[i]; every glyph
// without a picture of its own is a dot in the middle.
std::vector<std::uint8_t> fontOf(const std::vector<std::pair<char32_t, GlyphRows>>& glyphs) {
    std::vector<std::uint8_t> out = {0x36, 0x04, 0x02, 8};
    for (int g = 0; g < 256; ++g) {
        GlyphRows rows = {0, 0, 0, 0x10, 0, 0, 0, 0};
        if (g < static_cast<int>(glyphs.size())) rows = glyphs[g].second;
        out.insert(out.end(), rows.begin(), rows.end());
    }
    for (int g = 0; g < 256; ++g) {
        if (g < static_cast<int>(glyphs.size())) put16(out, glyphs[g].first);
        put16(out, 0xFFFF);
    }
    return out;
}

std::vector<std::pair<char32_t, GlyphRows>> withMixedGlyphs(
    std::vector<std::pair<char32_t, GlyphRows>> lines) {
    for (const Arms& m : kMixed) lines.push_back({m.ch, {0, 0, 0, 0x10, 0, 0, 0, 0}});
    return lines;
}

// Lines off the console font's places, and strokes of one and of three
// pixels: the mixed glyphs follow them, whether the font draws mixed glyphs
// of its own or has none (then they are not missing).
TEST(MixedLines, FollowTheLinesOfAnyFont) {
    const std::vector<std::pair<char32_t, GlyphRows>> lines = {
        {U'║', {0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E}},  // .#..###.
        {U'│', {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},  // ....#...
        {U'═', {0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0}},
        {U'─', {0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
    };
    for (const auto& glyphs : {withMixedGlyphs(lines), lines}) {
        SCOPED_TRACE(glyphs.size() == lines.size() ? "without mixed glyphs" : "with its own");
        FontLoad load = loadFontFromBytes(fontOf(glyphs));
        ASSERT_TRUE(load.font) << load.error;
        expectDrawnWithTheFontsLines(*load.font);
        for (const Arms& m : kMixed)
            EXPECT_EQ(std::ranges::count(load.font->missing, unicodeToCp437(m.ch)), 0)
                << encodeUtf8(m.ch);
    }
}

// A font whose plain lines are not full strokes of one or two runs gives
// nothing to draw from: its own mixed glyphs stay.
TEST(MixedLines, AFontWithoutPlainLinesKeepsItsOwnGlyphs) {
    const std::vector<std::pair<char32_t, GlyphRows>> good = {
        {U'║', {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
        {U'│', {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
        {U'═', {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}},
        {U'─', {0, 0, 0, 0, 0xFF, 0, 0, 0}},
    };
    struct Case {
        const char* what;
        int line;
        GlyphRows rows;
    };
    const Case cases[] = {
        {"║ with a gap", 0, {0x36, 0x36, 0x36, 0, 0x36, 0x36, 0x36, 0x36}},
        {"║ as one stroke", 0, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
        {"│ as two strokes", 1, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
        {"═ short of the edge", 2, {0, 0, 0x7E, 0, 0x7E, 0, 0, 0}},
        {"═ as one stroke", 2, {0, 0, 0, 0, 0xFF, 0, 0, 0}},
        {"─ as two strokes", 3, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}},
        {"─ blank", 3, {}},
    };
    FontLoad drawn = loadFontFromBytes(fontOf(withMixedGlyphs(good)));
    ASSERT_TRUE(drawn.font) << drawn.error;
    EXPECT_NE(glyph(*drawn.font, U'╥'), (GlyphRows{0, 0, 0, 0x10, 0, 0, 0, 0}));
    for (const Case& c : cases) {
        auto glyphs = good;
        glyphs[c.line].second = c.rows;
        FontLoad load = loadFontFromBytes(fontOf(withMixedGlyphs(glyphs)));
        ASSERT_TRUE(load.font) << load.error;
        for (const Arms& m : kMixed)
            EXPECT_EQ(glyph(*load.font, m.ch), (GlyphRows{0, 0, 0, 0x10, 0, 0, 0, 0}))
                << c.what << ": " << encodeUtf8(m.ch);
    }
}

}  // namespace
}  // namespace crawlie
