// A game on the in-memory console, and ways to read its screen, for tests
// that play the game as a player would.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/pc/cp437.h"
#include "console/memory_backend.h"
#include "game/flow.h"
#include "game/game.h"
#include "worm/steering.h"
#include "worm/worm.h"

namespace crawlie {

struct GameFixture : ::testing::Test {
    MemoryBackend backend;
    Console console{backend};
    Game g{console};

    GameFixture() {
        console.initScreen();
        fillWormTables(g);
        buildKeyTable(g);
    }

    // A new game at `level`, through its level start, ready for the first step.
    Stage startAt(int level) {
        runStage(g, Stage::newGame);
        g.level = static_cast<std::int16_t>(level);
        return runStage(g, Stage::startLevel);
    }

    // Runs stages until one of `stop` comes up (or `limit` stages ran).
    Stage runUntil(Stage stage, std::initializer_list<Stage> stop, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            for (Stage s : stop)
                if (stage == s) return stage;
            stage = runStage(g, stage);
        }
        ADD_FAILURE() << "no stop stage within " << limit << " stages";
        return stage;
    }

    // The characters of a row, columns `from` to `to`, as the player sees them.
    std::string rowText(int row, int from = 1, int to = kColumns) const {
        std::string out;
        for (int c = from; c <= to; ++c)
            out += encodeUtf8(cp437ToUnicode(console.readCellGlyph(row, c)));
        return out;
    }

    int glyph(int row, int column) const { return console.readCellGlyph(row, column); }
    int colour(int row, int column) const { return console.readCellColour(row, column); }

    // Clears every food item off the field, so an unsteered worm meets none.
    void removeFood() {
        for (int r = 2; r <= 20; ++r)
            for (int c = 2; c <= 38; ++c)
                if (glyph(r, c) == 254) {
                    console.moveCursor(r, c);
                    console.setColour(5, 0);
                    console.writeText(" ");
                }
    }

    // Puts a food item at a cell.
    void putFood(int row, int column) {
        console.moveCursor(row, column);
        console.setColour(20, 0);
        console.writeText("■");
    }
};

// Runs `body` on a thread with a small stack: a game whose states called
// each other instead of returning to one loop would overflow it.
inline void onSmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

inline std::string extended(char scan) { return std::string(1, '\0') + scan; }

}  // namespace crawlie
