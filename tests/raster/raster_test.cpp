// The picture on pixel values: blanks, blocks and half blocks, blinking in
// both phases, the adapter's palette, and every glyph a whole game puts on
// the screen.
#include "console/raster/raster.h"

#include <gtest/gtest.h>

#include <set>

#include "console/console.h"
#include "console/memory_backend.h"
#include "game/flow.h"

namespace crawlie {
namespace {

struct RasterTest : ::testing::Test {
    static void SetUpTestSuite() {
        FontLoad load = loadFont();
        ASSERT_TRUE(load.font) << load.error;
        font_ = new FontGlyphs(*load.font);
    }
    static void TearDownTestSuite() { delete font_; }

    // The 8 x 8 pixels of a cell as "#" (the given colour) and "." (anything else).
    std::string cellPicture(int row, int column, std::uint32_t colour) const {
        std::string s;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                s += picture.at((column - 1) * 8 + x, (row - 1) * 8 + y) == colour ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    bool cellIs(int row, int column, std::uint32_t colour) const {
        return cellPicture(row, column, colour) ==
               std::string(8, '#') + "\n" + std::string(8, '#') + "\n" + std::string(8, '#') +
                   "\n" + std::string(8, '#') + "\n" + std::string(8, '#') + "\n" +
                   std::string(8, '#') + "\n" + std::string(8, '#') + "\n" + std::string(8, '#') +
                   "\n";
    }
    void draw(bool showsForeground = true) {
        rasterise(screen, *font_, showsForeground, picture);
    }

    static FontGlyphs* font_;
    ScreenGrid screen;
    Picture picture;
};
FontGlyphs* RasterTest::font_ = nullptr;

TEST_F(RasterTest, SpaceIsAllBackgroundAndFullBlockAllForeground) {
    screen.at(1, 1) = Cell{32, attributeOf(14, 1)};
    screen.at(25, 40) = Cell{219, attributeOf(14, 1)};
    screen.at(13, 20) = Cell{0, attributeOf(15, 4)};
    draw();
    EXPECT_TRUE(cellIs(1, 1, 0x0000AA)) << cellPicture(1, 1, 0x0000AA);
    EXPECT_TRUE(cellIs(25, 40, 0xFFFF55)) << cellPicture(25, 40, 0xFFFF55);
    EXPECT_TRUE(cellIs(13, 20, 0xAA0000)) << cellPicture(13, 20, 0xAA0000);
    EXPECT_EQ(picture.pixels.size(), 320u * 200u);
}

TEST_F(RasterTest, UpperHalfBlockIsForegroundOnTopOnly) {
    screen.at(24, 2) = Cell{223, attributeOf(5, 4)};  // the countdown line's colours
    draw();
    EXPECT_EQ(cellPicture(24, 2, 0xAA00AA),
              "########\n########\n########\n########\n"
              "........\n........\n........\n........\n");
    EXPECT_EQ(picture.at(8 + 3, 23 * 8 + 7), 0xAA0000u);
}

TEST_F(RasterTest, BlinkingCellShowsForegroundThenBackground) {
    screen.at(5, 7) = Cell{219, attributeOf(20, 0)};  // blinking red
    screen.at(5, 8) = Cell{219, attributeOf(4, 0)};   // steady red
    screen.at(5, 9) = Cell{219, 0xF0};                // blinks, background 7
    draw(true);
    EXPECT_TRUE(cellIs(5, 7, 0xAA0000));
    EXPECT_TRUE(cellIs(5, 8, 0xAA0000));
    EXPECT_TRUE(cellIs(5, 9, 0x000000));
    draw(false);
    EXPECT_TRUE(cellIs(5, 7, 0x000000));
    EXPECT_TRUE(cellIs(5, 8, 0xAA0000));
    EXPECT_TRUE(cellIs(5, 9, 0xAAAAAA));
}

TEST_F(RasterTest, PaletteIsTheColourAdaptersSixteenColours) {
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int colour = 0; colour < 16; ++colour) {
        screen.at(1, colour + 1) = Cell{219, attributeOf(colour, 0)};
        screen.at(2, colour + 1) = Cell{32, attributeOf(15, colour)};
    }
    draw();
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_TRUE(cellIs(1, colour + 1, expected[colour])) << "foreground " << colour;
        // Backgrounds have three bits: 8-15 show as 0-7.
        EXPECT_TRUE(cellIs(2, colour + 1, expected[colour & 7])) << "background " << colour;
    }
}

// Redrawing only the cells that changed gives the picture a whole redraw
// gives, in both blink phases.
TEST_F(RasterTest, OneCellRedrawnIsTheWholePictureRedrawn) {
    for (int i = 0; i < kRows * kColumns; ++i)
        screen.cells[i / kColumns][i % kColumns] =
            Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)};
    for (bool phase : {true, false}) {
        ScreenGrid before = screen;
        Picture cells;
        rasterise(before, *font_, phase, cells);
        screen.at(1, 1) = Cell{219, attributeOf(20, 3)};
        screen.at(13, 21) = Cell{223, attributeOf(5, 4)};
        screen.at(25, 40) = Cell{'A', attributeOf(14, 1)};
        for (auto [row, column] : {std::pair{1, 1}, {13, 21}, {25, 40}})
            rasteriseCell(screen, *font_, phase, row, column, cells);
        draw(phase);
        EXPECT_EQ(cells.pixels, picture.pixels) << phase;
        screen = before;
    }
}

// The cells found changed are those whose picture differs: a cell written
// anew, and a blinking one when the phase turned; redrawing just them gives
// the picture a whole redraw gives.
TEST_F(RasterTest, ChangedCellsAreTheCellsWhosePictureDiffers) {
    ScreenGrid shown;
    shown.at(5, 5) = Cell{254, attributeOf(20, 0)};  // blinking food
    shown.at(7, 1) = Cell{219, attributeOf(14, 0)};
    struct Case {
        const char* what;
        bool shownPhase, phase;
        std::vector<std::pair<Cell, std::pair<int, int>>> writes;  // cell at (row, column)
        std::vector<int> changed;
    };
    const std::vector<Case> cases = {
        {"nothing written, same phase", true, true, {}, {}},
        {"nothing written, the phase turned: the blinking cell", true, false, {}, {4 * 40 + 4}},
        {"the same cell written again", false, false, {{Cell{219, attributeOf(14, 0)}, {7, 1}}}, {}},
        {"a colour changed", true, true, {{Cell{219, attributeOf(13, 0)}, {7, 1}}}, {6 * 40}},
        {"cells in order, the last corner too", true, false,
         {{Cell{'A', 7}, {25, 40}}, {Cell{'B', 7}, {1, 1}}},
         {0, 4 * 40 + 4, 24 * 40 + 39}},
    };
    for (const Case& c : cases) {
        ScreenGrid wanted = shown;
        for (const auto& [cell, at] : c.writes) wanted.at(at.first, at.second) = cell;
        std::vector<int> cells{99};  // cleared first
        findChangedCells(wanted, c.phase, shown, c.shownPhase, cells);
        EXPECT_EQ(cells, c.changed) << c.what;

        Picture redrawn;
        rasterise(shown, *font_, c.shownPhase, redrawn);
        for (int i : cells) rasteriseCell(wanted, *font_, c.phase, i / 40 + 1, i % 40 + 1, redrawn);
        screen = wanted;
        draw(c.phase);
        EXPECT_EQ(redrawn.pixels, picture.pixels) << c.what;
    }
}

// Changed cells side by side in a row make one run; a gap or a new row
// starts another.
TEST(CellRuns, RunsJoinNeighboursInARowOnly) {
    struct Case {
        std::vector<int> cells;
        std::vector<CellRun> runs;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{41}, {{1, 1, 1}}},
        {{41, 42, 43}, {{1, 1, 3}}},
        {{41, 43}, {{1, 1, 1}, {1, 3, 3}}},
        {{39, 40}, {{0, 39, 39}, {1, 0, 0}}},  // the end of a row and the start of the next
        {{0, 1, 2, 80, 999}, {{0, 0, 2}, {2, 0, 0}, {24, 39, 39}}},
    };
    for (const Case& c : cases) {
        std::vector<CellRun> runs{{9, 9, 9}};  // cleared first
        cellRuns(c.cells, runs);
        EXPECT_EQ(runs, c.runs) << ::testing::PrintToString(c.cells);
    }
}

TEST_F(RasterTest, BlinkPhaseChangesEverySixteenFramesOfSixtyHertz) {
    EXPECT_TRUE(blinkShowsForegroundAt(0));
    EXPECT_TRUE(blinkShowsForegroundAt(266665));
    EXPECT_FALSE(blinkShowsForegroundAt(266666));
    EXPECT_FALSE(blinkShowsForegroundAt(533331));
    EXPECT_TRUE(blinkShowsForegroundAt(533332));
    EXPECT_EQ(nextBlinkEdge(0), 266666);
    EXPECT_EQ(nextBlinkEdge(266666), 533332);
    EXPECT_EQ(nextBlinkEdge(300000), 533332);
    EXPECT_FALSE(anyBlinkingCell(screen));
    screen.at(25, 40).attribute = attributeOf(30, 0);
    EXPECT_TRUE(anyBlinkingCell(screen));
}

// Every glyph the title, the instructions, a world, the panel, a crash
// and game over put on the screen has a picture of its own in the font.
TEST_F(RasterTest, EveryGlyphTheGameShowsHasItsOwnPicture) {
    std::set<int> seen;
    struct Watching : MemoryBackend {
        std::set<int>* seen;
        void show(const ScreenGrid& s, RowSet changed) override {
            MemoryBackend::show(s, changed);
            for (const auto& line : s.cells)
                for (Cell c : line) seen->insert(c.glyph);
        }
    } backend;
    backend.seen = &seen;
    // The instructions' pages, the title, then a game left alone until its
    // worms crash and it is over.
    // SPACE every two seconds pages on, starts play, pauses and resumes it
    // and answers the continue prompts.
    backend.press("?");
    for (int i = 1; i < 150; ++i) backend.pressAt(2000000 * i, " ");
    backend.stopAt(400000000);
    Console console(backend);
    Game game(console);
    try {
        runGame(game);
    } catch (const ScriptEnded&) {
    }
    // The run ended at game over, waiting for ENTER.
    std::string prompt;
    for (Cell c : backend.shown().cells[24]) prompt += static_cast<char>(c.glyph);
    EXPECT_NE(prompt.find("PRESS <ENTER> TO PLAY"), std::string::npos) << prompt;
    EXPECT_GT(seen.size(), 30u);
    for (int code : seen) {
        EXPECT_EQ(std::count(font_->missing.begin(), font_->missing.end(), code), 0) << code;
        if (code != 0 && code != 32 && code != 255) {
            EXPECT_NE(font_->byCode[code], GlyphRows{}) << "blank picture for code " << code;
        }
    }
}

}  // namespace
}  // namespace crawlie
