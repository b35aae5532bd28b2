// The worm's movement: growth, the tick tones, the bends, the tail and what
// a crash leaves on the screen.
#include "console/pace.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

struct WormTest : GameFixture {
    // Starts a level with no food in the worm's way and no tones recorded.
    Stage startClean(int level) {
        Stage s = startAt(level);
        removeFood();
        backend.clearTones();
        return s;
    }
};

TEST_F(WormTest, UnsteeredRunGrowsToEightCellsAndClosesTheGap) {
    Stage stage = startClean(1);
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        stage = runStage(g, stage);
        ASSERT_EQ(stage, Stage::playing);
        EXPECT_EQ(g.worm.tailRow, 21);
        EXPECT_EQ(g.worm.tailCol, 20);
        EXPECT_EQ(backend.tones().back().hertz, 220);
        EXPECT_TRUE(g.entryGapOpen);
        EXPECT_EQ(g.worm.length(), step + 1);
    }
    stage = runStage(g, stage);
    EXPECT_EQ(backend.tones().back().hertz, 110);
    EXPECT_EQ(g.worm.tailRow, 20);
    EXPECT_FALSE(g.entryGapOpen);
    EXPECT_EQ(rowText(21, 18, 22), "▀▀▀▀▀") << "the gap closed behind the tail";
    EXPECT_EQ(g.worm.length(), 8);
    EXPECT_EQ(glyph(13, 20), 210) << "head ╥ at row 13";
    for (int r = 14; r <= 20; ++r) EXPECT_EQ(glyph(r, 20), 186) << r;
    EXPECT_EQ(glyph(12, 20), 32);
    for (const Tone& t : backend.tones()) EXPECT_EQ(t.length, ticksToMicros(0.4));
    EXPECT_EQ(backend.tones().size(), 8u);
}

TEST_F(WormTest, BendsAndHeadsFollowTheTurns) {
    Stage stage = startClean(1);
    stage = runStage(g, stage);  // to row 20
    g.worm.newDirection = 1;     // right turn from north
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(20, 20), 201) << "╔";
    EXPECT_EQ(glyph(20, 21), 181) << "╡ heading east";
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(20, 21), 205) << "═";
    g.worm.newDirection = 0;  // left turn from east
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(20, 22), 188) << "╝";
    g.worm.newDirection = 3;  // left turn from north
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(19, 22), 187) << "╗";
    EXPECT_EQ(glyph(19, 21), 198) << "╞ heading west";
    g.worm.newDirection = 2;
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(19, 21), 201) << "╔ west then south";
    EXPECT_EQ(glyph(20, 21), 208) << "the head ╨ ran into its own body and shows over it";
    EXPECT_EQ(stage, Stage::loseWorm);
}

TEST_F(WormTest, EatingGrowsSevenAndLeavesABlock) {
    Stage stage = startClean(1);
    for (int i = 0; i < 8; ++i) stage = runStage(g, stage);  // 8 cells, not growing
    ASSERT_EQ(g.worm.growth, 0);
    putFood(12, 20);
    backend.clearTones();
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(12, 20), 210) << "the head over the food";
    EXPECT_EQ(backend.tones().front().hertz, 110) << "not growing before the eating step";
    EXPECT_EQ(g.worm.growth, 6);
    stage = runStage(g, stage);
    EXPECT_EQ(glyph(12, 20), 219) << "█ where the food lay";
    std::vector<int> ticks;
    for (int i = 0; i < 6; ++i) {
        backend.clearTones();
        stage = runStage(g, stage);
        ticks.push_back(backend.tones().front().hertz);
    }
    EXPECT_EQ(ticks, (std::vector<int>{220, 220, 220, 220, 220, 110}));
    EXPECT_EQ(g.worm.length(), 15);
    EXPECT_EQ(glyph(12, 20), 219);
}

TEST_F(WormTest, CrashDrawsTheHeadOverTheObstacleAndLeavesTheTail) {
    Stage stage = startClean(2);
    int steps = 0;
    while (stage == Stage::firstStep || stage == Stage::playing) {
        stage = runStage(g, stage);
        ++steps;
    }
    EXPECT_EQ(stage, Stage::loseWorm);
    EXPECT_EQ(steps, 10) << "the bar at row 11 stops an unsteered worm on its 10th step";
    EXPECT_EQ(glyph(11, 20), 210);
    EXPECT_EQ(g.worm.tailRow, 19) << "the tail did not move in the crash step";
    EXPECT_EQ(glyph(19, 20), 186);
    EXPECT_EQ(glyph(11, 19), 219);
    EXPECT_EQ(glyph(11, 21), 219);

    stage = runStage(g, stage);  // loseWorm
    const auto& tones = backend.tones();
    EXPECT_EQ(tones.back(), (Tone{37, tones[tones.size() - 2].start + ticksToMicros(0.4),
                                          ticksToMicros(4)}))
        << "the crash tone follows the tick";
    EXPECT_EQ(stage, Stage::continuePrompt);
    EXPECT_EQ(rowText(23, 11, 13), " 2 ") << "the panel still shows the worms before the crash";
    EXPECT_EQ(g.lives, 1);
    EXPECT_FALSE(g.bonusEligible);
}

TEST_F(WormTest, TheTailCellIsDeadlyEvenAsItMoves) {
    Stage stage = startClean(1);
    for (int i = 0; i < 8; ++i) stage = runStage(g, stage);
    // A square loop of four cells whose head steps onto its own tail.
    g.worm.growth = 0;
    int turns[] = {1, 2, 3};
    for (int d : turns) {
        g.worm.newDirection = d;
        stage = runStage(g, stage);
    }
    // The worm is 8 cells long; going around a 2x2 block the head meets the
    // body, never a cell the tail frees in the same step.
    EXPECT_EQ(stage, Stage::loseWorm);
}

TEST_F(WormTest, HeadInTheOpenExitLeavesWithoutMovingTheTail) {
    Stage stage = startClean(1);
    g.foodToGo = 1;
    putFood(20, 20);
    stage = runStage(g, stage);  // eats the last item: the exit opens
    ASSERT_TRUE(g.exitOpen);
    EXPECT_EQ(rowText(1, 18, 22), "██ ██");
    while (stage == Stage::playing) stage = runStage(g, stage);
    EXPECT_EQ(stage, Stage::leaveWorld);
    EXPECT_EQ(g.worm.headRow, 1);
    EXPECT_EQ(glyph(1, 20), 210);
    // 20 steps: the first eats (growth 7 + 7), 13 more grow, the last enters
    // the exit without moving the tail; that leaves 5 tail moves.
    EXPECT_EQ(g.worm.tailRow, 21 - 5);
}

}  // namespace
}  // namespace crawlie
