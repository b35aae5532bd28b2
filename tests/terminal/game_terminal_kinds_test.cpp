// The real game on the terminals and settings players bring: a first
// window a row short and the size notice's way out, Konsole, terminals with 24-bit
// colour, a terminal type whose entry is not installed, a locale that is
// not UTF-8, and a terminal that can neither hide its cursor nor keep a
// screen of its own (TERM=ansi).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "tests/stand_in_program.h"
#include "tests/terminal/game_session.h"

namespace crawlie::testing_pty {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string kNotice =
    "needs a 40 x 25 terminal; this one is 80 x 24: "
    "make the window at least 40 x 25";

// The rows run together, for messages the terminal wrapped at its edge.
std::string joinedRows(const PtyTerminal& pty) {
    std::string text;
    for (int row = 0; row < pty.rows(); ++row) text += pty.rowText(row);
    return text;
}

class SizeNoticeTest : public ::testing::TestWithParam<const char*> {};

// 80 x 24, as most terminals open: the game asks once for a row more, and
// where the terminal does not grow, Esc or Q at the notice leave at once.
TEST_P(SizeNoticeTest, LeavesWithTheNoticeOnStandardErrorAndStatusOne) {
    Session s(24, 80);
    s.pty.start({kGame});
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("make the window at least 40 x 25"); }))
        << s.pty.allText();
    // The request goes out just after the notice: on a busy machine it may
    // not have been read yet.
    s.pty.waitUntil([&] { return !s.pty.sizeRequests().empty(); });
    EXPECT_EQ(s.pty.sizeRequests(), (std::vector<std::pair<int, int>>{{25, 80}}));
    s.pty.type(GetParam());
    EXPECT_EQ(s.pty.waitForExit(20), 1);
    EXPECT_TRUE(s.restored());
    std::string shown = joinedRows(s.pty);
    EXPECT_NE(shown.find("crawlie: " + kNotice), std::string::npos) << shown;
    EXPECT_EQ(s.pty.sizeRequests().size(), 1u) << "the old size was asked back, yet it never grew";
}

INSTANTIATE_TEST_SUITE_P(Keys, SizeNoticeTest, ::testing::Values("\x1b", "q"),
                         [](const auto& info) {
                             return std::string(info.param[0] == 'q' ? "Q" : "Esc");
                         });

// Short of rows and columns alike, the game asks nothing; it waits for the
// player's window, and other keys do not end it.
TEST(GameOnTerminals, TooSmallBothWaysAsksNothingAndWaitsForTheWindow) {
    Session s(20, 30);
    s.pty.start({kGame});
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("30 x 20"); })) << s.pty.allText();
    ASSERT_TRUE(s.pty.typeAndWaitTaken("x ")) << "the game never read the keys";
    EXPECT_FALSE(s.pty.waitForExit(0.5));
    EXPECT_TRUE(s.pty.sizeRequests().empty());
    s.pty.resize(25, 40);
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
        << gameScreen(s.pty);
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
}

// A terminal that takes the request grows, the game plays in it, and the
// old size comes back on the way out.
TEST(GameOnTerminals, TerminalThatGrowsGetsItsOldSizeBack) {
    Session s(24, 80);
    s.pty.honourSizeRequests(true);
    ASSERT_TRUE(s.start());
    EXPECT_EQ(s.pty.rows(), 25);
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(s.leaveFromPrompt());
    EXPECT_EQ(s.pty.sizeRequests(), (std::vector<std::pair<int, int>>{{25, 80}, {24, 80}}));
    EXPECT_EQ(s.pty.rows(), 24);
}

// Konsole reports the size it was asked for while its window still shows
// the old one, so it is not asked: the notice waits for the player's window.
TEST(GameOnTerminals, KonsoleIsNotAskedToGrow) {
    Session s(24, 80);
    s.pty.honourSizeRequests(true);
    s.pty.start({kGame}, "xterm-256color", false, {{"KONSOLE_VERSION", "221203"}});
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("make the window at least 40 x 25"); }))
        << s.pty.allText();
    s.pty.pump(300);
    EXPECT_TRUE(s.pty.sizeRequests().empty());
    EXPECT_EQ(s.pty.rows(), 24);
    s.pty.resize(25, 80);
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
        << gameScreen(s.pty);
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_TRUE(s.restored());
    EXPECT_TRUE(s.pty.sizeRequests().empty()) << "no old size to ask back";
}

// Every colour on the screen, as 0xRRGGBB; false if any is a numbered one.
bool rgbColours(const PtyTerminal& pty, std::set<int>& colours) {
    auto rgb = [](const VTermColor& c) {
        return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
    };
    for (int row = 0; row < pty.rows(); ++row)
        for (int column = 0; column < pty.columns(); ++column) {
            VTermScreenCell cell = pty.cell(row, column);
            for (const VTermColor* c : {&cell.fg, &cell.bg}) {
                if (VTERM_COLOR_IS_DEFAULT_FG(c) || VTERM_COLOR_IS_DEFAULT_BG(c)) continue;
                if (!VTERM_COLOR_IS_RGB(c)) return false;
                colours.insert(rgb(*c));
            }
        }
    return true;
}

struct TrueColour {
    const char* name;
    const char* term;
    const char* colourTerm;
};

void PrintTo(const TrueColour& t, std::ostream* out) { *out << t.name; }

class TrueColourTest : public ::testing::TestWithParam<TrueColour> {};

// Where the terminal takes 24-bit colour, the adapter's own colours go out
// exactly: the bright ones are not bold stand-ins, and 8-15 are not black.
TEST_P(TrueColourTest, TheAdaptersExactColours) {
    const TrueColour& t = GetParam();
    Session s(25, 40);
    ASSERT_TRUE(s.start(false, t.term, {{"COLORTERM", t.colourTerm}}));
    ASSERT_TRUE(s.play());
    std::set<int> colours;
    ASSERT_TRUE(rgbColours(s.pty, colours)) << "a numbered colour on the screen";
    const std::set<int> adapter{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c : colours) EXPECT_TRUE(adapter.count(c)) << std::hex << c;
    int bright = 0;
    for (int c : colours)
        bright += c == 0x555555 || c == 0x5555FF || c == 0x55FF55 || c == 0x55FFFF ||
                  c == 0xFF5555 || c == 0xFF55FF || c == 0xFFFF55 || c == 0xFFFFFF;
    EXPECT_GE(bright, 1) << "no bright colour on level 1";
    EXPECT_GE(colours.size(), 4u);
    EXPECT_NE(s.pty.written().find("\x1b[38;2;"), std::string::npos);
    EXPECT_NE(s.pty.written().find("\x1b[48;2;"), std::string::npos);
    for (int row = 0; row < s.pty.rows(); ++row)
        for (int column = 0; column < s.pty.columns(); ++column)
            ASSERT_FALSE(s.pty.cell(row, column).attrs.bold) << row << "," << column;
    EXPECT_TRUE(s.leaveFromPrompt());
}

INSTANTIATE_TEST_SUITE_P(Terminals, TrueColourTest,
                         ::testing::Values(TrueColour{"XtermTruecolor", "xterm", "truecolor"},
                                           TrueColour{"Xterm24bit", "xterm-256color", "24bit"},
                                           TrueColour{"XtermDirect", "xterm-direct", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

bool entryInstalled(const std::string& term) {
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        struct stat found {};
        if (stat((std::string(dir) + "/" + term[0] + "/" + term).c_str(), &found) == 0) return true;
    }
    return false;
}

// kitty's own type over ssh, where its entry is not installed: the game
// plays with the common xterm entry.
TEST(GameOnTerminals, UnknownTypeOfAKnownFamilyPlays) {
    std::string term = entryInstalled("xterm-kitty") ? "xterm-kitty-elsewhere" : "xterm-kitty";
    ASSERT_FALSE(entryInstalled(term));
    Session s(25, 40);
    ASSERT_TRUE(s.start(false, term));
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(s.inGameMode());
    EXPECT_TRUE(s.leaveFromPrompt());
}

// A locale of its own in a temporary folder, so the test needs no change
// to the system: en_US in ISO-8859-1.
std::string latin1Locales() {
    static std::string folder = [] {
        char name[] = "/tmp/crawlie-locale-XXXXXX";
        if (!mkdtemp(name)) return std::string();
        std::string dir = name;
        std::string make =
            "localedef -i en_US -f ISO-8859-1 " + dir + "/en_US.ISO-8859-1 >/dev/null 2>&1";
        return std::system(make.c_str()) == 0 ? dir : std::string();
    }();
    return folder;
}

// Outside UTF-8 nothing of 128 or more reaches the terminal: the lines are
// the terminal's line-drawing set, the rest plain ASCII.
TEST(GameOnTerminals, NonUtf8LocaleGetsOnlyAscii) {
    std::string locales = latin1Locales();
    ASSERT_FALSE(locales.empty()) << "localedef could not make en_US.ISO-8859-1";
    Session s(25, 40);
    s.pty.start({kGame}, "xterm-256color", false,
                {{"LOCPATH", locales}, {"LC_ALL", "en_US.ISO-8859-1"}});
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
        << gameScreen(s.pty);
    s.pty.type(" ");
    ASSERT_TRUE(s.pty.waitUntil([&] {
        return rowHas(s.pty, 23, "LEVEL: 1") && rowHas(s.pty, 22, "TO GO:") &&
               glyphAt(s.pty, 1, 1) == "█";
    })) << gameScreen(s.pty);
    // The panel's box lines, drawn with the line-drawing set.
    EXPECT_NE(gameRow(s.pty, 23).find("──┤ TO GO:"), std::string::npos) << gameScreen(s.pty);
    readFor(s.pty, 1);
    s.pty.type("\x03");
    EXPECT_EQ(s.pty.waitForExit(20), 130);
    std::size_t high = 0;
    for (unsigned char c : s.pty.written()) high += c >= 128;
    EXPECT_EQ(high, 0u) << "bytes of 128 or more on the wire";
}

// TERM=ansi: no way to hide the cursor, so it waits in the blank column 40;
// no screen of its own, so the last picture is cleared on the way out.
TEST(GameOnTerminals, AnsiParksTheCursorAndClearsTheScreenAtTheEnd) {
    Session s(25, 40);
    ASSERT_TRUE(s.start(false, "ansi"));
    auto parked = [&] { return s.pty.cursor() == std::pair{0, 39}; };
    EXPECT_TRUE(parked()) << s.pty.cursor().first << "," << s.pty.cursor().second;
    ASSERT_TRUE(s.play());
    for (int look = 0; look < 5; ++look) {
        readFor(s.pty, 0.2);
        EXPECT_TRUE(s.pty.waitUntil(parked))
            << s.pty.cursor().first << "," << s.pty.cursor().second;
    }
    ASSERT_TRUE(s.reachPrompt());
    s.pty.type("\x1b");
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 25, "<ESC> TO EXIT"); }));
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_EQ(s.pty.allText(), "");
    EXPECT_TRUE(sameModes(s.pty.modes(), s.before)) << modeDifference(s.pty.modes(), s.before);
}

// The sound thread asks for its priority over D-Bus; where no session bus
// is named, D-Bus would start one with dbus-launch, found through PATH. In
// an X session without a bus (DISPLAY set) the game starts nothing.
TEST(GameOnTerminals, StartsNoSessionBus) {
    StandInProgram launcher("dbus-launch");
    const std::string& folder = launcher.folder();
    Session s(25, 40);
    ASSERT_TRUE(s.start(false, "xterm-256color",
                        {{"PATH", folder},
                         {"DISPLAY", ":199"},
                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                         {"XDG_RUNTIME_DIR", folder}}));
    readFor(s.pty, 1.5);  // the speaker opens while the title shows
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_EQ(launcher.firstStart(), "") << "started";
}

}  // namespace
}  // namespace crawlie::testing_pty
