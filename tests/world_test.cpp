// The worlds and the status panel as the player sees them after a level start.
#include "playfield/world.h"

#include <algorithm>
#include <set>
#include <utility>

#include "playfield/status_panel.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

using CellSet = std::set<std::pair<int, int>>;

struct Span {
    int row1, row2, col1, col2;  // a rectangle of cells, inclusive
};

// Each level's obstacles as the player sees them: bars and columns.
struct Layout {
    int level;
    // Counts distinct cells, so a crossing counts once: level 3 has a bar of 19 and a column of 11
    // that share row 11, column 20, which makes 29.
    int count;
    std::vector<Span> spans;
};

// Keep these in level order without gaps: the test finds a layout by its position, not by its
// `level` field.
const std::vector<Layout> kLayouts = {
    {1, 0, {}},
    {2, 19, {{11, 11, 11, 29}}},
    {3, 29, {{11, 11, 11, 29}, {6, 16, 20, 20}}},
    {4, 65, {{6, 6, 11, 29}, {11, 11, 11, 29}, {16, 16, 11, 29}, {7, 15, 11, 11}}},
    {5, 49, {{6, 16, 11, 11}, {6, 16, 20, 20}, {6, 16, 29, 29}, {6, 6, 11, 29}}},
    {6, 57, {{6, 6, 20, 38}, {11, 11, 2, 20}, {16, 16, 20, 38}}},
    {7, 49, {{6, 16, 11, 11}, {6, 16, 20, 20}, {6, 16, 29, 29}, {6, 6, 12, 20}, {16, 16, 20, 28}}},
    {8,
     58,
     {{6, 16, 11, 11},
      {6, 16, 29, 29},
      {16, 16, 2, 10},
      {6, 6, 12, 20},
      {16, 16, 20, 28},
      {6, 6, 30, 38}}},
    {9,
     60,
     {{2, 11, 6, 6},
      {2, 11, 16, 16},
      {2, 11, 24, 24},
      {2, 11, 34, 34},
      {11, 20, 11, 11},
      {11, 20, 29, 29}}},
};

// Expands the rectangles with both ends included. The set merges cells where spans cross, so the
// result can be compared directly with what was read from the screen.
CellSet cellsOf(const std::vector<Span>& spans) {
    CellSet cells;
    for (const Span& s : spans)
        for (int r = s.row1; r <= s.row2; ++r)
            for (int c = s.col1; c <= s.col2; ++c) cells.insert({r, c});
    return cells;
}

struct WorldTest : GameFixture {
    CellSet obstacleCells() {
        CellSet cells;
        // Scans only the inside of the frame, rows 2 to 20 and columns 2 to 38. Blanks (32) and ■
        // (254) are passed over; anything else must be a █ in colour 5 and is collected even if
        // that check fails.
        for (int r = 2; r <= 20; ++r)
            for (int c = 2; c <= 38; ++c)
                if (glyph(r, c) != 32 && glyph(r, c) != 254) {
                    EXPECT_EQ(glyph(r, c), 219) << r << "," << c;
                    EXPECT_EQ(colour(r, c), 5) << r << "," << c;
                    cells.insert({r, c});
                }
        return cells;
    }
};

TEST_F(WorldTest, EveryLevelHasItsObstacles) {
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Levels from 9 on share the last layout: level 12 looks up index 8, just as level 9 does.
        const Layout& layout = kLayouts[std::min(level, 9) - 1];
        startAt(level);
        CellSet cells = obstacleCells();
        EXPECT_EQ(static_cast<int>(cells.size()), layout.count);
        EXPECT_EQ(cells, cellsOf(layout.spans));
        EXPECT_NE(glyph(2, 20), 219) << "the cell below the exit is free";
    }
}

TEST_F(WorldTest, FrameLineAndEntryGap) {
    startAt(1);
    EXPECT_EQ(rowText(1, 1, 39), repeatGlyph(39, 219));
    for (int r = 2; r <= 20; ++r) {
        EXPECT_EQ(glyph(r, 1), 219);
        EXPECT_EQ(glyph(r, 39), 219);
        EXPECT_EQ(colour(r, 39), 5);
    }
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(glyph(r, 40), 32) << "column 40 stays blank";
    EXPECT_EQ(rowText(21), "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀██ ██▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█ ");
    // The attribute is 69: foreground 5 in the low four bits and background 4 above them.
    EXPECT_EQ(colour(21, 1), 5 + 16 * 4);
    EXPECT_EQ(colour(21, 2), 5 + 16 * 4);
    EXPECT_EQ(colour(21, 18), 13);
    EXPECT_EQ(colour(21, 22), 13);
    EXPECT_TRUE(g.entryGapOpen);
    EXPECT_EQ(g.lineLength, 37);
    EXPECT_EQ(g.lineTick, 2);
    EXPECT_EQ(rowText(25), spaces(40));
}

TEST_F(WorldTest, WorldIsDrawnBehindABlankedDisplay) {
    // The count is taken first because the fixture may already have shown pictures; only the
    // difference made by drawWorld matters.
    int shows = backend.showCount();
    drawWorld(g);
    EXPECT_EQ(backend.showCount(), shows + 1) << "one finished picture, nothing in between";
    EXPECT_EQ(backend.shown().at(21, 20).glyph, 32);
    EXPECT_EQ(backend.shown().at(1, 1).glyph, 219);
    EXPECT_FALSE(console.displayBlanked());
}

TEST_F(WorldTest, ClosingTheEntryGapWritesUnconsumedLine) {
    startAt(1);
    g.lineLength = 10;  // even when the line has already passed those cells
    closeEntryGap(g);
    // All five cells are rewritten, not just the gap at column 20: the █ pairs on either side turn
    // into ▀ as well.
    EXPECT_EQ(rowText(21, 18, 22), "▀▀▀▀▀");
    EXPECT_EQ(colour(21, 20), 5 + 16 * 4);
    EXPECT_FALSE(g.entryGapOpen);
}

TEST_F(WorldTest, PanelAtTheStartOfAGame) {
    startAt(1);
    EXPECT_EQ(rowText(22), "  ■ TO GO: 10         ■ VALUE: 100      ");
    EXPECT_EQ(rowText(23), "══╡ TO GO: 2            LEVEL: 1        ");
    EXPECT_EQ(rowText(24), "    SCORE:      0  HIGH SCORE:  10000   ");
    EXPECT_EQ(colour(22, 3), 4);
    EXPECT_EQ(colour(22, 4), 7);
    EXPECT_EQ(colour(22, 12), 15);
    EXPECT_EQ(colour(23, 1), 10);
    EXPECT_EQ(colour(23, 25), 7);
    EXPECT_EQ(colour(24, 17), 15);
    EXPECT_EQ(colour(24, 37), 15);
}

// The written forms at the edges: a shrinking number, the largest food
// value, and scores too long for their seven-character field.
TEST_F(WorldTest, PanelValuesAtTheirEdges) {
    startAt(1);
    g.foodToGo = 9;
    refreshStatus(g);
    // The number is written with a blank on each side, and one more blank clears the second digit
    // of the earlier 10, which would otherwise leave 90 on the screen.
    EXPECT_EQ(rowText(22, 11, 14), " 9  ");

    g.foodValue = 16384;
    g.level = 15;
    g.lives = 0;
    g.score = 123;
    refreshStatus(g);
    // The panel shows the value times 100, so 16384 appears as 1638400.
    EXPECT_EQ(rowText(22, 31, 38), " 1638400");
    EXPECT_EQ(rowText(23, 11, 13), " 0 ");
    EXPECT_EQ(rowText(23, 31, 34), " 15 ");
    // 123 is shown as 12300, set to the right in the seven cells from column 11 to 17.
    EXPECT_EQ(rowText(24, 11, 17), "  12300");

    g.score = 100000;
    g.highScore = 100000;
    refreshStatus(g);
    // 100000 becomes 10000000, eight digits for a field of seven. It is written whole with a % in
    // front and so takes nine cells, up to column 19.
    EXPECT_EQ(rowText(24, 11, 19), "%10000000");
    EXPECT_EQ(rowText(24, 31, 39), "%10000000");
}

// Every score is a whole number of hundreds, and the panel shows its own
// digits at any size: past 2^26 points a product taken in single precision
// would already round them. The score stops rising at 2^38 hundreds, where
// adding the top food value of 16384 no longer changes it.
TEST_F(WorldTest, LargeScoresShowTheirOwnDigits) {
    struct Case {
        float hundreds;
        const char* shown;
    };
    const Case cases[] = {
        {167772, "%16777200"},  // either side of 2^24 points
        {167773, "%16777300"},
        {671088, "%67108800"},  // either side of 2^26 points
        {671089, "%67108900"},
        {2684354, "%268435400"},  // either side of 2^28 points
        {2684355, "%268435500"},
        {2700116, "%270011600"},
        {6435668, "%643566800"},    // a game played to world 17
        {16777215, "%1677721500"},  // either side of 2^24 hundreds
        {16777216, "%1677721600"},
        {16777218, "%1677721800"},
        {274877906944.0f, "%27487790694400"},  // the largest score there is
    };
    startAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        g.score = c.hundreds;
        g.highScore = c.hundreds;
        refreshStatus(g);
        const std::string shown = c.shown;
        const int length = textLength(shown);
        EXPECT_EQ(rowText(24, 11, 10 + length), shown);
        // The high score runs off the screen's right edge, which cuts it.
        const int visible = std::min(length, kColumns - 30);
        EXPECT_EQ(rowText(24, 31, 30 + visible), shown.substr(0, visible));
    }
}

TEST_F(WorldTest, ZeroScoreLeavesTheLabelsField) {
    startAt(1);
    // The filler shows whether a refresh touches the score field: any write there, even of blanks
    // or a 0, would replace some of the x's.
    console.moveCursor(24, 11);
    console.writeText("xxxxxxx");
    refreshStatus(g);
    EXPECT_EQ(rowText(24, 11, 17), "xxxxxxx") << "a score of 0 is not rewritten";
    EXPECT_EQ(console.screen().at(24, 37).attribute, 15);
}

}  // namespace
}  // namespace crawlie
