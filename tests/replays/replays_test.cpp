// The recorded games on the in-memory console: each gives the line stored
// beside it and shows the stored screens, and the set covers what it must.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"
#include "programs/replay_check.h"
#include "tests/replays/replay_screens.h"

namespace crawlie::replays {
namespace {

const std::string kFolder = REPLAYS_DIR;

struct Suite : ::testing::TestWithParam<const char*> {
    std::string base() const { return kFolder + "/" + GetParam(); }
    Replay replay() const {
        ReplayRead read = readReplayFile(base() + ".replay");
        EXPECT_TRUE(read.replay) << describe(read.error, base() + ".replay");
        return read.replay.value_or(Replay{});
    }
};

TEST_P(Suite, GivesTheStoredLineAndPlaysToItsEnd) {
    ReplayCheck check = checkReplay(replay());
    EXPECT_EQ(check.line + "\n", readFile(base() + ".check"));
    EXPECT_TRUE(check.playedToItsEnd);
}

TEST_P(Suite, ShowsTheStoredScreens) {
    std::vector<Checkpoint> stored = readScreens(readFile(base() + ".screens"));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(screensText(checkpointsOf(replay())), screensText(stored));
}

// Each show is told the rows written since the last, so that a front end
// looks at those alone: a row the game changed and left out of them would
// stay stale on the terminal. Held to it at every show of the whole game.
struct RowsTold final : MemoryBackend {
    int untold = 0;  // rows changed but not told
    void show(const ScreenGrid& screen, RowSet changed) override {
        for (int row = 1; row <= kRows && showCount() > 0; ++row)
            untold += !(changed >> (row - 1) & 1) && screen.cells[row - 1] != shown().cells[row - 1];
        MemoryBackend::show(screen, changed);
    }
};

TEST_P(Suite, EveryShowIsToldEachRowThatChanged) {
    Replay recorded = replay();
    RowsTold memory;
    ReplayBackend player(memory, recorded);
    Console console(player);
    Game game(console);
    try {
        runGame(game);
    } catch (const ReplayOver&) {
    }
    EXPECT_GT(memory.showCount(), 50);  // it played
    EXPECT_EQ(memory.untold, 0);
}

INSTANTIATE_TEST_SUITE_P(Replays, Suite,
                         ::testing::Values("worlds", "every_worm", "prompts", "low_crashes"));

int count(const std::vector<Checkpoint>& checkpoints, const std::string& name) {
    int n = 0;
    for (const Checkpoint& c : checkpoints) n += c.name == name;
    return n;
}

TEST(ReplaySet, CoversSeveralWorldsEveryWormAndThePrompts) {
    auto screens = [](const char* name) {
        return readScreens(readFile(kFolder + "/" + std::string(name) + ".screens"));
    };
    std::vector<Checkpoint> worlds = screens("worlds");
    EXPECT_GE(count(worlds, "world 3"), 1);  // two worlds left behind, at least
    std::vector<Checkpoint> everyWorm = screens("every_worm");
    EXPECT_EQ(count(everyWorm, "game over"), 1);
    EXPECT_GE(count(everyWorm, "world 1"), 3);  // each worm started the world again

    std::string prompts = readFile(kFolder + "/prompts.replay");
    for (const char* key : {"\"?\"", "\"\\0R\"", "\"\\0S\"", "\"\\e\"", "\"\\r\"", "\"x\""})
        EXPECT_NE(prompts.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace crawlie::replays
