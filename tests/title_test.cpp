// The title screen, its key loop and the seed it counts, and the two
// instruction pages, played on the in-memory back end.
#include "game/title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/cp437.h"
#include "console/memory_backend.h"

namespace crawlie {
namespace {

// One text of a page as the player sees it, at its row and column.
struct PlacedText {
    // Rows and columns count from 1, the same coordinates ScreenGrid::at and readCellGlyph take.
    int row;
    // Column of the first glyph. The text then takes one cell per character, not per byte:
    // "╔════════╡" at 16 is ten glyphs and ends at column 25.
    int column;
    // Foreground colour only; expectScreen pairs it with background 0 through attributeOf.
    int colour;
    std::string text;
};
using Layout = std::vector<PlacedText>;

// A row is split wherever the colour changes, and the pieces abut: on row 11 "║" sits at 16,
// "Crawlie" fills 17 to 23 and "╗" follows at 24. A change in one text's length means moving the
// column of the piece after it.
const Layout kTitle = {
    {10, 16, 10, "╔════════╡"},
    {11, 16, 10, "║"},
    {11, 17, 15, "Crawlie"},
    {11, 24, 10, "╗"},
    {12, 16, 10, "╚═══════╝"},
    {23, 1, 15, "Press ? for instructions"},
    {24, 1, 15, "Press <SPACE> to play"},
    {25, 1, 15, "Press <ESC> to EXIT"},
};

// The page without its prompt, which withPrompt adds. Trailing spaces count towards the next
// column: "This is Crawlie:  " is 18 characters, so the worm starts at 19.
const Layout kKeysPage = {
    {1, 1, 15, "This is Crawlie:  "},
    {1, 19, 10, "╔══════╡"},
    {2, 1, 15, "This is its food:  "},
    {2, 20, 20, "■"},
    {4, 1, 15, "  You guide Crawlie through its world,"},
    {5, 1, 15, "but be careful!  It will die if you hit"},
    {6, 1, 15, "its head against anything but food."},
    {7, 1, 15, "  Use these keys to move Crawlie:"},
    {9, 1, 15, "ABSOLUTE:"},
    {9, 18, 15, "North"},
    {10, 20, 15, "↑"},
    {11, 17, 15, "┌─┬─┬─┐"},
    {12, 17, 15, "│ │8│ │"},
    {13, 17, 15, "├─┼─┼─┤"},
    {14, 12, 15, "West"},
    {14, 16, 15, "←"},
    {14, 17, 15, "│4│ │6│"},
    {14, 24, 15, "→"},
    {14, 25, 15, "East"},
    {15, 17, 15, "├─┼─┼─┤"},
    {16, 17, 15, "│ │2│ │"},
    {17, 17, 15, "└─┴─┴─┘"},
    {18, 20, 15, "↓"},
    {19, 18, 15, "South"},
    {20, 1, 15, "or RELATIVE:"},
    {21, 15, 15, "┌───┬───┐"},
    {22, 1, 15, "Turn Left ╞═╗ │Ins│Del│ ╔═╡ Turn Right"},
    {23, 15, 15, "└───┴───┘"},
};

// Rows 1 to 24 only, since row 25 belongs to the prompt. The bare layout is also what must remain
// once SPACE has been accepted here.
const Layout kRulesPage = {
    {1, 1, 15, "  Crawlie enters its world thru the gap"},
    {2, 1, 15, "at the bottom of your screen.  You then"},
    {3, 1, 15, "guide it to eat the "},
    {3, 21, 20, "■"},
    {3, 22, 15, " that appears at"},
    {4, 1, 15, "some random location on the screen."},
    {5, 1, 15, "  But don't take too long!  The line"},
    {6, 1, 15, "right below the playing field shrinks"},
    {7, 1, 15, "as you spend time manuevering Crawlie"},
    {8, 1, 15, "around its world.  If you take too long"},
    {9, 1, 15, "three more "},
    {9, 12, 20, "■"},
    {9, 13, 15, "'s appear on the screen."},
    {10, 1, 15, "  As Crawlie eats its food, it grows in"},
    {11, 1, 15, "length.  Soon you will have trouble"},
    {12, 1, 15, "keeping Crawlie from running into its"},
    {13, 1, 15, "own tail!"},
    {14, 1, 15, "  But don't worry, after eating ten "},
    {14, 37, 20, "■"},
    {14, 38, 15, "'s"},
    {15, 1, 15, "(and any others for being slow) Crawlie"},
    {16, 1, 15, "may leave this world to reappear in the"},
    {17, 1, 15, "next (more complicated) world back as"},
    {18, 1, 15, "its old short self!"},
    {19, 1, 15, "  You start with three Crawlies, but"},
    {20, 1, 15, "you earn more at 5000, 10000, 20000,"},
    {21, 1, 15, "40000, etc.  Food starts at 100 points"},
    {22, 1, 15, "and doubles at each level.  Bonus is"},
    {23, 1, 15, "awarded for each level the first worm"},
    {24, 1, 15, "survives."},
};

// Kept apart from the pages because the tests need each state: page with prompt while it waits,
// page alone after the prompt has been blanked.
const PlacedText kPrompt = {25, 14, 9, "Press <SPACE>"};

// Takes the layout by value, so the shared page constant stays as it is and only the copy gains
// the prompt.
Layout withPrompt(Layout layout) {
    layout.push_back(kPrompt);
    return layout;
}

// Every cell against the layout; the cells it does not cover must be blank
// in the text colour on black.
void expectScreen(const Console& con, const Layout& layout) {
    // Builds the whole expected screen first and then compares it cell by cell, so a stray
    // character outside the layout fails as surely as a missing one.
    ScreenGrid want;
    // Code 32 is the space. A blank cell left in another colour therefore also counts as wrong.
    for (auto& line : want.cells) line.fill(Cell{32, attributeOf(15, 0)});
    for (const PlacedText& t : layout) {
        int column = t.column;
        // textToGlyphs turns the text into code page 437 bytes, one per cell. Nothing wraps here,
        // so a layout's text must fit on its row.
        for (std::uint8_t glyph : textToGlyphs(t.text))
            want.at(t.row, column++) = Cell{glyph, attributeOf(t.colour, 0)};
    }
    int wrong = 0;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& w = want.at(r, c);
            if (con.readCellGlyph(r, c) == w.glyph && con.readCellColour(r, c) == w.attribute)
                continue;
            // The expected values are widened to int so that they print as numbers, not as
            // characters.
            ADD_FAILURE() << "row " << r << " column " << c << ": glyph " << con.readCellGlyph(r, c)
                          << " colour " << con.readCellColour(r, c) << ", expected glyph "
                          << int{w.glyph} << " colour " << int{w.attribute};
            // Stops after ten differing cells, as a page that is shifted or absent would otherwise
            // report nearly every cell.
            if (++wrong == 10) return;
        }
}

// The state a new generator reaches when seeded with n. Comparing it with the console's generator
// shows which seed was used without drawing any numbers.
std::uint32_t seededState(double n) {
    RandomGenerator r;
    r.seed(n);
    return r.state;
}

const std::string kEsc = "\x1b";
// An extended key is a zero byte followed by a second character. The zero is built by count
// because a plain literal starting with it would be read as an empty string.
const std::string kUpArrowKey = std::string(1, '\0') + "H";

struct TitleTest : ::testing::Test {
    // Starts from a cleared screen with the text colour that expectScreen requires of blank cells.
    TitleTest() {
        console.initScreen();
        console.setColour(15, 0);
        console.clearScreen();
    }
    // Declaration order matters: the console is built on the backend and the game on the console,
    // so each must exist before the next.
    MemoryBackend backend;
    Console console{backend};
    Game g{console};
    // A generator still equal to this has not been seeded.
    const std::uint32_t unseeded = RandomGenerator{}.state;
};

TEST_F(TitleTest, TitleIsDrawnAndShownWhileItWaits) {
    // With no key scripted the wait cannot end by itself; the backend throws ScriptEnded instead,
    // which leaves the screen as it was during the wait.
    EXPECT_THROW(showTitle(g), ScriptEnded);
    expectScreen(console, kTitle);
    // What was last presented must match the console's own grid, or the player would be waiting
    // before an outdated picture.
    EXPECT_TRUE(backend.shown().cells == console.screen().cells);
    // The worm's picture is made of these exact glyphs.
    EXPECT_EQ(console.readCellGlyph(10, 16), 201);
    EXPECT_EQ(console.readCellGlyph(10, 17), 205);
    EXPECT_EQ(console.readCellGlyph(10, 25), 181);
    EXPECT_EQ(console.readCellGlyph(11, 16), 186);
    EXPECT_EQ(console.readCellGlyph(11, 24), 187);
    EXPECT_EQ(console.readCellGlyph(12, 16), 200);
    EXPECT_EQ(console.readCellGlyph(12, 24), 188);
    // The one poll that found no key was counted before the script ended.
    EXPECT_EQ(g.seedCounter, 1);
    EXPECT_EQ(console.random().state, unseeded);
}

TEST_F(TitleTest, DroppedAndExtendedKeysOnlyMoveTheCounter) {
    for (const std::string& key : {std::string("x"), kUpArrowKey, std::string("\r"),
                                   std::string("a"), std::string(1, '\0') + "R"})
        backend.press(key);
    EXPECT_THROW(showTitle(g), ScriptEnded);
    expectScreen(console, kTitle);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(g.seedCounter, 6);  // five dropped keys, then the empty poll
    EXPECT_EQ(console.random().state, unseeded);
}

struct ScriptedKey {
    // Time on the backend's clock, in microseconds, at which the key becomes available.
    Micros at;
    std::string key;
};

TEST_F(TitleTest, SpaceSeedsWithTheCounterAndClearsTheScreen) {
    struct Case {
        const char* what;
        std::int16_t counterBefore;
        std::vector<ScriptedKey> keys;
        int seed;
    };
    // The poll that finds the key is counted too. A SPACE at 5000 µs follows empty polls at 0, 1,
    // 2, 3 and 4 ms, so the sixth poll gives seed 6. The count runs from 1 to 32766 and then
    // returns to 1, whether it got there by polling or started there.
    const std::vector<Case> cases = {
        {"waiting at the first poll", 0, {{0, " "}}, 1},
        {"after a dropped key", 0, {{0, "x"}, {0, " "}}, 2},
        {"after dropped and extended keys", 0, {{0, kUpArrowKey}, {0, "q"}, {0, " "}}, 3},
        {"one poll a millisecond", 0, {{5000, " "}}, 6},
        {"the 32766th poll", 0, {{32765000, " "}}, 32766},
        {"the poll after the 32766th", 0, {{32766000, " "}}, 1},
        {"counter at 32765", 32765, {{0, " "}}, 32766},
        {"counter at 32766", 32766, {{0, " "}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own backend, console and game, so clock, counter and generator do not
        // carry over from the case before.
        MemoryBackend be;
        Console con{be};
        Game game{con};
        con.initScreen();
        con.setColour(15, 0);
        con.clearScreen();
        game.seedCounter = c.counterBefore;
        for (const ScriptedKey& k : c.keys) be.pressAt(k.at, k.key);
        EXPECT_TRUE(showTitle(game));
        EXPECT_EQ(game.seedCounter, c.seed);
        EXPECT_EQ(con.random().state, seededState(c.seed));
        EXPECT_EQ(game.keyText, " ");
        // An empty layout means that every cell must be blank.
        expectScreen(con, {});
        EXPECT_EQ(con.cursorRow(), 1);
        EXPECT_EQ(con.cursorColumn(), 1);
    }
}

TEST_F(TitleTest, QuestionMarkOrSlashSeedsAndOpensTheKeysPage) {
    for (const char* key : {"?", "/"}) {
        SCOPED_TRACE(key);
        MemoryBackend be;
        Console con{be};
        Game game{con};
        con.initScreen();
        con.setColour(15, 0);
        con.clearScreen();
        // The dropped key brings the counter to 2, so the seed checked below must come from the
        // count and not from a fixed 1.
        be.press("x");
        be.press(key);
        EXPECT_THROW(showTitle(game), ScriptEnded);  // waiting on the first page
        expectScreen(con, withPrompt(kKeysPage));
        EXPECT_TRUE(be.shown().cells == con.screen().cells);
        EXPECT_EQ(game.seedCounter, 2);
        EXPECT_EQ(con.random().state, seededState(2));
        // The food and the arrows are glyphs, not control codes.
        EXPECT_EQ(con.readCellGlyph(2, 20), 254);
        EXPECT_EQ(con.readCellGlyph(10, 20), 24);
        EXPECT_EQ(con.readCellGlyph(14, 16), 27);
        EXPECT_EQ(con.readCellGlyph(14, 24), 26);
        EXPECT_EQ(con.readCellGlyph(18, 20), 25);
    }
}

TEST_F(TitleTest, SpaceTurnsToTheRulesPage) {
    backend.press("?");
    // Given time 1 so that it arrives after the page is drawn and reaches the prompt, which
    // ignores it and the arrow key.
    backend.pressAt(1, "x");
    backend.pressAt(1, kUpArrowKey);
    backend.pressAt(2, " ");
    EXPECT_THROW(showTitle(g), ScriptEnded);
    expectScreen(console, withPrompt(kRulesPage));
    EXPECT_TRUE(backend.shown().cells == console.screen().cells);
    EXPECT_EQ(console.readCellGlyph(3, 21), 254);
}

TEST_F(TitleTest, AfterTheRulesPageTheGameStartsWithThePageStillShown) {
    backend.press("?");
    backend.pressAt(1, " ");
    backend.pressAt(2, "z");
    backend.pressAt(3, " ");
    EXPECT_TRUE(showTitle(g));
    expectScreen(console, kRulesPage);  // the prompt's row blanked
    // Seeded once, by the key that left the title, and never again.
    EXPECT_EQ(g.seedCounter, 1);
    EXPECT_EQ(console.random().state, seededState(1));
    EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(TitleTest, EscapeEndsTheProgramOnTheTitleAndOnEachPage) {
    struct Case {
        const char* where;
        std::vector<ScriptedKey> keys;
        // ESC on the title leaves the generator unseeded; on the pages it has already been seeded
        // with 1 by the "?".
        std::uint32_t state;
    };
    const std::vector<Case> cases = {
        {"title", {{0, "x"}, {0, kEsc}}, RandomGenerator{}.state},
        {"keys page", {{0, "?"}, {1, kEsc}}, seededState(1)},
        {"rules page", {{0, "?"}, {1, " "}, {2, kEsc}}, seededState(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MemoryBackend be;
        Console con{be};
        Game game{con};
        con.initScreen();
        con.setColour(15, 0);
        con.clearScreen();
        for (const ScriptedKey& k : c.keys) be.pressAt(k.at, k.key);
        // This key must be the one left over, which shows that nothing was read after ESC.
        be.pressAt(10, " ");  // never reached
        EXPECT_FALSE(showTitle(game));
        EXPECT_EQ(be.keysLeft(), 1u);
        EXPECT_EQ(con.random().state, c.state);
        // Whatever the caller writes next comes out in the text colour.
        con.moveCursor(25, 40);
        con.writeText("x");
        EXPECT_EQ(con.readCellColour(25, 40), 15);
    }
}

TEST_F(TitleTest, KeysTypedWhileAPageIsDrawnAreDiscarded) {
    // The SPACE typed with "?" must not close the keys page: the one at 1
    // does, and the rules page then waits.
    backend.press("?");
    backend.press(" ");
    backend.pressAt(1, " ");
    // Had the early SPACE closed the keys page, the one at 1 would have closed the rules page and
    // showTitle would have returned true.
    EXPECT_THROW(showTitle(g), ScriptEnded);
    expectScreen(console, withPrompt(kRulesPage));
}

TEST_F(TitleTest, KeysTypedWhileTheRulesPageIsDrawnAreDiscarded) {
    // Two SPACEs at once: the first closes the keys page, the second is
    // typed ahead of the rules page and discarded, so ESC ends it.
    backend.press("?");
    backend.pressAt(1, " ");
    backend.pressAt(1, " ");
    backend.pressAt(2, kEsc);
    EXPECT_FALSE(showTitle(g));
    // Leaving by ESC keeps the prompt on the screen, whereas SPACE blanks its row.
    expectScreen(console, withPrompt(kRulesPage));
}

TEST_F(TitleTest, PromptSpaceWritesItsPromptAndBlanksItOnSpace) {
    backend.press("a");  // typed ahead: discarded
    backend.pressAt(1, " ");
    // Fills columns 1 to 39 of the row, far more than the prompt's own 13 cells, so the final
    // check proves that the rest of the row is blanked too.
    console.moveCursor(25, 1);
    console.writeText("garbage on the prompt row here.........");
    EXPECT_TRUE(promptSpace(g));
    expectScreen(console, {});
}

}  // namespace
}  // namespace crawlie
