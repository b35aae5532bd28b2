// What the terminal shows after the back end has drawn it all again (a
// resize, a stop and continue, the size notice gone), compared cell by cell
// with the screen, attributes included; the blinking the back end does
// itself; and the questions it asks a terminal whose locale says nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/pc/cp437.h"
#include "console/terminal/cell_style.h"
#include "tests/terminal/known_cells.h"
#include "tests/terminal/pty_harness.h"

namespace crawlie::testing_pty {
namespace {

const std::string kDemo = TERMINAL_DEMO_PATH;

// The screen the demo shows, as the game's own grid.
ScreenGrid knownScreen() {
    MemoryBackend memory;
    Console console(memory);
    drawKnownCells(console);
    return console.screen();
}

bool foodShows(const PtyTerminal& pty) { return glyphOf(pty.cell(1, 0)) == "■"; }

// The known cells in the layout of the window's width, drawn to the last
// (the bottom right Z), the food in its bright half.
bool demoIsShown(const PtyTerminal& pty) {
    int width = pty.columns() >= 2 * kColumns ? 2 : 1;
    const char* name = width == 2 ? "C r a w l i e" : "Crawlie";
    return pty.rows() == kRows && pty.rowText(2).rfind(name, 0) == 0 &&
           glyphOf(pty.cell(kRows - 1, (kColumns - 1) * width)) == "Z" && foodShows(pty);
}

// Every terminal cell of a 40 x 25 or 80 x 25 window against the screen it
// shows, in the blink's bright half: the glyph, the colours, and no bold
// (16 colours) or bold exactly for the bright ones (8, blanks of a bright
// cell included), never blink, underline or reverse. A blank's foreground
// does not show and is not compared.
void expectScreenExactly(const PtyTerminal& pty, const ScreenGrid& screen, bool eightColours) {
    int width = pty.columns() / kColumns;
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            Cell cell = screen.at(row, column);
            WideGlyph glyph =
                width == 2 ? wideGlyph(cell.glyph) : WideGlyph{cp437ToUnicode(cell.glyph), U' '};
            int foreground = ansiColour(cell.attribute & 15);
            int background = ansiColour((cell.attribute >> 4) & 7);
            bool bold = eightColours && foreground >= 8;
            if (eightColours) foreground &= 7;
            for (int part = 0; part < width; ++part) {
                if (row == kRows && column == kColumns && part == 1) continue;  // never written
                char32_t wanted = part == 0 ? glyph.left : glyph.right;
                VTermScreenCell shown = pty.cell(row - 1, (column - 1) * width + part);
                SCOPED_TRACE(::testing::Message()
                             << "row " << row << " column " << column << " part " << part);
                bool solid = wanted == U'█' && !bold;
                bool blank = solid || wanted == U' ' || wanted == U'\u00A0';
                EXPECT_EQ(glyphOf(shown), blank ? std::string(" ") : encodeUtf8(wanted));
                EXPECT_EQ(backgroundIndex(shown), solid ? foreground : background);
                if (!blank) {
                    EXPECT_EQ(foregroundIndex(shown), foreground);
                }
                EXPECT_EQ(shown.attrs.bold != 0, bold);
                EXPECT_FALSE(shown.attrs.blink);
                EXPECT_FALSE(shown.attrs.reverse);
                EXPECT_EQ(shown.attrs.underline, 0);
            }
        }
}

struct Redraw {
    const char* name;
    int rows, columns;  // the window it starts in
    bool asJob;
    std::function<void(PtyTerminal&)> cause;
};

void PrintTo(const Redraw& r, std::ostream* out) { *out << r.name; }

// The TERM goes as a string: a pointer would print (and name the case) by
// its address.
class RedrawTest : public ::testing::TestWithParam<std::tuple<Redraw, std::string>> {};

TEST_P(RedrawTest, EveryCellAsTheScreenHasIt) {
    const auto& [redraw, term] = GetParam();
    PtyTerminal pty(redraw.rows, redraw.columns);
    pty.answer({.secondaryAttributes = false});  // so TERM=xterm has bold for bright
    pty.start({kDemo}, term, redraw.asJob);
    if (redraw.rows >= kRows) {
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    }
    redraw.cause(pty);
    ASSERT_TRUE(pty.waitUntil([&] {
        return pty.rows() == kRows && demoIsShown(pty) && !pty.shows("40 x 25");
    })) << pty.allText();
    expectScreenExactly(pty, knownScreen(), term == "xterm");
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Redraws, RedrawTest,
    ::testing::Combine(
        ::testing::Values(Redraw{"Resize", 25, 40, false, [](PtyTerminal& p) { p.resize(25, 80); }},
                          Redraw{"StopAndContinue", 25, 80, true,
                                 [](PtyTerminal& p) {
                                     p.type("\x1a");
                                     ASSERT_TRUE(p.waitForStop());
                                     kill(p.pid(), SIGCONT);
                                 }},
                          Redraw{"SizeNoticeCleared", 24, 40, false,
                                 [](PtyTerminal& p) {
                                     ASSERT_TRUE(p.waitUntil([&] { return p.shows("40 x 24"); }));
                                     p.resize(25, 40);
                                 }}),
        ::testing::Values(std::string("xterm"), std::string("xterm-256color"))),
    [](const auto& info) {
        std::string term = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + (term == "xterm" ? "Eight" : "Sixteen");
    });

// The food blinks on every terminal alike, drawn by the game: its cell is
// the glyph, then a blank on its background, and never SGR 5. A screen
// without a blinking cell sends nothing while it waits.
TEST(TerminalBlink, TheBackEndBlinksAndOnlyWhileACellBlinks) {
    PtyTerminal pty(25, 80);
    pty.start({kDemo});
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
    auto dark = [&] {
        for (int part = 0; part < 2; ++part) {
            VTermScreenCell cell = pty.cell(1, part);
            if (glyphOf(cell) != " " || backgroundIndex(cell) != 0 || cell.attrs.blink)
                return false;
        }
        return true;
    };
    for (int edge = 0; edge < 2; ++edge) {
        ASSERT_TRUE(pty.waitUntil(dark)) << "the food never went dark";
        ASSERT_TRUE(pty.waitUntil([&] { return foodShows(pty); })) << "the food never came back";
        EXPECT_EQ(foregroundIndex(pty.cell(1, 0)), 1);
        EXPECT_FALSE(pty.cell(1, 0).attrs.blink);
    }
    EXPECT_EQ(pty.written().find("\x1b[5m"), std::string::npos);

    pty.type("b");  // the food holds still
    ASSERT_TRUE(pty.waitUntil([&] { return showsText(pty, "key 1: 98") && foodShows(pty); }));
    pty.pump(100);
    std::size_t before = pty.written().size();
    pty.pump(1200);  // four blink edges' time
    pty.pump(0);
    EXPECT_EQ(pty.written().size(), before) << "written while nothing blinks";
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
}

// With a locale that says nothing, the terminal is asked whether it takes
// UTF-8. Its answer is no key; a key typed before it is kept; and a
// terminal that never answers, or answers late, does not hold the game.
TEST(TerminalQuestions, LocaleThatSaysNothingAsksTheTerminal) {
    struct Case {
        const char* name;
        bool readsUtf8;
        PtyTerminal::Answers answers;
        bool utf8;
    };
    const Case cases[] = {
        {"answers as UTF-8", true, {}, true},
        {"answers as not UTF-8", false, {}, false},
        {"answers late as not UTF-8", false, {.delayMilliseconds = 400}, false},
        {"never answers", true, {.given = false}, true},
        // Late, and in two reads: the first part is no key, nor the whole.
        {"answers late and cut as not UTF-8",
         false,
         {.delayMilliseconds = 150, .cutAfter = 4, .cutMilliseconds = 50},
         false},
        {"answers late and cut as UTF-8",
         true,
         {.delayMilliseconds = 150, .cutAfter = 4, .cutMilliseconds = 50},
         true},
        {"answers within the wait and cut at its end",
         false,
         {.delayMilliseconds = 80, .cutAfter = 4, .cutMilliseconds = 50},
         false},
    };
    const std::vector<std::pair<std::string, std::string>> silentLocale = {
        {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal pty(25, 40);
        pty.readUtf8(c.readsUtf8);
        pty.answer(c.answers);
        pty.type("k");  // typed before the game has even asked
        pty.start({kDemo}, "xterm-256color", false, silentLocale);
        ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 107"); })) << pty.allText();
        const char* food = c.utf8 ? "■" : "*";
        ASSERT_TRUE(pty.waitUntil([&] { return glyphOf(pty.cell(1, 0)) == food; }))
            << pty.allText();
        EXPECT_EQ(glyphOf(pty.cell(0, 0)), c.utf8 ? "╔" : "┌");
        if (!c.utf8) {
            EXPECT_EQ(pty.rowText(4).rfind("^v><", 0), 0u) << pty.rowText(4);
        }
        // Any late answer has come and gone (a pump ends as an answer is due).
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
             std::chrono::steady_clock::now() < end;)
            pty.pump(50);
        pty.type("j");
        ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("key 2: 106"); })) << pty.allText();
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

// On a terminal that never answers, F3 with Shift, Ctrl or Alt in xterm's
// form looks like a cursor position report: only the report the question
// could have brought is taken as its answer, the rest are keys.
TEST(TerminalQuestions, FunctionKeysAreNoAnswer) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string key;
    };
    const Case cases[] = {
        {"Ctrl+F3", "\x1b[1;5R", "0 96"},
        {"Ctrl+Alt+F3", "\x1b[1;7R", "0 106"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal pty(25, 40);
        pty.answer({.given = false});
        pty.start({kDemo}, "xterm-256color", false,
                  {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}});
        ASSERT_TRUE(pty.waitUntil([&] { return glyphOf(pty.cell(0, 0)) == "╔"; })) << pty.allText();
        ASSERT_TRUE(pty.typeAndWaitTaken(c.bytes));
        ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: " + c.key); })) << pty.allText();
        pty.pump(100);
        EXPECT_EQ(glyphOf(pty.cell(0, 0)), "╔") << "the key was taken as the answer";
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

// An 8-colour entry asks whether the terminal is an xterm. While its answer
// is outstanding a lone ESC may be the start of it; once the wait for the
// rest is over it is the Esc key, by the clock alone, though nothing more
// comes from a terminal that never answers or answers late, and whether
// the ESC came during the game's first wait for answers or after it.
TEST(TerminalQuestions, ALoneEscWhileAnswersAreOutstandingIsTheEscKey) {
    struct Case {
        const char* name;
        const char* term;
        PtyTerminal::Answers answers;
        bool typedFirst;  // before the game has even asked
    };
    const Case cases[] = {
        {"ansi, never answers", "ansi", {.given = false}, false},
        {"screen, never answers", "screen", {.given = false}, false},
        {"screen, answers after seconds", "screen", {.delayMilliseconds = 2500}, false},
        {"ansi, never answers, typed first", "ansi", {.given = false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal pty(25, 40);
        pty.answer(c.answers);
        if (c.typedFirst) pty.type("\x1b");
        pty.start({kDemo}, c.term);
        ASSERT_TRUE(pty.waitUntil([&] { return showsText(pty, "Crawlie"); })) << pty.allText();
        if (!c.typedFirst) {
            ASSERT_TRUE(pty.typeAndWaitTaken("\x1b"));
        }
        // Well within the three seconds that late answers are looked for.
        EXPECT_TRUE(pty.waitUntil([&] { return pty.rowText(11) == "key 1: 27"; }, 1.5))
            << pty.allText();
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

}  // namespace
}  // namespace crawlie::testing_pty
