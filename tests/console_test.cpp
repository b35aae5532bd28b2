// The console services on the in-memory back end: screen cells and their
// read-back, the text builders, the generator and the tone timeline.
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/memory_backend.h"
#include "console/pace.h"
#include "console/pc/cp437.h"

namespace crawlie {
namespace {

// These tests drive Console against MemoryBackend, whose clock moves only when something waits, so
// times can be compared exactly. What is written goes into the console's own grid, and reaches the
// back end as a show when the console next waits or is unblanked. Tones, keys and interruptions
// pass through the same clock. Two back ends derived from the in-memory one step in between: one
// makes a single wait end late, the other checks which rows each show claims were written. Text
// builders, code page and random generator are tested without a console.
struct ConsoleTest : ::testing::Test {
    MemoryBackend backend;
    // The console works on the back end above by reference, so the back end has to be declared
    // first: it is then built before the console and destroyed after it.
    Console console{backend};
};

TEST_F(ConsoleTest, AttributeReadBackOfBlinkingAndBrightColours) {
    console.initScreen();
    // Foreground 20 is colour 4 plus 16 for blinking. In the attribute blinking is 128, so the
    // cell reads back as 128 + 4 = 132.
    console.setColour(20, 0);
    console.moveCursor(3, 4);
    console.writeText("■");
    console.setColour(12);
    // Lands in column 5: the square before it is three bytes of UTF-8 but fills one cell.
    console.writeText("x");
    EXPECT_EQ(console.readCellColour(3, 4), 132);
    EXPECT_EQ(console.readCellGlyph(3, 4), 254);
    EXPECT_EQ(console.readCellColour(3, 5), 12);
    console.setColour(5, 4);
    console.writeText("▀");
    // The background is held in steps of 16, so 4 gives 64 and the whole attribute is 69.
    EXPECT_EQ(console.readCellColour(3, 6), 5 + 64);
    EXPECT_EQ(console.readCellGlyph(3, 6), 223);
}

TEST_F(ConsoleTest, StoredZeroReadsAsBlank) {
    console.initScreen();
    console.moveCursor(1, 1);
    console.writeText(charText(0));
    // The grid keeps the 0 and only the read-back turns it into a blank, so code that needs the
    // stored value must look at screen().
    EXPECT_EQ(console.screen().at(1, 1).glyph, 0);
    EXPECT_EQ(console.readCellGlyph(1, 1), 32);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentColoursAndHomesCursor) {
    console.setColour(5, 0);
    console.moveCursor(7, 9);
    console.clearScreen();
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            // ASSERT rather than EXPECT, so that a failed clear stops at the first wrong cell
            // instead of reporting the whole screen.
            ASSERT_EQ(console.readCellGlyph(r, c), 32);
            ASSERT_EQ(console.readCellColour(r, c), 5);
        }
}

TEST_F(ConsoleTest, CursorFollowsWritesLinesTabsAndOmittedArguments) {
    console.initScreen();
    console.moveCursor(5, 3);
    console.writeText("ab");
    EXPECT_EQ(console.cursorColumn(), 5);
    // An omitted row or column stays as it was: the row is still 5 here, and moveCursor(8) at the
    // end keeps column 4.
    console.moveCursor(std::nullopt, 10);
    EXPECT_EQ(console.cursorRow(), 5);
    console.writeTextLine("c");
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 1);
    console.setColour(3);
    // Tabbing writes blanks in the current colour rather than just moving: from column 1 it fills
    // columns 1 to 3, which is why column 3 reads back colour 3.
    console.tabToColumn(4);
    EXPECT_EQ(console.cursorColumn(), 4);
    EXPECT_EQ(console.readCellColour(6, 3), 3);
    console.moveCursor(8);
    EXPECT_EQ(console.cursorColumn(), 4);
}

TEST_F(ConsoleTest, NothingIsWrittenPastColumnForty) {
    console.initScreen();
    console.moveCursor(24, 38);
    // 1, 2 and 3 fill columns 38 to 40; 4 and 5 are dropped and must not wrap to row 25.
    console.writeText("12345");
    EXPECT_EQ(console.readCellGlyph(24, 40), '3');
    EXPECT_EQ(console.readCellGlyph(25, 1), 32);
}

TEST_F(ConsoleTest, IntegerAndPictureFields) {
    console.initScreen();
    console.moveCursor(1, 1);
    console.writeInteger(5);
    console.writeInteger(-12);
    console.writePicture7(0);
    console.writePicture7(10000);
    std::string row;
    // The 21 cells are " 5 " and "-12 ", then two fields of seven. writeInteger adds a blank after
    // the number, which integerText does not.
    for (int c = 1; c <= 21; ++c) row += static_cast<char>(console.readCellGlyph(1, c));
    EXPECT_EQ(row, " 5 -12       0  10000");
}

TEST(TextBuilders, Table) {
    EXPECT_EQ(integerText(5), " 5");
    EXPECT_EQ(integerText(0), " 0");
    EXPECT_EQ(integerText(-7), "-7");
    EXPECT_EQ(picture7Text(0), "      0");
    EXPECT_EQ(picture7Text(1000000), "1000000");
    // Rounding comes before the width check: 9999999.4 becomes 9999999 and still fits seven
    // digits, while 10000000 has eight and is written in full behind a % sign.
    EXPECT_EQ(picture7Text(9999999.4), "9999999");
    EXPECT_EQ(picture7Text(12.6), "     13");
    EXPECT_EQ(picture7Text(10000000), "%10000000");
    EXPECT_EQ(repeatGlyph(3, 205), "═══");
    EXPECT_EQ(spaces(3), "   ");
    EXPECT_EQ(spaces(0), "");
    // Lengths count characters, not bytes: nine blocks are 27 bytes of UTF-8.
    EXPECT_EQ(leftText("█████████████████████", 9), "█████████");
    EXPECT_EQ(leftText("ab", 9), "ab");
    EXPECT_EQ(charText(24), "↑");
    EXPECT_EQ(charText(254), "■");
    EXPECT_EQ(charText(0), std::string(1, '\0'));
    EXPECT_EQ(textLength("╔══╗"), 4);
    EXPECT_EQ(textLength(" BONUS:  200 "), 13);
    // Positions count from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(findText("abcabc", "ca"), 3);
    EXPECT_EQ(findText("abc", "x"), 0);
    // A zero character is an ordinary one inside these strings: it takes positions 1 and 4 here,
    // and the search must not stop at the first.
    EXPECT_EQ(findText(charText(0) + "H8" + charText(0) + "M6", charText(0) + "M"), 4);
}

TEST(CodePage, CharactersEncodeAtEachLengthOfUtf8) {
    struct Case {
        char32_t ch;
        const char* bytes;
    };
    // The values sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000, up to the last code point, 0x10FFFF.
    const Case cases[] = {{U'A', "A"},
                          {0x7F, "\x7F"},
                          {0x80, "\xC2\x80"},
                          {U'■', "\xE2\x96\xA0"},
                          {0x7FF, "\xDF\xBF"},
                          {0x800, "\xE0\xA0\x80"},
                          {U'█', "\xE2\x96\x88"},
                          {0xFFFF, "\xEF\xBF\xBF"},
                          {0x10000, "\xF0\x90\x80\x80"},
                          {0x1F600, "\xF0\x9F\x98\x80"},
                          {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.ch));
        EXPECT_EQ(encodeUtf8(c.ch), c.bytes);
        std::string out = "x";
        appendUtf8(out, c.ch);
        EXPECT_EQ(out, std::string("x") + c.bytes);
        // Decoding starts behind the "x" and must move the position past the whole character, for
        // the square from 1 to 4.
        std::size_t at = 1;
        EXPECT_EQ(decodeUtf8At(out, at), c.ch);
        EXPECT_EQ(at, out.size());
    }
}

TEST(CodePage, EveryGlyphRoundTripsThroughUnicode) {
    // The round trip holds only if no two of these codes share a character.
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(code)), code) << code;
    EXPECT_EQ(cp437ToUnicode(24), U'↑');
    EXPECT_EQ(cp437ToUnicode(27), U'←');
    EXPECT_EQ(cp437ToUnicode(219), U'█');
    // A character the code page lacks becomes a question mark.
    EXPECT_EQ(unicodeToCp437(U'€'), '?');
}

TEST(RandomGenerator, KnownValues) {
    RandomGenerator fresh;
    // The divisor is 2 to the power 24, so the quotient is exact in a double and can be compared
    // with ==.
    EXPECT_EQ(fresh.unit(), 11837123 / 16777216.0);
    RandomGenerator seeded;
    seeded.seed(1);
    EXPECT_EQ(seeded.state, 4190208u);
    // The state steps on before the number is made: the seeded state 4190208 is not itself the
    // first number drawn.
    EXPECT_EQ(seeded.unit(), 12832451 / 16777216.0);
}

TEST(RandomGenerator, SeedKeepsLowByteAndIsDeterministic) {
    RandomGenerator a;
    a.state = 0x1234AB;
    a.seed(32766);
    // Seeding replaces the upper two of the state's three bytes and leaves the lowest, so the
    // numbers that follow also depend on the state before the seed. Here both generators share the
    // low byte 0xAB and so end up equal.
    EXPECT_EQ(a.state & 0xFF, 0xABu);
    RandomGenerator b;
    b.state = 0x0000AB;
    b.seed(32766);
    EXPECT_EQ(a.state, b.state);
    for (int i = 0; i < 1000; ++i) {
        double u = a.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST_F(ConsoleTest, BackToBackTonesHoldTheCallerForThePreviousTone) {
    Micros t0 = backend.now();
    console.playTone(220, 0.4);
    EXPECT_EQ(backend.now(), t0);  // the first returns at once
    console.playTone(440, 1);
    EXPECT_EQ(backend.now(), t0 + ticksToMicros(0.4));  // held for the first
    console.playTone(880, 2);
    EXPECT_EQ(backend.now(), t0 + ticksToMicros(0.4) + ticksToMicros(1));
    // Each tone begins exactly where the one before ends, without a gap, as the caller was held
    // until then.
    const auto& tones = backend.tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0], (Tone{220, t0, ticksToMicros(0.4)}));
    EXPECT_EQ(tones[1].start, tones[0].start + tones[0].length);
    EXPECT_EQ(tones[2].start, tones[1].start + tones[1].length);
    // One tick is about 1/18.2 of a second.
    EXPECT_NEAR(ticksToMicros(1), 54945, 1);
}

TEST_F(ConsoleTest, ToneAfterAPauseStartsWhenCalled) {
    console.playTone(220, 0.4);
    // The loop must outlast the tone of 0.4 ticks, about 21978 microseconds; otherwise the second
    // call would be held and the clock would move.
    console.countingLoop(100);
    Micros now = backend.now();
    console.playTone(110, 0.4);
    EXPECT_EQ(backend.now(), now);
    EXPECT_EQ(backend.tones().back().start, now);
}

TEST_F(ConsoleTest, CountingLoopsAdvanceTheClockExactly) {
    Micros t0 = backend.now();
    // Because the clock is simulated, the loop takes precisely its count times the time of one
    // iteration, and a count of 0 takes none.
    console.countingLoop(2000);
    EXPECT_EQ(backend.now() - t0, 2000 * kCountingLoopIteration);
    console.countingLoop(0);
    EXPECT_EQ(backend.now() - t0, 2000 * kCountingLoopIteration);
}

TEST_F(ConsoleTest, PollKeyGivesScriptedKeysInOrderOnceReleased) {
    backend.press("a");
    // The zero byte is built separately because a literal "\0H" turned into a string would end at
    // the zero and come out empty.
    backend.pressAt(5000, std::string(1, '\0') + "H");
    EXPECT_EQ(console.pollKey(), "a");
    EXPECT_EQ(console.pollKey(), "");
    // Waits until the key is due, moving the clock to 5000, but leaves the key for the next
    // pollKey. With no key left in the script it throws instead of waiting for ever.
    console.awaitKey();
    EXPECT_EQ(backend.now(), 5000);
    EXPECT_EQ(console.pollKey(), std::string(1, '\0') + "H");
    EXPECT_THROW(console.awaitKey(), ScriptEnded);
}

TEST_F(ConsoleTest, BreakStopsTheProgramAtTheNextWait) {
    backend.interruptAt(5000, Interruption::breakKey);
    // Outside the try: this loop still has to return normally, and an interruption leaving it
    // would fail the test.
    console.countingLoop(1);
    try {
        console.countingLoop(10);
        FAIL() << "the break did not stop the loop";
    } catch (const ProgramInterrupted& stop) {
        EXPECT_EQ(stop.why, Interruption::breakKey);
    }
}

// A back end that holds the game once, as a terminal too small for it or a
// suspension does: one sleep returns seconds late.
struct HoldingBackend : MemoryBackend {
    // The time after which a wait is to run late; -1 when no hold is pending.
    Micros holdAt = -1;
    void wait(const Wait& what) override {
        // A copy, since the request is const and its deadline may have to move.
        Wait held = what;
        // Waits that a key can end are left alone. Clearing holdAt at once makes the hold happen a
        // single time; the deadline then moves 5 seconds on.
        if (holdAt >= 0 && what.deadline && !what.endsAtKey && *what.deadline > holdAt) {
            holdAt = -1;
            *held.deadline += 5000000;
        }
        MemoryBackend::wait(held);
    }
};

TEST(ConsolePace, AfterAHoldPlayResumesAtItsOwnPace) {
    HoldingBackend backend;
    Console console{backend};
    // Ten steps' worth of time, so ordinary steps are measured both before and after the hold.
    backend.holdAt = 10 * 121250;
    std::vector<Micros> steps;
    for (int i = 0; i < 20; ++i) {
        console.playTone(220, 0.4);
        steps.push_back(backend.now());
        console.countingLoop(37);
        console.rest(kWormStepTime);
    }
    int held = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        Micros gap = steps[i] - steps[i - 1];
        if (gap > 121250) {
            ++held;
            EXPECT_GE(gap, 5000000);
        } else {
            // If the time lost were made up, the steps after the hold would come out shorter than
            // 121250.
            EXPECT_EQ(gap, 121250) << "step " << i << ": no catch-up burst";
        }
    }
    // Also makes sure that the hold took place at all; without it the equal gaps would prove
    // nothing.
    EXPECT_EQ(held, 1);
}

TEST_F(ConsoleTest, BlankedDisplayShowsNothingUntilUnblanked) {
    console.initScreen();
    console.blankDisplay();
    console.writeText("X");
    console.countingLoop(10);
    EXPECT_EQ(backend.shown().at(1, 1).glyph, 32);
    // Shows the screen at once: there is no wait between this and the check for the X.
    console.unblankDisplay();
    EXPECT_EQ(backend.shown().at(1, 1).glyph, 'X');
}


// Notes the rows each show is told were written, and holds every show to
// that: a row left out of them is the same as at the show before.
struct RowsTold : MemoryBackend {
    std::vector<RowSet> told;
    void show(const ScreenGrid& screen, RowSet changed) override {
        // The first show has no earlier picture to be compared with.
        if (showCount() > 0)
            for (int row = 1; row <= kRows; ++row)
                if (!(changed >> (row - 1) & 1)) {
                    // shown() is still the previous picture here, so the base class's show, which
                    // replaces it, must come after the loop. Only missing rows are faults; a row
                    // told without having changed passes.
                    EXPECT_EQ(screen.cells[row - 1], shown().cells[row - 1])
                        << "row " << row << " changed and was not told, show " << showCount();
                }
        told.push_back(changed);
        MemoryBackend::show(screen, changed);
    }
};

RowSet rowsOf(std::initializer_list<int> rows) {
    RowSet set = 0;
    // Row 1 is the lowest bit: rows 1 and 24 give 1 + 8388608 = 8388609. The 1 is made a RowSet
    // first so that the shift is done in that type.
    for (int row : rows) set |= RowSet{1} << (row - 1);
    return set;
}

// The step's cells go in by their codes; each must land as its character
// written as text does: glyph, colour, cursor, the rows told to the next
// show and the cut at column 40.
TEST(ConsoleGlyphs, AGlyphByItsCodeIsTheSameCellAsItsCharacter) {
    for (int code = 0; code < 256; ++code) {
        // The first column, the last one, and the first past the edge, where the glyph must be
        // cut.
        for (int column : {1, 40, 41}) {
            RowsTold byCode, byText;
            Console a{byCode}, b{byText};
            for (Console* c : {&a, &b}) {
                c->initScreen();
                // Uses up the show of all rows that the clear causes, so the next one tells only
                // what the glyphs wrote.
                c->rest(1000);  // the cleared screen shown
                // The colours and row vary with the code, blinking ones included: code 219 is
                // written in colour 27 on 3 in row 20.
                c->setColour(code % 32, code % 8);
                c->moveCursor(1 + code % 25, column);
            }
            a.writeGlyph(static_cast<std::uint8_t>(code));
            b.writeText(charText(static_cast<std::uint8_t>(code)));
            // A second glyph shows that the cursor really moved on; from column 40 it is itself
            // cut.
            a.writeGlyph('x');
            b.writeText("x");
            SCOPED_TRACE(testing::Message() << "code " << code << " at column " << column);
            EXPECT_EQ(a.cursorColumn(), b.cursorColumn());
            EXPECT_EQ(a.clippedGlyphs(), b.clippedGlyphs());
            for (int c = 1; c <= kColumns; ++c) {
                EXPECT_EQ(a.screen().at(1 + code % 25, c).glyph, b.screen().at(1 + code % 25, c).glyph);
                EXPECT_EQ(a.screen().at(1 + code % 25, c).attribute,
                          b.screen().at(1 + code % 25, c).attribute);
            }
            if (column <= kColumns) {
                // Looks in the grid, as readCellGlyph would give 32 for code 0.
                EXPECT_EQ(a.screen().at(1 + code % 25, column).glyph, code);
            }
            a.rest(1000);
            b.rest(1000);
            ASSERT_EQ(byCode.told.size(), column <= kColumns ? 2u : 1u);  // a cut glyph shows nothing
            EXPECT_EQ(byCode.told, byText.told);
        }
    }
}

TEST(ConsoleRows, EachShowIsToldTheRowsWrittenSinceTheLast) {
    struct Case {
        const char* name;
        std::function<void(Console&)> write;
        // The rows are those written, not those that look different: a blank written over a blank
        // still tells its row.
        std::vector<RowSet> told;  // one entry a show; none: nothing is shown
    };
    const Case cases[] = {
        {"one glyph", [](Console& c) { c.moveCursor(3, 5), c.writeText("■"); }, {rowsOf({3})}},
        {"the same glyph again",
         [](Console& c) { c.moveCursor(3, 5), c.writeText(" "); },
         {rowsOf({3})}},
        {"text cut at column 40",
         [](Console& c) { c.moveCursor(25, 38), c.writeText("ABCDE"); },
         {rowsOf({25})}},
        {"only past column 40", [](Console& c) { c.moveCursor(7, 41), c.writeText("X"); }, {}},
        {"a line, then the next",
         [](Console& c) { c.moveCursor(10, 39), c.writeTextLine("AB"), c.writeText("C"); },
         {rowsOf({10, 11})}},
        {"blanks up to a column", [](Console& c) { c.moveCursor(12, 1), c.tabToColumn(5); },
         {rowsOf({12})}},
        {"two rows, then the first again",
         [](Console& c) {
             c.moveCursor(1, 1), c.writeText("A"), c.moveCursor(24, 1), c.writeText("B");
             // Makes the first show, so that the C comes in a second one, which must tell row 1
             // alone.
             c.rest(1000);
             c.moveCursor(1, 2), c.writeText("C");
         },
         {rowsOf({1, 24}), rowsOf({1})}},
        {"a clear", [](Console& c) { c.clearScreen(); }, {kAllRows}},
        {"drawn while blanked",
         [](Console& c) {
             // The rest while blanked shows nothing. Unblanking then makes one show of all rows,
             // and the rest after the case adds none, as nothing more was written.
             c.blankDisplay(), c.moveCursor(2, 2), c.writeText("X"), c.rest(1000);
             c.unblankDisplay();
         },
         {kAllRows}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RowsTold backend;
        Console console(backend);
        console.initScreen();
        console.rest(1000);
        ASSERT_EQ(backend.told, std::vector<RowSet>{kAllRows});
        // Drops the show of the cleared screen, so that just the case's own shows are compared.
        backend.told.clear();
        test.write(console);
        // Brings out whatever the case left unshown. If nothing landed in a cell, as with text
        // past column 40, no show may come.
        console.rest(1000);
        EXPECT_EQ(backend.told, test.told);
    }
}

}  // namespace
}  // namespace crawlie
