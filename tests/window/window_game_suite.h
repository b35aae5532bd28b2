// What the tests of the real crawlie-window share: one virtual X server and
// the console font for a suite, a game started on it as the tests play it,
// and the screen the in-memory game shows at the same moment, to compare.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/memory_backend.h"
#include "game/flow.h"
#include "support/xvfb_harness.h"
#include "tests/needs.h"

namespace crawlie::testing_window {

// The screen the in-memory back end shows when the game first waits for a
// key past `keys` (typed at their virtual times), or sits out its time at
// `until`.
inline ScreenGrid screenAfter(const std::vector<std::pair<Micros, std::string>>& keys,
                              Micros until = -1) {
    MemoryBackend backend;
    for (const auto& [at, key] : keys) backend.pressAt(at, key);
    if (until >= 0) backend.stopAt(until);
    Console console(backend);
    Game game(console);
    try {
        runGame(game);
    } catch (const ScriptEnded&) {
    }
    return backend.shown();
}

struct WindowGameSuite : ::testing::Test {
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay;
        FontLoad load = loadFont();
        font_ = load.font ? new FontGlyphs(*load.font) : nullptr;
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
        delete font_;
        font_ = nullptr;
    }
    void SetUp() override {
        CRAWLIE_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
        ASSERT_TRUE(display_->running()) << display_->failure();
        ASSERT_NE(font_, nullptr);
    }

    // The game with `arguments`, its window found (or a failure noted).
    // Sound plays into SDL's silent driver, or as `sound` says.
    std::unique_ptr<WindowGame> start(
        const std::vector<std::string>& arguments = {},
        const std::vector<std::string>& sound = {"SDL_AUDIODRIVER=dummy"}) {
        // Leaks that SDL and the X libraries leave at exit stay out of the
        // sanitizer's report.
        std::vector<std::string> environment = sound;
        environment.push_back("LSAN_OPTIONS=suppressions=" WINDOW_LSAN_SUPPRESSIONS
                              ":print_suppressions=0");
        auto game = std::make_unique<WindowGame>(CRAWLIE_WINDOW_PATH, display_->name(),
                                                 environment, arguments);
        EXPECT_TRUE(game->findWindow())
            << "no window; stderr: " << (game->waitForExit(0) ? game->waitForExit(0)->errors : "");
        return game;
    }

    static inline VirtualDisplay* display_ = nullptr;
    static inline FontGlyphs* font_ = nullptr;
};

}  // namespace crawlie::testing_window
