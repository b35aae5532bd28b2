// The real crawlie-window on a virtual X server, played as a player would:
// the title's cells in the adapter's colours, SPACE, the world's frame and
// panel, a crash and the blinking food, ESC ESC; F1 ending a pause; and
// each way out with its exit status: Ctrl+C, closing the window, signals,
// no display at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/raster/png.h"
#include "console/window/right_alt.h"
#include "support/xvfb_harness.h"
#include "tests/stand_in_program.h"
#include "game/flow.h"
#include "window_game_suite.h"

namespace crawlie {
namespace {

using testing_window::cellsThatDiffer;
using testing_window::pictureInShot;
using testing_window::screenAfter;
using testing_window::VirtualDisplay;
using testing_window::WindowGame;

std::string rowText(const ScreenGrid& screen, int row) {
    std::string text;
    for (Cell c : screen.cells[row - 1]) text += static_cast<char>(c.glyph);
    return text;
}

bool everyCell(int, int) { return true; }

// The world's frame (its top row and both sides) and the status panel.
bool frameOrPanel(int row, int column) {
    return row == 1 || (row <= 21 && (column == 1 || column == 39)) || (row >= 22 && row <= 24);
}

bool promptRow(int row, int) { return row == 25; }

struct GameWindowTest : testing_window::WindowGameSuite {
    // Waits until the cells `compared` show `screen`; on failure, names the
    // cells that differ and keeps the last screenshot as a PNG to look at.
    void expectScreen(WindowGame& game, const ScreenGrid& screen,
                      const std::function<bool(int, int)>& compared, const std::string& what) {
        Screenshot last;
        std::vector<std::pair<int, int>> differ;
        bool seen = game.waitFor(
            [&](const Screenshot& shot) {
                differ = cellsThatDiffer(pictureInShot(shot), screen, *font_, compared);
                return differ.empty();
            },
            30, &last);
        if (seen) return;
        std::string cells;
        for (auto [row, column] : differ)
            cells += " " + std::to_string(row) + "," + std::to_string(column);
        std::string kept = ::testing::TempDir() + "crawlie-window-" + what + ".png";
        if (last.width > 0) writePng(kept, last.width, last.height, last.pixels);
        ADD_FAILURE() << what << ": cells differ:" << cells << " (screenshot " << kept << ")";
    }

};

TEST_F(GameWindowTest, TitleWorldCrashBlinkingFoodAndEscEsc) {
    auto game = start();
    ASSERT_NE(game->window(), 0u);

    ScreenGrid title = screenAfter({});
    expectScreen(*game, title, everyCell, "title");

    ASSERT_TRUE(game->press({"space"}));
    // The first world before the worm's first step (the start pause).
    ScreenGrid world = screenAfter({{0, " "}}, 1000000);
    ASSERT_EQ(rowText(world, 1)[0], char(219));
    expectScreen(*game, world, frameOrPanel, "world");

    // Left alone, the worm runs into the top wall.
    ScreenGrid crashed = screenAfter({{0, " "}});
    ASSERT_NE(rowText(crashed, 25).find("PRESS <SPACE> TO CONTINUE"), std::string::npos);
    expectScreen(*game, crashed, promptRow, "crash");

    // The food blinks at the prompt: some cell of the world shows the food
    // in one screenshot and nothing in another.
    ScreenGrid food;
    food.cells[0][0] = Cell{254, attributeOf(20, 0)};
    Picture foodOn;
    rasterise(food, *font_, true, foodOn);
    auto showsFood = [&](const Picture& shown, int row, int column) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (shown.at((column - 1) * 8 + x, (row - 1) * 8 + y) != foodOn.at(x, y))
                    return false;
        return true;
    };
    auto isBlack = [&](const Picture& shown, int row, int column) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (shown.at((column - 1) * 8 + x, (row - 1) * 8 + y) != 0) return false;
        return true;
    };
    int foodRow = 0, foodColumn = 0;
    bool on = false, off = false;
    game->waitFor([&](const Screenshot& shot) {
        Picture shown = pictureInShot(shot);
        if (foodRow == 0) {
            for (int row = 2; row <= 20 && !foodRow; ++row)
                for (int column = 2; column <= 38; ++column)
                    if (showsFood(shown, row, column)) foodRow = row, foodColumn = column;
            if (!foodRow) return false;
        }
        on |= showsFood(shown, foodRow, foodColumn);
        off |= isBlack(shown, foodRow, foodColumn);
        return on && off;
    });
    EXPECT_TRUE(on && off) << "food at " << foodRow << "," << foodColumn << " shown " << on
                           << ", hidden " << off;

    ASSERT_TRUE(game->press({"Escape"}));
    // Well after the crash: keys typed ahead would be gone at the level start.
    ScreenGrid asking = screenAfter({{0, " "}, {60000000, "\x1b"}});
    ASSERT_NE(rowText(asking, 25), rowText(crashed, 25));
    expectScreen(*game, asking, promptRow, "confirmation");
    ASSERT_TRUE(game->press({"Escape"}));
    auto ended = game->waitForExit(30);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
    EXPECT_EQ(ended->errors, "");
}

// The cells of the world (rows 1-21) whose pixels differ between two pictures.
int worldCellsChanged(const Picture& a, const Picture& b) {
    int changed = 0;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 40; ++column) {
            bool same = true;
            for (int y = 0; y < 8 && same; ++y)
                for (int x = 0; x < 8 && same; ++x)
                    same = a.at((column - 1) * 8 + x, (row - 1) * 8 + y) ==
                           b.at((column - 1) * 8 + x, (row - 1) * 8 + y);
            changed += !same;
        }
    return changed;
}

// SPACE pauses the worm for as long as it takes, and F1, pressed for real
// on the X server, ends the pause like any other key; Shift with the keypad
// and Num Lock off gives its digit, for which X types no text.
TEST_F(GameWindowTest, FunctionKeyEndsAPause) {
    auto game = start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(game->press({"space"}));
    ScreenGrid world = screenAfter({{0, " "}}, 1000000);
    expectScreen(*game, world, frameOrPanel, "world");
    // The worm's first steps: the world changes in more than the one cell
    // of the blinking food.
    std::optional<Picture> before;
    ASSERT_TRUE(game->waitFor([&](const Screenshot& shot) {
        Picture now = pictureInShot(shot);
        bool moving = before && worldCellsChanged(*before, now) > 1;
        before = now;
        return moving;
    })) << "the worm never moved";
    ASSERT_TRUE(game->press({"space"}));

    // Paused: over longer than the rest of the worm's run, nothing but the
    // food changes, and no crash prompt comes.
    usleep(300000);  // the step under way when SPACE came
    auto first = game->screenshot();
    ASSERT_TRUE(first);
    usleep(3000000);
    auto later = game->screenshot();
    ASSERT_TRUE(later);
    EXPECT_LE(worldCellsChanged(pictureInShot(*first), pictureInShot(*later)), 1)
        << "SPACE did not pause the worm";
    EXPECT_TRUE(cellsThatDiffer(pictureInShot(*later), world, *font_, promptRow).empty())
        << "the worm crashed: SPACE did not pause it";

    // F1 ends the pause: the worm goes on. Then Shift with the keypad's 4,
    // Num Lock off, is the digit 4, which turns it west.
    ASSERT_TRUE(game->press({"F1"}));
    before.reset();
    EXPECT_TRUE(game->waitFor([&](const Screenshot& shot) {
        Picture now = pictureInShot(shot);
        bool moving = before && worldCellsChanged(*before, now) > 1;
        before = now;
        return moving;
    })) << "F1 did not end the pause";
    ASSERT_TRUE(game->press({"shift+KP_Left"}));
    ScreenGrid westHead;
    westHead.cells[0][0] = Cell{198, attributeOf(10, 0)};  // ╞ in the worm's light green
    Picture headWest;
    rasterise(westHead, *font_, true, headWest);
    auto headsWest = [&](const Screenshot& shot) {
        Picture shown = pictureInShot(shot);
        for (int row = 2; row <= 20; ++row)
            for (int column = 2; column <= 38; ++column) {
                bool same = true;
                for (int y = 0; y < 8 && same; ++y)
                    for (int x = 0; x < 8 && same; ++x)
                        same =
                            shown.at((column - 1) * 8 + x, (row - 1) * 8 + y) == headWest.at(x, y);
                if (same) return true;
            }
        return false;
    };
    EXPECT_TRUE(game->waitFor(headsWest)) << "Shift+keypad 4 did not turn the worm west";
    ScreenGrid crashed = screenAfter({{0, " "}});
    expectScreen(*game, crashed, promptRow, "crash after the pause");
    ASSERT_TRUE(game->press({"Escape"}));
    ASSERT_TRUE(game->press({"Escape"}));
    auto ended = game->waitForExit(30);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
}

// Resized, the window shows the picture at 4:3 with black around it; made
// smaller than its minimum (nothing keeps it there without a window
// manager), it shows the picture smaller, each window pixel the picture
// pixel at its start.
TEST_F(GameWindowTest, ResizedWindowShowsThePictureAtFourByThree) {
    ScreenGrid title = screenAfter({});
    Picture titlePicture;
    rasterise(title, *font_, true, titlePicture);
    struct Case {
        const char* what;
        int width, height;
        std::function<bool(const Screenshot&)> shows;
    };
    const Case cases[] = {
        {"letterboxed", 1000, 600,
         [&](const Screenshot& shot) {
             // 800 x 600 in the middle, black bands of 100 at either side.
             for (int y = 0; y < 600; y += 7)
                 for (int x : {0, 50, 99, 900, 950, 999})
                     if (shot.at(x, y) != 0) return false;
             return cellsThatDiffer(pictureInShot(shot), title, *font_, everyCell).empty();
         }},
        {"below the minimum size", 200, 150,
         [&](const Screenshot& shot) {
             for (int y = 0; y < 150; ++y)
                 for (int x = 0; x < 200; ++x)
                     if (shot.at(x, y) != titlePicture.at(x * 320 / 200, y * 200 / 150))
                         return false;
             return true;
         }},
    };
    ASSERT_FALSE(anyBlinkingCell(title));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = start();
        expectScreen(*game, title, everyCell, "before-resize");
        // Within the virtual screen, so that the screenshot has all of it.
        ASSERT_TRUE(game->resize(c.width, c.height));
        Screenshot last;
        bool fits = game->waitFor(
            [&](const Screenshot& shot) {
                return shot.width == c.width && shot.height == c.height && c.shows(shot);
            },
            30, &last);
        std::string kept = ::testing::TempDir() + "crawlie-window-resized.png";
        if (!fits && last.width > 0) writePng(kept, last.width, last.height, last.pixels);
        EXPECT_TRUE(fits) << "last screenshot " << last.width << " x " << last.height << " ("
                          << kept << ")";
        ASSERT_TRUE(game->press({"Escape"}));
        auto ended = game->waitForExit(30);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0);
    }
}

// Each way out ends the program at once, with the status and notice the
// terminal gives for it; closing the window is a normal end.
TEST_F(GameWindowTest, WaysOutAndTheirExitStatus) {
    struct Case {
        const char* what;
        std::function<void(WindowGame&)> leave;
        int status;
        const char* errors;
    };
    const Case cases[] = {
        {"Ctrl+C", [](WindowGame& g) { ASSERT_TRUE(g.press({"ctrl+c"})); }, 130, "Break\n"},
        {"Ctrl+Break", [](WindowGame& g) { ASSERT_TRUE(g.press({"ctrl+Pause"})); }, 130, "Break\n"},
        {"closing the window", [](WindowGame& g) { ASSERT_TRUE(g.askToClose()); }, 0, ""},
        {"SIGINT", [](WindowGame& g) { kill(g.pid(), SIGINT); }, 130, "Break\n"},
        {"SIGTERM", [](WindowGame& g) { kill(g.pid(), SIGTERM); }, 143, ""},
        {"SIGHUP", [](WindowGame& g) { kill(g.pid(), SIGHUP); }, 129, ""},
    };
    ScreenGrid world = screenAfter({{0, " "}}, 1000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = start();
        // In play, where the game polls and sleeps between steps.
        ASSERT_TRUE(game->press({"space"}));
        expectScreen(*game, world, frameOrPanel, "world");
        c.leave(*game);
        auto ended = game->waitForExit(30);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, c.status);
        EXPECT_EQ(ended->errors, c.errors);
    }
}

// The display going away in play, each way it can: one line of the game's
// own and status 1, not the X library's words.
TEST_F(GameWindowTest, DisplayGoingAwayIsOneLineAndStatusOne) {
    struct Case {
        const char* what;
        std::function<void(VirtualDisplay&, WindowGame&)> takeAway;
    };
    auto tool = [](VirtualDisplay& display, std::vector<std::string> args) {
        ASSERT_TRUE(testing_window::runTool(display.name(), args)) << args[0];
    };
    const Case cases[] = {
        {"Xvfb killed", [](VirtualDisplay& d, WindowGame&) { d.kill(); }},
        {"the connection cut (xkill)",
         [&](VirtualDisplay& d, WindowGame& g) {
             tool(d, {"xkill", "-id", std::to_string(g.window())});
         }},
        {"the window destroyed (xdotool windowclose)",
         [&](VirtualDisplay& d, WindowGame& g) {
             tool(d, {"xdotool", "windowclose", std::to_string(g.window())});
         }},
    };
    ScreenGrid world = screenAfter({{0, " "}}, 1000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualDisplay own;  // this one goes away
        ASSERT_TRUE(own.running()) << own.failure();
        WindowGame game(
            CRAWLIE_WINDOW_PATH, own.name(),
            {"SDL_AUDIODRIVER=dummy",
             "LSAN_OPTIONS=suppressions=" WINDOW_LSAN_SUPPRESSIONS ":print_suppressions=0"});
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.press({"space"}));
        expectScreen(game, world, frameOrPanel, "before-the-display-went");
        c.takeAway(own, game);
        auto ended = game.waitForExit(30);
        ASSERT_TRUE(ended) << "still running";
        EXPECT_EQ(ended->status, 1);
        EXPECT_EQ(ended->errors, "crawlie-window: the display went away\n");
    }
}

// No display variable at all: SDL told to try only X11, and the
// environment of an ssh session without X forwarding, where SDL would fall
// back to drawing off screen and the game would play on unseen.
TEST_F(GameWindowTest, NoDisplayIsOneLineWithTheReason) {
    std::string runtime = ::testing::TempDir() + "crawlie-runtime-XXXXXX";
    ASSERT_TRUE(mkdtemp(runtime.data()));
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"only X11 asked for", {"SDL_VIDEODRIVER=x11"}},
        {"nothing asked for", {"XDG_RUNTIME_DIR=" + runtime}},
        // Wayland's library would add its own line on a missing runtime folder.
        {"no display at :199, nor a runtime folder", {"DISPLAY=:199", "XDG_RUNTIME_DIR"}},
    };
    for (const auto& [what, environment] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::string> settings = environment;
        settings.push_back("LSAN_OPTIONS=suppressions=" WINDOW_LSAN_SUPPRESSIONS
                           ":print_suppressions=0");
        WindowGame game(CRAWLIE_WINDOW_PATH, "", settings);
        auto ended = game.waitForExit(30);
        ASSERT_TRUE(ended) << "still running without a display";
        EXPECT_EQ(ended->status, 1);
        const std::string& e = ended->errors;
        EXPECT_EQ(e.rfind("crawlie-window: the window could not be opened (", 0), 0u) << e;
        EXPECT_GT(e.size(),
                  std::string("crawlie-window: the window could not be opened ()\n").size())
            << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    rmdir(runtime.c_str());
}

// The X server's US layout has no AltGr: its right Alt is Alt_R, and the
// game reads it as Alt.
TEST_F(GameWindowTest, RightAltOfAUsLayoutIsAlt) {
    setenv("DISPLAY", display_->name().c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("right Alt", 0, 0, 40, 25, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_FALSE(rightAltIsAltGr(window));
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A game needs no session bus: where none is named, D-Bus would start one
// through dbus-launch, found on PATH, for SDL's look at input methods.
TEST_F(GameWindowTest, StartsNoOtherProgram) {
    StandInProgram launcher("dbus-launch");
    const std::string& folder = launcher.folder();
    {
        WindowGame game(
            CRAWLIE_WINDOW_PATH, display_->name(),
            {"SDL_AUDIODRIVER=dummy",
             "LSAN_OPTIONS=suppressions=" WINDOW_LSAN_SUPPRESSIONS ":print_suppressions=0",
             "PATH=" + folder, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + folder});
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.press({"space"}));  // text input on, as in play
        expectScreen(game, screenAfter({{0, " "}}, 1000000), frameOrPanel, "world");
        ASSERT_TRUE(game.askToClose());
        auto ended = game.waitForExit(30);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0) << ended->errors;
    }
    EXPECT_EQ(launcher.firstStart(), "") << "started";
}

// Where no sound device can be opened (here: a driver that does not exist)
// the window's title says so once play shows, and one line on standard
// error after the game; SDL's silent driver, chosen on purpose, needs none.
TEST_F(GameWindowTest, NoSoundIsToldInTheTitleAndAfterTheGame) {
    for (bool told : {true, false}) {
        SCOPED_TRACE(told ? "no such driver" : "the dummy driver");
        WindowGame game(
            CRAWLIE_WINDOW_PATH, display_->name(),
            {told ? "SDL_AUDIODRIVER=no-such-driver" : "SDL_AUDIODRIVER=dummy",
             "LSAN_OPTIONS=suppressions=" WINDOW_LSAN_SUPPRESSIONS ":print_suppressions=0"});
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.press({"space"}));
        expectScreen(game, screenAfter({{0, " "}}, 1000000), frameOrPanel, "world");
        auto title = [&] {
            auto name = testing_window::runTool(
                display_->name(), {"xdotool", "getwindowname", std::to_string(game.window())});
            return name ? *name : "";
        };
        std::string seen = title();
        for (int i = 0; i < 50 && told && seen.find("No sound") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            seen = title();
        }
        EXPECT_EQ(seen,
                  told ? "Crawlie - No sound: no sound device could be opened\n" : "Crawlie\n");
        ASSERT_TRUE(game.askToClose());
        auto ended = game.waitForExit(30);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0) << ended->errors;
        const std::string line =
            "crawlie-window: the game played without sound: no sound device could be opened\n";
        EXPECT_EQ(ended->errors.find(line) != std::string::npos, told) << ended->errors;
    }
}

}  // namespace
}  // namespace crawlie
