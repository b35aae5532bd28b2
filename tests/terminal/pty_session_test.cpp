// The terminal back end in a real pseudo-terminal, read back through a
// terminal emulator: glyphs and colours of known cells in each layout, the
// too-small notice and the redraw once the window fits, keys typed on the
// terminal, and the terminal's settings after every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/terminal/pty_harness.h"

namespace crawlie::testing_pty {
namespace {

const std::string kDemo = TERMINAL_DEMO_PATH;

// Where the demo's screen lands on a terminal of a given size.
struct Layout {
    int rows, columns;  // the terminal
    int top, left;      // screen row 1, column 1
    int width;          // terminal columns per screen cell
};

// The terminal cell showing screen cell (row, column), and the one beside it.
VTermScreenCell at(const PtyTerminal& pty, const Layout& l, int row, int column, int part = 0) {
    return pty.cell(l.top + row - 1, l.left + (column - 1) * l.width + part);
}

void expectCell(const PtyTerminal& pty, const Layout& l, int row, int column, const char* glyph,
                int foreground, int background, bool blink = false) {
    VTermScreenCell c = at(pty, l, row, column);
    EXPECT_EQ(glyphOf(c), glyph) << "row " << row << " column " << column;
    EXPECT_EQ(foregroundIndex(c), foreground) << glyph << " at " << row << "," << column;
    EXPECT_EQ(backgroundIndex(c), background) << glyph << " at " << row << "," << column;
    EXPECT_EQ(c.attrs.blink != 0, blink) << glyph << " at " << row << "," << column;
}

// The known cells with the blinking food in its bright half.
bool demoIsShown(const PtyTerminal& pty) {
    return showsText(pty, "Crawlie") && pty.shows("Z") && (pty.shows("■") || pty.shows("*"));
}

// The rows run together, for messages the terminal wrapped at its edge.
std::string joinedRows(const PtyTerminal& pty) {
    std::string text;
    for (int row = 0; row < pty.rows(); ++row) text += pty.rowText(row);
    return text;
}

// The demo's cells as the PC would show them, in the terminal's colours.
void expectKnownCells(const PtyTerminal& pty, const Layout& l) {
    expectCell(pty, l, 1, 1, "╔", 10, 4);  // light green on blue
    expectCell(pty, l, 1, 2, "═", 10, 4);
    expectCell(pty, l, 1, 3, "╗", 10, 4);
    expectCell(pty, l, 2, 1, "■", 1, 0);        // blinking red, blinked by the game
    expectCell(pty, l, 3, 1, "C", 9, 0);        // light red
    expectCell(pty, l, 3, 7, "e", 9, 0);
    expectCell(pty, l, 5, 1, "↑", 15, 1);  // white on red
    expectCell(pty, l, 5, 4, "←", 15, 1);
    expectCell(pty, l, 25, 40, "Z", 11, 4);  // yellow on blue, bottom right
    // Blank screen is painted black; a blank shows no foreground, so any will do.
    VTermScreenCell blank = at(pty, l, 10, 20);
    EXPECT_EQ(glyphOf(blank), " ");
    EXPECT_EQ(backgroundIndex(blank), 0);
    EXPECT_FALSE(blank.attrs.blink);
    if (l.width == 2) {
        // Strokes that leave a glyph's right side run on into its second column.
        EXPECT_EQ(glyphOf(at(pty, l, 1, 1, 1)), "═");
        EXPECT_EQ(backgroundIndex(at(pty, l, 1, 1, 1)), 4);
        EXPECT_EQ(glyphOf(at(pty, l, 1, 3, 1)), " ");
        EXPECT_EQ(backgroundIndex(at(pty, l, 2, 1, 1)), 0);
        EXPECT_FALSE(at(pty, l, 2, 1, 1).attrs.blink);
        // Full blocks are blanks in the block's colour, the half of ▌ too.
        std::string row4 = pty.rowText(l.top + 3);
        EXPECT_NE(row4.find("╚═╠═╦═║ ╗ ──┌─┐   ▀▀▄▄    A"), std::string::npos) << row4;
        EXPECT_EQ(backgroundIndex(at(pty, l, 4, 9, 1)), 7);
        EXPECT_EQ(backgroundIndex(at(pty, l, 4, 12)), 7);
        EXPECT_EQ(backgroundIndex(at(pty, l, 4, 12, 1)), 0);
    } else {
        std::string row4 = pty.rowText(l.top + 3);
        EXPECT_NE(row4.find("╚╠╦║╗─┌┐ ▀▄▌▐A"), std::string::npos) << row4;
    }
    EXPECT_EQ(backgroundIndex(at(pty, l, 4, 9)), 7) << "a full block as a grey background";
    if (l.top > 0) {
        EXPECT_EQ(backgroundIndex(pty.cell(0, 0)), 0) << "margin above";
    }
    if (l.left > 0) {
        EXPECT_EQ(backgroundIndex(pty.cell(l.top, 0)), 0) << "margin at the left";
    }
}

// Test names and failure messages show the terminal's size, not the bytes.
void PrintTo(const Layout& l, std::ostream* out) { *out << l.columns << "x" << l.rows; }

class LayoutTest : public ::testing::TestWithParam<Layout> {};

TEST_P(LayoutTest, KnownCellsInPlaceAndInColour) {
    const Layout l = GetParam();
    PtyTerminal pty(l.rows, l.columns);
    termios before = pty.modes();
    pty.start({kDemo});
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
    expectKnownCells(pty, l);
    termios playing = pty.modes();
    EXPECT_FALSE(playing.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(playing.c_lflag & ISIG);
    EXPECT_FALSE(pty.cursorVisible());
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
    EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before);
}

INSTANTIATE_TEST_SUITE_P(Geometries, LayoutTest,
                         ::testing::Values(Layout{25, 40, 0, 0, 1}, Layout{25, 80, 0, 0, 2},
                                           Layout{30, 100, 2, 10, 2}, Layout{27, 60, 1, 10, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

class TooSmallTest : public ::testing::TestWithParam<const char*> {};

// Held behind a notice while the window is too small, whether the game is
// waiting for a key or resting between steps; all of it back once it fits.
TEST_P(TooSmallTest, NoticeUntilItFitsThenFullRedraw) {
    PtyTerminal pty(20, 30);
    pty.start({kDemo, GetParam()});
    ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("40 x 25") && pty.shows("30 x 20"); }))
        << pty.allText();
    // Typed at a game nobody can see: not kept.
    ASSERT_TRUE(pty.typeAndWaitTaken("x")) << "the demo never read the key";
    pty.resize(25, 40);
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
    EXPECT_FALSE(pty.shows("40 x 25"));
    expectKnownCells(pty, Layout{25, 40, 0, 0, 1});

    pty.resize(24, 40);
    ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("40 x 24"); })) << pty.allText();
    pty.resize(25, 80);
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
    expectKnownCells(pty, Layout{25, 80, 0, 0, 2});
    pty.type("k");
    ASSERT_TRUE(pty.waitUntil([&] { return showsText(pty, "key 1: 107"); })) << pty.allText();
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, TooSmallTest, ::testing::Values("--await", "--tick"),
                         [](const auto& info) { return std::string(info.param + 2); });

TEST(PtySession, KeysTypedOnTheTerminal) {
    struct Case {
        std::string bytes, shown;
    };
    const Case cases[] = {
        {"\x1b[A", "key 1: 0 72"},
        {"\x1bOD", "key 2: 0 75"},
        {"\x1b", "key 3: 27"},
        {"\x1bOp", "key 4: 48"},
        {"\x1b[3~", "key 5: 0 83"},
        {"\r", "key 6: 13"},
        {"\x1b[99~Q", "key 7: 81"},
        {"\xc3\xa9 ", "key 8: 32"},
        // Alt+h, st's Insert, Ctrl+Delete (no mouse report) and rxvt's Shift+Insert
        {"\x1bh", "key 9: 0 35"},
        {"\x1b[4h", "key 10: 0 82"},
        {"\x1b[Mab", "key 13: 98"},
        {"\x1b[2$x", "key 15: 120"},
        // the entry's keypad 7 (ka1) leaves the built-in meaning alone
        {"\x1bOw", "key 16: 55"},
        // F1 and rxvt's Shift+F11
        {"\x1bOP", "key 17: 0 59"},
        {"\x1b[23$", "key 18: 0 135"},
    };
    PtyTerminal pty(25, 40);
    pty.start({kDemo});
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    for (const auto& c : cases) {
        pty.type(c.bytes);
        EXPECT_TRUE(pty.waitUntil([&] { return pty.shows(c.shown); }))
            << "wanted " << c.shown << ", screen: " << pty.allText();
    }
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
}

// How often the program has gone to sleep, from the kernel's count.
long sleepsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Keys typed while the game rests between its key polls stay with the
// terminal until the next poll takes them, all of them and in order: they
// do not wake the rest (each wake-up is a sleep begun again).
TEST(PtySession, KeysTypedDuringARestWakeNothing) {
    PtyTerminal pty(25, 40);
    pty.start({kDemo, "--nap"});
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    pty.type("b");  // no blinking: nothing else wakes a rest
    ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 98"); })) << pty.allText();
    long before = sleepsOf(pty.pid());
    ASSERT_GE(before, 0);
    for (const char* key : {"1", "2", "3", "4", "5"}) {
        pty.type(key);
        usleep(40000);  // each key a read of its own
    }
    // The first poll after them takes the first of them.
    ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("key 2: 49"); })) << pty.allText();
    long slept = sleepsOf(pty.pid()) - before;
    // The rest under way when the keys came and the next one: two, or three
    // when the count was read before the first had begun. A wake-up for
    // each key makes it six or more.
    EXPECT_LE(slept, 3) << "times the program went to sleep while five keys came";
    // The others, one a poll, in order.
    EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 6: 53"); })) << pty.allText();
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
}

// Esc and a key in one read (typed fast, pasted, or over a slow link) are
// Alt with the key only where the entry says the terminal sends Alt so
// (xterm's has `km`, st's not), and only for a key with an Alt code.
TEST(PtySession, EscAndAKeyInOneRead) {
    struct Case {
        const char* term;
        std::string bytes;
        std::string lastKey;  // the demo shows the last key and how many came
    };
    const Case cases[] = {
        {"xterm-256color", "\x1b ", "key 2: 32"},
        {"xterm-256color", "\x1bh", "key 1: 0 35"},
        {"st-256color", "\x1bh", "key 2: 104"},
        {"st-256color", "\x1b[1;3A", "key 1: 0 152"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.bytes.substr(1));
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, c.term);
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
        pty.type(c.bytes);
        EXPECT_TRUE(pty.waitUntil([&] { return pty.shows(c.lastKey); })) << pty.allText();
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

struct WayOut {
    const char* name;
    std::vector<std::string> extraArgs;
    std::function<void(PtyTerminal&)> end;
    int status;
    const char* notice;  // what the restored terminal shows afterwards, if anything
};

void PrintTo(const WayOut& w, std::ostream* out) { *out << w.name; }

class WayOutTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(WayOutTest, TerminalRestoredAndStatusReported) {
    const WayOut& w = GetParam();
    PtyTerminal pty(25, 40);
    termios before = pty.modes();
    std::vector<std::string> args{kDemo};
    args.insert(args.end(), w.extraArgs.begin(), w.extraArgs.end());
    pty.start(args);
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    ASSERT_TRUE(pty.altScreen());
    w.end(pty);
    EXPECT_EQ(pty.waitForExit(), w.status);
    EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before);
    EXPECT_TRUE(pty.cursorVisible());
    EXPECT_FALSE(pty.altScreen());
    EXPECT_FALSE(pty.shows("Crawlie"));
    if (*w.notice) {
        EXPECT_TRUE(pty.shows(w.notice)) << pty.allText();
        // Written with the attributes reset: no colour or blink left over.
        for (int row = 0; row < pty.rows(); ++row) {
            auto found = pty.rowText(row).find(w.notice);
            if (found == std::string::npos) continue;
            VTermScreenCell c = pty.cell(row, static_cast<int>(found));
            EXPECT_EQ(foregroundIndex(c), -1);
            EXPECT_EQ(backgroundIndex(c), -1);
            EXPECT_FALSE(c.attrs.blink);
        }
    } else {
        EXPECT_EQ(pty.allText(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, WayOutTest,
    ::testing::Values(
        WayOut{"Normal", {}, [](PtyTerminal& p) { p.type("q"); }, 0, ""},
        WayOut{"CtrlC", {}, [](PtyTerminal& p) { p.type("\x03"); }, 130, "Break"},
        WayOut{
            "CtrlCWhileResting", {"--tick"}, [](PtyTerminal& p) { p.type("a\x03"); }, 130, "Break"},
        WayOut{"SigTerm", {}, [](PtyTerminal& p) { kill(p.pid(), SIGTERM); }, 143, ""},
        WayOut{"Hangup", {}, [](PtyTerminal& p) { kill(p.pid(), SIGHUP); }, 129, ""},
        WayOut{"Failure",
               {"--throw"},
               [](PtyTerminal& p) { p.type("x"); },
               1,
               "crawlie: the demo was told to fail"},
        WayOut{"StdTerminate",
               {"--terminate"},
               [](PtyTerminal& p) { p.type("x"); },
               128 + SIGABRT,
               "terminate called"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtySession, CtrlCWhileHeldForASmallWindow) {
    PtyTerminal pty(20, 30);
    termios before = pty.modes();
    pty.start({kDemo, "--tick"});
    ASSERT_TRUE(pty.waitUntil([&] { return pty.shows("40 x 25"); })) << pty.allText();
    pty.type("\x03");
    EXPECT_EQ(pty.waitForExit(), 130);
    EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before);
    EXPECT_TRUE(pty.shows("Break")) << pty.allText();
}

// Under an 8-colour entry the bright colours are the base colour in bold,
// unless the terminal says it is an xterm: its environment or its answer.
TEST(PtySession, EightColourEntryBrightColoursAsBoldOrAsXtermTakesThem) {
    struct Terminal {
        const char* name;
        std::string xtermVersion;
        bool answersAsXterm;
        bool bright;  // SGR 90-97 rather than bold
    };
    const Terminal terminals[] = {{"not saying", "", false, false},
                                  {"XTERM_VERSION set", "XTerm(379)", false, true},
                                  {"answering as xterm", "", true, true}};
    struct Case {
        int row, column, foreground, background;
        bool bright;
    };
    const Case cases[] = {{1, 1, 2, 4, true},    // light green on blue
                          {2, 1, 1, 0, false},   // blinking red
                          {3, 1, 1, 0, true},    // light red
                          {5, 1, 7, 1, true},    // white on red
                          {25, 40, 3, 4, true},  // yellow on blue
                          {4, 1, 7, 0, false}};  // grey
    for (const auto& t : terminals) {
        SCOPED_TRACE(t.name);
        PtyTerminal pty(25, 40);
        pty.answer({.secondaryAttributes = t.answersAsXterm});
        pty.start({kDemo}, "xterm", false, {{"XTERM_VERSION", t.xtermVersion}});
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
        const Layout l{25, 40, 0, 0, 1};
        for (const auto& c : cases) {
            VTermScreenCell cell = at(pty, l, c.row, c.column);
            int foreground = c.foreground + (c.bright && t.bright ? 8 : 0);
            EXPECT_EQ(foregroundIndex(cell), foreground) << c.row << "," << c.column;
            EXPECT_EQ(backgroundIndex(cell), c.background) << c.row << "," << c.column;
            EXPECT_EQ(cell.attrs.bold != 0, c.bright && !t.bright) << c.row << "," << c.column;
            EXPECT_FALSE(cell.attrs.blink) << c.row << "," << c.column;
        }
        // A grey full block shows as a grey background either way.
        EXPECT_EQ(backgroundIndex(at(pty, l, 4, 9)), 7);
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

TEST(PtySession, ClosedTerminalEndsTheGameAsAHangup) {
    PtyTerminal pty(25, 40);
    pty.start({kDemo, "--tick"});
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    pty.hangUp();
    EXPECT_EQ(pty.waitForExit(), 129);
}

TEST(PtySession, CtrlZStopsWithTheTerminalRestoredAndResumesTheGame) {
    PtyTerminal pty(25, 40);
    termios before = pty.modes();
    pty.start({kDemo}, "xterm-256color", /*asJob=*/true);
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }));
    pty.type("\x1a");
    ASSERT_TRUE(pty.waitForStop());
    pty.pump(100);
    EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before);
    EXPECT_TRUE(pty.cursorVisible());
    EXPECT_FALSE(pty.shows("Crawlie"));

    kill(pty.pid(), SIGCONT);
    ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
    expectKnownCells(pty, Layout{25, 40, 0, 0, 1});
    EXPECT_FALSE(pty.modes().c_lflag & ICANON);
    EXPECT_FALSE(pty.cursorVisible());
    pty.type("j");
    EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 106"); })) << pty.allText();
    pty.type("q");
    EXPECT_EQ(pty.waitForExit(), 0);
    EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before);
}

// A terminal that cannot show the game: one line on stderr, status 1, and
// the terminal left exactly as it was.
TEST(PtySession, RefusesWhenNotATerminal) {
    NoTerminalRun run = runWithoutTerminal(kDemo);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("crawlie: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("terminal"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
}

// The 16 colours exactly, as 24-bit colour; and the entry's own key strings
// (TERM=ansi's Insert is ESC [ L).
TEST(PtySession, ExactColoursAndTheEntrysOwnKeys) {
    struct Setting {
        const char* term;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const Setting settings[] = {{"xterm", {{"COLORTERM", "truecolor"}}},
                                {"xterm-direct", {{"COLORTERM", ""}}},
                                {"ansi", {{"COLORTERM", "24bit"}}}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.term);
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, setting.term, false, setting.environment);
        // TERM=ansi would scroll if its bottom-right cell were written: no Z there.
        bool ansi = std::string(setting.term) == "ansi";
        ASSERT_TRUE(pty.waitUntil([&] { return ansi ? showsText(pty, "↑↓→←") : demoIsShown(pty); }))
            << pty.allText();
        const Layout l{25, 40, 0, 0, 1};
        struct Case {
            int row, column, foreground, background;
        };
        const Case cases[] = {{1, 1, 0x55FF55, 0x0000AA},    // light green on blue
                              {2, 1, 0xAA0000, 0x000000},    // blinking red
                              {3, 1, 0xFF5555, 0x000000},    // light red
                              {5, 1, 0xFFFFFF, 0xAA0000},    // white on red
                              {25, 40, 0xFFFF55, 0x0000AA},  // yellow on blue
                              {4, 1, 0xAAAAAA, 0x000000}};   // grey
        for (const auto& c : cases) {
            if (ansi && c.row == 25) continue;
            VTermScreenCell cell = at(pty, l, c.row, c.column);
            EXPECT_EQ(rgbOf(cell.fg), c.foreground) << c.row << "," << c.column;
            EXPECT_EQ(rgbOf(cell.bg), c.background) << c.row << "," << c.column;
            EXPECT_FALSE(cell.attrs.bold);
        }
        EXPECT_EQ(rgbOf(at(pty, l, 4, 9).bg), 0xAAAAAA) << "the full block as a background";
        if (ansi) {
            pty.type("\x1b[L");
            EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 0 82"); })) << pty.allText();
        }
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

// UTF-8 unless the locale names another character set, installed or not;
// then only ASCII goes out, the lines in the terminal's line-drawing set.
// F1-F12 as the entry names them (kf1-kf12), where they differ from the
// built-in forms: for cons25, ESC [ M is F1, not st's Ctrl+Delete.
TEST(PtySession, TheEntrysFunctionKeys) {
    struct Case {
        const char* term;
        std::string f1, f12;
    };
    const Case cases[] = {{"cons25", "\x1b[M", "\x1b[X"}, {"sun-color", "\x1b[224z", "\x1b[235z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, c.term);
        ASSERT_TRUE(pty.waitUntil([&] { return showsText(pty, "Crawlie"); })) << pty.allText();
        pty.type(c.f1);
        EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 0 59"); })) << pty.allText();
        pty.type(c.f12);
        EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 2: 0 134"); })) << pty.allText();
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

TEST(PtySession, CharacterSetFromTheLocale) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> environment;
        bool utf8;
    };
    const Case cases[] = {
        {"nothing said", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}}, true},
        {"C", {{"LC_ALL", "C"}, {"LANG", "ru_RU.KOI8-R"}}, true},
        {"POSIX", {{"LC_ALL", ""}, {"LC_CTYPE", "POSIX"}}, true},
        {"UTF-8 named", {{"LC_ALL", "xx_XX.UTF-8"}}, true},
        {"KOI8-R, not installed",
         {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "ru_RU.KOI8-R"}},
         false},
        {"ISO-8859-1, not installed", {{"LC_ALL", "xx_XX.ISO-8859-1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, "xterm-256color", false, c.environment);
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
        const Layout l{25, 40, 0, 0, 1};
        std::size_t high = 0;
        for (unsigned char b : pty.written()) high += b >= 128;
        if (c.utf8) {
            EXPECT_GT(high, 0u);
            expectKnownCells(pty, l);
        } else {
            EXPECT_EQ(high, 0u);
            std::string row4 = pty.rowText(3);
            EXPECT_NE(row4.find("└├┬│┐─┌┐ ####A"), std::string::npos) << row4;
            EXPECT_EQ(glyphOf(at(pty, l, 1, 1)), "┌");
            EXPECT_EQ(glyphOf(at(pty, l, 2, 1)), "*");
            EXPECT_EQ(pty.rowText(4).rfind("^v><", 0), 0u) << pty.rowText(4);
        }
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

// Terminal types whose entries are not installed play with their family's.
// TERM comes from outside: its escapes are shown, never sent, and a long
// one is cut.
TEST(PtySession, RefusalShowsTheTerminalTypesControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"evil\x1b]0;PWNED\a", "TERM=evil\\e]0;PWNED\\x07 is unknown"},
        {std::string(500, 't'), "TERM=" + std::string(64, 't') + "... is unknown"},
    };
    for (const auto& [term, message] : cases) {
        PtyTerminal pty(25, 80);
        pty.start({kDemo}, term);
        EXPECT_EQ(pty.waitForExit(), 1);
        EXPECT_EQ(pty.written().find("\x1b]"), std::string::npos) << pty.written();
        EXPECT_NE(pty.written().find(message), std::string::npos) << pty.written();
    }
}

// LINES and COLUMNS are often stale, and may ask for any size: the game
// takes the terminal's own, and curses only as much memory as that needs.
TEST(PtySession, SizeFromTheTerminalNotTheEnvironment) {
    const std::vector<std::pair<std::string, std::string>> cases[] = {
        {{"LINES", "3000"}, {"COLUMNS", "3000"}},
        {{"COLUMNS", "999999999"}},
        {{"LINES", "10"}, {"COLUMNS", "20"}},
    };
    for (const auto& environment : cases) {
        SCOPED_TRACE(environment.back().second);
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, "xterm-256color", false, environment);
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); })) << pty.allText();
        expectKnownCells(pty, Layout{25, 40, 0, 0, 1});
        // The largest set the program ever had in memory, in kB.
        std::ifstream status("/proc/" + std::to_string(pty.pid()) + "/status");
        long peak = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 300 * 1024) << "kB at most";
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0);
    }
}

TEST(PtySession, UnknownTypesOfKnownFamilies) {
    for (const char* term : {"xterm-nowhere", "screen-nowhere", "tmux-nowhere", "rxvt-nowhere"}) {
        PtyTerminal pty(25, 40);
        pty.start({kDemo}, term);
        ASSERT_TRUE(pty.waitUntil([&] { return demoIsShown(pty); }))
            << term << ": " << pty.allText();
        expectKnownCells(pty, Layout{25, 40, 0, 0, 1});
        pty.type("\x1b[A");
        EXPECT_TRUE(pty.waitUntil([&] { return pty.shows("key 1: 0 72"); })) << pty.allText();
        pty.type("q");
        EXPECT_EQ(pty.waitForExit(), 0) << term;
    }
}

TEST(PtySession, RefusesATerminalWithoutColoursOrAnUnknownType) {
    const std::pair<const char*, const char*> cases[] = {
        {"dumb", "crawlie: needs a colour terminal"},
        {"vt100", "crawlie: needs a colour terminal"},
        {"no-such-terminal-type",
         "crawlie: the terminal type TERM=no-such-terminal-type is unknown"},
        {"kitty-nowhere", "crawlie: the terminal type TERM=kitty-nowhere is unknown"}};
    for (auto [term, message] : cases) {
        PtyTerminal pty(25, 40);
        termios before = pty.modes();
        pty.start({kDemo}, term);
        EXPECT_EQ(pty.waitForExit(), 1) << term;
        std::string shown = joinedRows(pty);
        EXPECT_EQ(shown.rfind(message, 0), 0u) << term << ": " << shown;
        EXPECT_NE(shown.find(term), std::string::npos) << shown;
        // Nothing before the line: a stray ESC would take its first letter.
        EXPECT_EQ(pty.written().rfind(message, 0), 0u) << term;
        EXPECT_TRUE(sameModes(pty.modes(), before)) << modeDifference(pty.modes(), before) << term;
    }
}

}  // namespace
}  // namespace crawlie::testing_pty
