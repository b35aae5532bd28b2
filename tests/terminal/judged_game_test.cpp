// The real game as tmux shows it: its title and its first world's first
// seconds at the sizes players' terminals have, each reading compared cell
// for cell with a screen the in-memory game showed given the same keys; and
// every terminal type players bring, which either shows the title or says
// in one line why not, and leaves the terminal's modes as they were.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <thread>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"
#include "tests/needs.h"
#include "tests/terminal/real_terminals.h"
#include "tests/terminal/shown_screen.h"

namespace crawlie::judges {
namespace {

const std::string kGame = CRAWLIE_PATH;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Stale LINES and COLUMNS, as a shell leaves them: the game takes the window's.
Environment gameEnvironment(const std::string& term) {
    return {{"TERM", term},    {"LANG", "C.UTF-8"},   {"LC_ALL", ""},
            {"COLORTERM", ""}, {"XTERM_VERSION", ""}, {"KONSOLE_VERSION", ""},
            {"LINES", "24"},   {"COLUMNS", "80"},     {"SDL_AUDIODRIVER", "dummy"}};
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Every screen the in-memory game shows when it plays the recording.
class EveryScreen final : public MemoryBackend {
  public:
    std::vector<ScreenGrid> screens;
    void show(const ScreenGrid& screen, RowSet changed) override {
        MemoryBackend::show(screen, changed);
        if (screens.empty() || screens.back().cells != screen.cells)
            screens.push_back(screen);
    }
};

std::vector<ScreenGrid> screensOf(const std::string& recording) {
    ReplayRead read = readReplayFile(recording);
    if (!read.replay) return {};
    EveryScreen memory;
    ReplayBackend player(memory, *read.replay);
    Console console(player);
    Game game(console);
    try {
        runGame(game);
    } catch (const ReplayOver&) {
    }
    return memory.screens;
}

// The index of the first screen from `from` on that the reading shows, or -1.
int shownAmong(const TerminalScreen& shown, const std::vector<ScreenGrid>& screens, int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(screens.size()); ++i)
        if (differences(shown, screens[i]).empty()) return i;
    return -1;
}

bool rowSays(const TerminalScreen& shown, int row, const std::string& text) {
    return gameText(shown).find(text) != std::string::npos && row > 0;
}

struct Size {
    int rows, columns;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

struct LiveStart : ::testing::TestWithParam<Size> {};

// Two readings a tenth of a second apart, the second where the first caught
// tmux in the middle of a write; each must be a screen the game showed, in
// the order it showed them.
TEST_P(LiveStart, TitleAndFirstSecondsAsTheInMemoryGameShowsThem) {
    CRAWLIE_NEEDS_PROGRAMS("tmux");
    Size size = GetParam();
    Tmux tmux(size.rows, size.columns);
    std::string recording = tmux.folder() + "/live.replay";
    tmux.start({kGame, "--record", recording}, gameEnvironment("tmux-256color"));
    struct Reading {
        TerminalScreen first, second;
    };
    std::vector<Reading> readings;
    auto take = [&] {
        Reading reading{tmux.read(), {}};
        sleepFor(0.02);
        reading.second = tmux.read();
        readings.push_back(std::move(reading));
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gameText(tmux.read()).find("Press <SPACE> to play") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        sleepFor(0.05);
    for (int i = 0; i < 5; ++i, sleepFor(0.1)) take();
    tmux.type(" ");
    // The start pause, then the worm's first steps.
    for (int i = 0; i < 40; ++i, sleepFor(0.1)) take();
    tmux.type("\x03");
    ASSERT_EQ(tmux.waitForExit(20), 130) << tmux.text();

    std::vector<ScreenGrid> screens = screensOf(recording);
    ASSERT_GE(screens.size(), 3u) << "the recording: " << recording;
    int at = 0, compared = 0, firstWorld = -1;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        int found = shownAmong(readings[i].first, screens, at);
        if (found < 0) found = shownAmong(readings[i].second, screens, at);
        ASSERT_GE(found, 0) << "reading " << i << " is no screen the game showed (from screen "
                            << at << " on):" << gameText(readings[i].second)
                            << differences(
                                   readings[i].second,
                                   screens[std::min<std::size_t>(at + 1, screens.size() - 1)]);
        at = found;
        ++compared;
        if (firstWorld < 0 && rowSays(readings[i].second, 23, "LEVEL: 1")) firstWorld = found;
    }
    EXPECT_EQ(shownAmong(readings.front().first, screens, 0), 0) << "the title";
    ASSERT_GE(firstWorld, 0) << "the first world never showed";
    EXPECT_GT(at, firstWorld + 3) << "the worm never moved in the terminal";
    std::printf("tmux at %dx%d, live start: %d readings compared, %d screens of the game's %zu\n",
                size.columns, size.rows, compared, at + 1, screens.size());
    RecordProperty("screens_compared", compared);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LiveStart,
                         ::testing::Values(Size{25, 40}, Size{25, 80}, Size{50, 80}, Size{40, 100},
                                           Size{43, 132}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// What the terminal types players bring get: the title, or one line saying why not.
struct TerminalType {
    const char* term;
    const char* refusal;  // nullptr: the title shows
};

void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.term; }

struct TerminalTypes : ::testing::TestWithParam<TerminalType> {};

// The modes of a tmux window that nothing has changed.
std::string untouchedModes(int rows) {
    return "cursor 1, other screen 0, keypad 0, cursor keys 0, insert 0, wrap 1, origin 0, "
           "region 0-" +
           std::to_string(rows - 1) + ", mouse 0\n";
}

TEST_P(TerminalTypes, TitleOrOneLineAndTheModesAsTheyWere) {
    CRAWLIE_NEEDS_PROGRAMS("tmux");
    const TerminalType& type = GetParam();
    Tmux tmux(25, 80);
    std::string recording = tmux.folder() + "/types.replay";
    tmux.start({kGame, "--record", recording}, gameEnvironment(type.term));
    if (type.refusal) {
        ASSERT_EQ(tmux.waitForExit(20), 1) << tmux.text();
        // The line before the game's, and the game's line, and nothing else.
        std::string expected = "ready\n" + std::string(type.refusal) + "\n" + std::string(23, '\n');
        EXPECT_EQ(tmux.text(), expected);
    } else {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        TerminalScreen shown;
        while (std::chrono::steady_clock::now() < end) {
            shown = tmux.read();
            if (gameText(shown).find("Press <ESC> to EXIT") != std::string::npos) break;
            sleepFor(0.05);
        }
        sleepFor(0.3);  // the terminal's answers, and a redraw they may bring
        shown = tmux.read();
        tmux.type("\x1b");
        ASSERT_EQ(tmux.waitForExit(20), 0) << tmux.text();
        std::vector<ScreenGrid> screens = screensOf(recording);
        ASSERT_FALSE(screens.empty());
        EXPECT_EQ(differences(shown, screens.front()), "") << gameText(shown);
        // The screen as it was, or cleared where the terminal has no screen for programs.
        std::string left = tmux.text();
        EXPECT_TRUE(left == "ready\n" + std::string(24, '\n') || left == std::string(25, '\n'))
            << left;
    }
    EXPECT_EQ(tmux.modes(), untouchedModes(25));
    auto [before, after] = tmux.settings();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalTypes,
    ::testing::Values(
        TerminalType{"xterm-256color", nullptr}, TerminalType{"xterm", nullptr},
        TerminalType{"xterm-direct", nullptr}, TerminalType{"xterm-kitty", nullptr},
        TerminalType{"xterm-kitty-nowhere", nullptr}, TerminalType{"tmux-256color", nullptr},
        TerminalType{"screen", nullptr}, TerminalType{"screen-256color", nullptr},
        TerminalType{"rxvt-unicode-256color", nullptr}, TerminalType{"linux", nullptr},
        TerminalType{"putty-256color", nullptr}, TerminalType{"ansi", nullptr},
        TerminalType{"vt220", "crawlie: needs a colour terminal (TERM=vt220 has no colours)"},
        TerminalType{"vt100", "crawlie: needs a colour terminal (TERM=vt100 has no colours)"},
        TerminalType{"dumb", "crawlie: needs a colour terminal (TERM=dumb has no colours)"},
        TerminalType{"no-such-terminal",
                     "crawlie: the terminal type TERM=no-such-terminal is unknown"}),
    [](const auto& info) {
        std::string name = info.param.term;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The judges are strict where libvterm is lenient: a cursor move down
// stops at the scroll region's bottom edge, as in every xterm-like
// terminal, so a screen drawn past it shows wrong in them.
TEST(Judges, CursorMovesStopAtTheScrollRegionsEdges) {
    // Region rows 1-24; from row 19 six down is row 24, not 25. From row 3 of a
    // region of rows 2-24, five up is row 2.
    const std::string probe = "\033[1;24r\033[19;8H\033[6BX\033[2;24r\033[3;9H\033[5AY";
    const std::vector<std::string> run{"sh", "-c", "printf \"$0\"; exec sleep 100", probe};
    auto placed = [](const TerminalScreen& shown) {
        return shown.size() == 25 && shown[23][7].glyph == "X" && shown[24][7].glyph == " " &&
               shown[1][8].glyph == "Y";
    };
    CRAWLIE_NEEDS_PROGRAMS("tmux", "screen");  // screen runs in a tmux window
    {
        Tmux tmux(25, 40);
        tmux.start(run, {});
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i, sleepFor(0.05)) seen = placed(tmux.read());
        EXPECT_TRUE(seen) << tmux.text();
    }
    {
        GnuScreen screen(25, 40);
        screen.start(run, {});
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i, sleepFor(0.05))
            if (std::optional<TerminalScreen> shown = screen.read()) seen = placed(*shown);
        EXPECT_TRUE(seen) << screen.text();
    }
}

}  // namespace
}  // namespace crawlie::judges
