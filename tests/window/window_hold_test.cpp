// The real crawlie-window on a virtual X server, held while the player
// looks away: with the focus in another window, or the window unmapped, the
// worm stays where it was and the notice shows over the dimmed picture;
// back at the window, the first key goes on without steering, and the game
// plays on exactly as if nobody had looked away.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/raster/held_picture.h"
#include "console/raster/png.h"
#include "game/flow.h"
#include "support/xvfb_harness.h"
#include "window_game_suite.h"

namespace crawlie {
namespace {

using testing_window::OtherWindow;
using testing_window::pictureInShot;
using testing_window::VirtualDisplay;
using testing_window::WindowGame;

// The in-memory game after SPACE on the title, stopped at virtual `until`
// (or where it first waits for a key, at the crash).
ScreenGrid playedUntil(Micros until) { return testing_window::screenAfter({{0, " "}}, until); }

using Place = std::pair<int, int>;  // row, column

Place foodOn(const ScreenGrid& screen) {
    for (int row = 2; row <= 20; ++row)
        for (int column = 2; column <= 38; ++column)
            if (screen.at(row, column).glyph == 254) return {row, column};
    return {0, 0};
}

// The food drawn where the real game put it: the food's place is chosen
// from the time the player spent on the title.
ScreenGrid withFoodAt(ScreenGrid screen, Place from, Place to) {
    std::swap(screen.at(from.first, from.second), screen.at(to.first, to.second));
    return screen;
}

// The worm runs north up column 20 from the entry gap.
constexpr int kWormColumn = 20;

bool promptShows(const ScreenGrid& screen) {
    for (Cell c : screen.cells[kRows - 1])
        if (c.glyph != 32) return true;
    return false;
}

struct WindowHoldTest : testing_window::WindowGameSuite {};

TEST_F(WindowHoldTest, HeldWhileAwayAndTheFirstKeyGoesOn) {
    // Every screen of the first world, from the start pause to the crash
    // into the top wall: the held picture must be one of these.
    std::vector<ScreenGrid> played;
    for (Micros t = 0; t <= 8000000; t += 10000) {
        ScreenGrid s = playedUntil(t);
        if (played.empty() || !(s.cells == played.back().cells)) played.push_back(s);
    }
    ScreenGrid crashedHere = playedUntil(-1);
    ASSERT_TRUE(promptShows(crashedHere));
    Place foodHere = foodOn(played.front());
    ASSERT_NE(foodHere.second, kWormColumn);

    ScreenGrid food;
    food.at(1, 1) = Cell{254, attributeOf(20, 0)};
    Picture foodPicture;
    rasterise(food, *font_, true, foodPicture);
    auto showsFood = [&](const Picture& shown, Place at) {
        for (int y = 0; y < kCellPixels; ++y)
            for (int x = 0; x < kCellPixels; ++x)
                if (shown.at((at.second - 1) * kCellPixels + x, (at.first - 1) * kCellPixels + y) !=
                    foodPicture.at(x, y))
                    return false;
        return true;
    };

    struct Trigger {
        const char* what;
        std::function<bool(WindowGame&, OtherWindow&)> away, back;
        bool seenWhileAway;
    };
    const Trigger triggers[] = {
        {"the focus in another window", [](WindowGame&, OtherWindow& o) { return o.takeFocus(); },
         [](WindowGame& g, OtherWindow&) { return g.focus(); }, true},
        {"the window unmapped", [](WindowGame& g, OtherWindow&) { return g.unmap(); },
         [](WindowGame& g, OtherWindow&) { return g.map(); }, false},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.what);
        std::unique_ptr<WindowGame> game;
        Place foodThere;
        // Now and then the food lies in the worm's way and is eaten; such
        // a game is played again.
        for (int tries = 0; tries < 5; ++tries) {
            // The last game's window goes first: the new game must not find it.
            game.reset();
            game = start();
            ASSERT_TRUE(game->press({"space"}));
            foodThere = {0, 0};
            game->waitFor([&](const Screenshot& shot) {
                Picture shown = pictureInShot(shot);
                for (int row = 2; row <= 20; ++row)
                    for (int column = 2; column <= 38; ++column)
                        if (showsFood(shown, {row, column})) foodThere = {row, column};
                return foodThere.first != 0;
            });
            ASSERT_NE(foodThere.first, 0) << "no food seen";
            if (foodThere.second != kWormColumn) break;
        }
        ASSERT_NE(foodThere.second, kWormColumn);
        OtherWindow other(display_->name());
        ASSERT_TRUE(trigger.away(*game, other));

        std::vector<Picture> heldPictures;
        for (const ScreenGrid& s : played) {
            heldPictures.emplace_back();
            drawHeldPicture(withFoodAt(s, foodHere, foodThere), *font_, heldPictures.back());
        }
        auto heldIndex = [&](const Screenshot& shot) -> int {
            Picture shown = pictureInShot(shot);
            for (std::size_t i = 0; i < heldPictures.size(); ++i)
                if (heldPictures[i].pixels == shown.pixels) return static_cast<int>(i);
            return -1;
        };
        auto keep = [](const Screenshot& shot, const char* name) {
            if (shot.width > 0)
                writePng(::testing::TempDir() + name, shot.width, shot.height, shot.pixels);
        };

        int heldAt = -1;
        Screenshot last;
        if (trigger.seenWhileAway) {
            game->waitFor([&](const Screenshot& shot) { return (heldAt = heldIndex(shot)) >= 0; },
                          30, &last);
            if (heldAt < 0) keep(last, "crawlie-window-held-away.png");
            ASSERT_GE(heldAt, 0) << "no held picture while the focus is away";
        }
        // Longer than the worm needs from the entry to the top wall.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ASSERT_TRUE(trigger.back(*game, other));
        int backAt = -1;
        game->waitFor([&](const Screenshot& shot) { return (backAt = heldIndex(shot)) >= 0; }, 30,
                      &last);
        if (backAt < 0) keep(last, "crawlie-window-held-back.png");
        ASSERT_GE(backAt, 0) << "no held picture after coming back";
        if (heldAt >= 0) {
            EXPECT_EQ(backAt, heldAt) << "the game moved while held";
        }
        EXPECT_FALSE(promptShows(played[backAt])) << "the worm crashed before the hold";

        // Still held a while later: the notice waits for a key.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto still = game->screenshot();
        ASSERT_TRUE(still);
        EXPECT_EQ(heldIndex(*still), backAt);

        // The key that goes on is not a steer: the worm runs on north into
        // the top wall, the very crash of a game nobody held.
        ASSERT_TRUE(game->press({"Left"}));
        ScreenGrid crashed = withFoodAt(crashedHere, foodHere, foodThere);
        std::vector<std::pair<int, int>> differ;
        bool same = game->waitFor(
            [&](const Screenshot& shot) {
                differ = testing_window::cellsThatDiffer(pictureInShot(shot), crashed, *font_,
                                                         [](int, int) { return true; });
                return differ.empty();
            },
            30, &last);
        if (!same) keep(last, "crawlie-window-after-hold.png");
        EXPECT_TRUE(same) << "the game after the hold crashed elsewhere; " << differ.size()
                          << " cells differ";
    }
}

}  // namespace
}  // namespace crawlie
