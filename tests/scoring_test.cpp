// Playing for points: eating, spare worms, the items the countdown line
// brings when it runs out, the exit, the bonus and the way into the next
// world, played through the main loop as the player would.
#include "game/scoring.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "console/pace.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

using Cell = std::pair<int, int>;

struct ScoringTest : GameFixture {
    std::set<Cell> foodCells() const {
        std::set<Cell> cells;
        for (int r = 2; r <= 20; ++r)
            for (int c = 2; c <= 38; ++c)
                if (glyph(r, c) == 254) cells.insert({r, c});
        return cells;
    }

    // A level-1 world without food, the worm one step out of the entry.
    void firstStepIntoEmptyWorld() {
        ASSERT_EQ(startAt(1), Stage::firstStep);
        removeFood();
        ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
        backend.clearTones();
    }

    // Food in the cell ahead of the worm going north, eaten by the next pass.
    void eatAhead() {
        ASSERT_EQ(g.worm.direction, 0);
        putFood(g.worm.headRow - 1, g.worm.headCol);
        int row = g.worm.headRow - 1;
        ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
        ASSERT_EQ(g.worm.headRow, row);
        ASSERT_TRUE(g.worm.justAte);
    }

    int tonesLike(int hertz, double ticks, std::size_t from = 0) const {
        int n = 0;
        for (std::size_t i = from; i < backend.tones().size(); ++i)
            if (backend.tones()[i].hertz == hertz &&
                backend.tones()[i].length == ticksToMicros(ticks))
                ++n;
        return n;
    }

    std::string scoreField() const { return rowText(24, 11, 17); }

    // --- A pilot that steers by the screen, as a player would ---

    bool passable(int r, int c, bool food) const {
        if (r < 1 || r > 20 || c < 1 || c > 39) return false;
        int gl = glyph(r, c);
        return gl == 32 || (food && gl == 254);
    }

    int room(int r, int c, bool food) const {
        std::array<std::array<bool, 41>, 22> seen{};
        std::vector<Cell> todo{{r, c}};
        seen[r][c] = true;
        int n = 0;
        while (!todo.empty()) {
            auto [a, b] = todo.back();
            todo.pop_back();
            ++n;
            for (int d = 0; d < 4; ++d) {
                int na = a + g.rowDelta[d], nb = b + g.colDelta[d];
                if (passable(na, nb, food) && !seen[na][nb]) {
                    seen[na][nb] = true;
                    todo.push_back({na, nb});
                }
            }
        }
        return n;
    }

    // Steps from each cell to the nearest item, or to the exit once open.
    std::array<std::array<int, 41>, 22> distances() const {
        std::array<std::array<int, 41>, 22> dist{};
        for (auto& row : dist) row.fill(1 << 20);
        std::vector<Cell> queue;
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 39; ++c)
                if (glyph(r, c) == 254 || (r == 1 && glyph(r, c) == 32)) {
                    dist[r][c] = 0;
                    queue.push_back({r, c});
                }
        for (std::size_t i = 0; i < queue.size(); ++i) {
            auto [r, c] = queue[i];
            for (int d = 0; d < 4; ++d) {
                int nr = r + g.rowDelta[d], nc = c + g.colDelta[d];
                if (passable(nr, nc, true) && dist[nr][nc] > dist[r][c] + 1) {
                    dist[nr][nc] = dist[r][c] + 1;
                    queue.push_back({nr, nc});
                }
            }
        }
        return dist;
    }

    // Whether the tail can still be reached from a cell the head moves to:
    // a worm that can always follow its own tail never traps itself.
    bool reachesTail(int r, int c) const {
        std::array<std::array<bool, 41>, 22> seen{};
        std::vector<Cell> queue{{r, c}};
        seen[r][c] = true;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            auto [a, b] = queue[i];
            for (int d = 0; d < 4; ++d) {
                int na = a + g.rowDelta[d], nb = b + g.colDelta[d];
                if (na == g.worm.tailRow && nb == g.worm.tailCol && i > 0) return true;
                if (passable(na, nb, true) && !seen[na][nb]) {
                    seen[na][nb] = true;
                    queue.push_back({na, nb});
                }
            }
        }
        return false;
    }

    // Avoiding food: the roomiest move, straight on when equal. Seeking: the
    // move nearest an item (or the open exit) that keeps the tail in reach.
    Direction choose(bool seek) const {
        const Worm& w = g.worm;
        auto dist = distances();
        int best = -1;
        long bestScore = 0;
        for (int d = 0; d < 4; ++d) {
            int r = w.headRow + g.rowDelta[d], c = w.headCol + g.colDelta[d];
            if (d == ((w.direction + 2) & 3) || !passable(r, c, seek)) continue;
            long score = (d == w.direction ? 1 : 0) + 4L * room(r, c, seek);
            if (seek && (r == 1 || reachesTail(r, c)))
                score += (1L << 30) - 4L * 4096 * std::min(dist[r][c], 4096);
            if (best < 0 || score > bestScore) best = d, bestScore = score;
        }
        return best < 0 ? w.direction : static_cast<Direction>(best);
    }

    // Presses the arrow for the chosen move, then runs one pass.
    Stage pilotedStep(bool seek) {
        static const char arrows[] = "HMPK";
        Direction d = choose(seek);
        if (d != g.worm.direction) backend.press(extended(arrows[d]));
        return runStage(g, Stage::playing);
    }

    // With the exit open and a worm going north from the entry: passes until
    // the head is in the exit.
    void climbToExit(Stage stage = Stage::playing) {
        for (int i = 0; i < 25 && stage != Stage::leaveWorld; ++i) {
            ASSERT_EQ(stage, i == 0 ? stage : Stage::playing);
            stage = runStage(g, stage);
        }
        ASSERT_EQ(stage, Stage::leaveWorld);
        ASSERT_EQ(g.worm.headRow, 1);
        ASSERT_EQ(g.worm.headCol, 20);
    }
};

TEST_F(ScoringTest, EatingCountsOffScoresAndBringsTheNextItem) {
    firstStepIntoEmptyWorld();
    eatAhead();
    EXPECT_EQ(g.foodToGo, 9);
    EXPECT_EQ(g.score, 1);
    EXPECT_EQ(rowText(22, 11, 13), " 9 ");
    EXPECT_EQ(scoreField(), "    100");
    EXPECT_EQ(foodCells().size(), 1u);
    EXPECT_EQ(tonesLike(220, 0.2) + tonesLike(440, 0.2) + tonesLike(880, 0.2), 3);
    EXPECT_EQ(tonesLike(1760, 2), 0);
}

// One threshold test per item: an item that passes two thresholds gives one
// worm now and the second with the next item.
TEST_F(ScoringTest, SpareWormsOnePerItem) {
    struct Case {
        float score, nextLifeAt;
        std::int16_t value;
        int lives1, lives2;  // after the first and the second item
        float next1, next2;
    };
    const Case cases[] = {
        {48, 50, 1, 2, 3, 50, 100},      // 49, then 50
        {49, 50, 1, 3, 3, 100, 100},     // 50 reaches it exactly
        {45, 50, 60, 3, 4, 100, 200},    // 105 passes two: 50 now, 100 next
        {10, 50, 400, 3, 4, 100, 200},   // 410, then 810: still one per item
        {0, 50, 16384, 3, 4, 100, 200},  // the top value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " value " << c.value);
        firstStepIntoEmptyWorld();
        g.score = c.score;
        g.nextLifeAt = c.nextLifeAt;
        g.foodValue = c.value;
        eatAhead();
        EXPECT_EQ(g.score, c.score + c.value);
        EXPECT_EQ(g.lives, c.lives1);
        EXPECT_EQ(g.nextLifeAt, c.next1);
        EXPECT_EQ(tonesLike(1760, 2), c.lives1 - 2);
        EXPECT_EQ(rowText(23, 11, 13), integerText(c.lives1) + " ");
        removeFood();
        eatAhead();
        EXPECT_EQ(g.lives, c.lives2);
        EXPECT_EQ(g.nextLifeAt, c.next2);
        EXPECT_EQ(tonesLike(1760, 2), c.lives2 - 2);
    }
}

// After the line runs out there are four items on the field; eating three
// brings nothing new, eating the fourth brings the next item.
TEST_F(ScoringTest, ItemsFromARunOutAreEatenBeforeANewOneComes) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    removeFood();
    putFood(5, 5);  // the level's own item, far from the worm's way
    g.lineLength = 1;
    g.lineTick = 1;
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);  // runs out here
    ASSERT_EQ(g.foodToGo, 13);
    ASSERT_EQ(g.extraFood, 4);
    ASSERT_EQ(foodCells().size(), 4u);
    removeFood();  // the three new ones go where the worm will meet them
    putFood(5, 5);
    for (int row : {18, 16, 14}) putFood(row, 20);

    struct After {
        int toGo, extra;
        std::size_t onField;
    };
    const After afterEach[] = {{12, 3, 3}, {11, 2, 2}, {10, 1, 1}, {9, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i + 1);
        if (i == 3) {  // the last one of the four: straight ahead
            console.moveCursor(5, 5);
            console.writeText(" ");
            putFood(g.worm.headRow - 2, 20);
        }
        ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);  // the free cell between
        backend.clearTones();
        eatAhead();
        EXPECT_EQ(g.foodToGo, afterEach[i].toGo);
        EXPECT_EQ(g.extraFood, afterEach[i].extra);
        EXPECT_EQ(foodCells().size(), afterEach[i].onField);
        EXPECT_EQ(tonesLike(1760, 0.2), i == 3 ? 1 : 0) << "the arrival jingle";
        EXPECT_EQ(g.lineLength, 37) << "the line restarts on every item";
        EXPECT_EQ(g.lineTick, 1);
    }
}

// Without eating, the line runs out on the 74th step and again 74 steps
// later, each time bringing three more items to eat.
TEST_F(ScoringTest, LineRunsOutEverySeventyFourStepsWithoutEating) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
    struct RunOut {
        int step, toGo, items, extra;
    };
    const RunOut runOuts[] = {{74, 13, 4, 4}, {148, 16, 7, 7}};
    int step = 1;
    for (const RunOut& r : runOuts) {
        SCOPED_TRACE(testing::Message() << "run-out at step " << r.step);
        while (step < r.step - 1) {
            ASSERT_EQ(pilotedStep(false), Stage::playing) << "step " << step + 1;
            ++step;
        }
        EXPECT_EQ(g.foodToGo, r.toGo - 3);
        EXPECT_EQ(g.lineLength, 1);
        std::size_t tones = backend.tones().size();
        ASSERT_EQ(pilotedStep(false), Stage::playing);
        ++step;
        EXPECT_EQ(g.foodToGo, r.toGo);
        EXPECT_EQ(rowText(22, 11, 13), integerText(r.toGo));
        EXPECT_EQ(foodCells().size(), static_cast<std::size_t>(r.items));
        EXPECT_EQ(g.extraFood, r.extra);
        EXPECT_EQ(g.lineLength, 37);
        EXPECT_EQ(rowText(21, 2, 38), repeatGlyph(37, 223));
        EXPECT_EQ(tonesLike(1760, 0.2, tones), 3) << "a jingle for each new item";
        EXPECT_EQ(backend.tones().size(), tones + 1 + 3 * 4);
    }
}

TEST_F(ScoringTest, LineRunsOutOnTheSeventyThirdStepAfterAnItem) {
    firstStepIntoEmptyWorld();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    eatAhead();
    ASSERT_EQ(g.foodToGo, 9);
    for (int step = 1; step <= 73; ++step) {
        ASSERT_EQ(pilotedStep(false), Stage::playing) << "step " << step;
        ASSERT_EQ(g.foodToGo, step < 73 ? 9 : 12) << "step " << step;
    }
    EXPECT_EQ(g.extraFood, 4);
}

TEST_F(ScoringTest, LastItemOpensTheExitAndStopsTheLine) {
    firstStepIntoEmptyWorld();
    // Far enough that the tail has left the entry and its gap is closed.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    ASSERT_FALSE(g.entryGapOpen);
    backend.clearTones();
    g.foodToGo = 1;
    eatAhead();
    EXPECT_TRUE(g.exitOpen);
    EXPECT_EQ(g.foodToGo, 0);
    EXPECT_TRUE(foodCells().empty()) << "no item after the last";
    EXPECT_EQ(rowText(1, 18, 22), "██ ██");
    for (int c : {18, 19, 21, 22}) EXPECT_EQ(colour(1, c), 13) << c;
    EXPECT_EQ(glyph(1, 20), 32);
    EXPECT_EQ(rowText(21, 2, 38), repeatGlyph(37, 219));
    for (int c = 2; c <= 38; ++c) EXPECT_EQ(colour(21, c), 5) << c;
    const int fanfare[] = {55, 82, 110, 165, 220};
    std::vector<Tone> got;
    for (const Tone& t : backend.tones())
        if (t.length == ticksToMicros(1)) got.push_back(t);
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i].hertz, fanfare[i]);

    const std::int16_t lineLength = g.lineLength, lineTick = g.lineTick;
    const std::string line = rowText(21, 2, 38);
    climbToExit();
    EXPECT_EQ(g.lineLength, lineLength);
    EXPECT_EQ(g.lineTick, lineTick);
    EXPECT_EQ(rowText(21, 2, 38), line);
}

// From world 1 onwards: the food value doubles on every exit up to 16384
// and stays there; the bonus box is as wide as its text and centred, and a
// worm lying under it leaves it whole.
TEST_F(ScoringTest, LeavingWorldsDoublesTheValueAndShowsTheBonus) {
    struct World {
        int value;  // after leaving
        int first, last;
    };
    const World worlds[] = {{2, 13, 27},    {4, 13, 27},     {8, 13, 27},     {16, 12, 27},
                            {32, 12, 27},   {64, 12, 27},    {128, 12, 28},   {256, 12, 28},
                            {512, 12, 28},  {1024, 11, 28},  {2048, 11, 28},  {4096, 11, 28},
                            {8192, 11, 28}, {16384, 11, 29}, {16384, 11, 29}, {16384, 11, 29}};
    runStage(g, Stage::newGame);
    float score = 0;
    for (const World& w : worlds) {
        SCOPED_TRACE(testing::Message() << "leaving with value " << w.value);
        g.level = 1;  // always the open world, so the worm climbs straight out
        ASSERT_EQ(runStage(g, Stage::startLevel), Stage::firstStep);
        removeFood();
        g.worm.growth = 40;  // long enough to reach from the entry to the exit
        openExit(g);
        climbToExit(Stage::firstStep);
        const int levelBefore = g.level;
        ASSERT_EQ(runStage(g, Stage::leaveWorld), Stage::startLevel);

        score += w.value;
        EXPECT_EQ(g.foodValue, w.value);
        EXPECT_EQ(g.score, score);
        EXPECT_EQ(g.level, levelBefore + 1);
        std::string text = " BONUS: " + integerText(w.value) + "00 ";
        int length = textLength(text);
        EXPECT_EQ(w.last - w.first + 1, length + 2);
        EXPECT_EQ(rowText(10, w.first, w.last), "╔" + repeatGlyph(length, 205) + "╗");
        EXPECT_EQ(rowText(11, w.first, w.last), "║" + text + "║");
        EXPECT_EQ(rowText(12, w.first, w.last), "╚" + repeatGlyph(length, 205) + "╝");
        for (int r = 10; r <= 12; ++r) {
            EXPECT_EQ(glyph(r, w.first - 1), 32);
            EXPECT_EQ(glyph(r, w.last + 1), 32);
            for (int c = w.first; c <= w.last; ++c) EXPECT_EQ(colour(r, c), 12) << r << "," << c;
        }
        // The tail drawn in: the column the worm lay in is empty but for
        // the box, and the exit shows the last of the worm.
        for (int r = 2; r <= 20; ++r)
            if (r < 10 || r > 12) {
                EXPECT_EQ(glyph(r, 20), 32) << "row " << r;
            }
        EXPECT_EQ(rowText(1, 20, 20), "║");
        EXPECT_EQ(colour(1, 20), 10);
        EXPECT_EQ(scoreField(), picture7Text(score * 100.0));
        std::string value = integerText(w.value) + "00";
        EXPECT_EQ(rowText(22, 31, 30 + textLength(value)), value);
        EXPECT_FALSE(g.exitOpen);
    }
    EXPECT_EQ(rowText(22, 31, 38), " 1638400");
}

TEST_F(ScoringTest, NoBonusOnceAWormIsLost) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    removeFood();
    g.bonusEligible = false;
    g.score = 7;
    openExit(g);
    climbToExit(Stage::firstStep);
    ASSERT_EQ(runStage(g, Stage::leaveWorld), Stage::startLevel);
    EXPECT_EQ(g.foodValue, 2);
    EXPECT_EQ(g.score, 7);
    for (int r = 2; r <= 20; ++r) EXPECT_EQ(rowText(r, 2, 38), std::string(37, ' ')) << r;
    EXPECT_EQ(rowText(1, 20, 20), "║");
    EXPECT_EQ(colour(1, 20), 10);
    ASSERT_EQ(runStage(g, Stage::startLevel), Stage::firstStep);
    EXPECT_EQ(rowText(22, 31, 34), " 200");
    EXPECT_EQ(rowText(23, 31, 33), " 2 ");
}

// The bonus can carry the score past a threshold, but only the next item
// eaten gives the worm.
TEST_F(ScoringTest, BonusAloneGivesNoSpareWorm) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    removeFood();
    g.score = 49;
    openExit(g);
    climbToExit(Stage::firstStep);
    backend.clearTones();
    ASSERT_EQ(runStage(g, Stage::leaveWorld), Stage::startLevel);
    EXPECT_EQ(g.score, 51);
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(g.nextLifeAt, 50);
    EXPECT_EQ(tonesLike(1760, 2), 0);

    g.level = 1;  // the open world again, for a straight run at an item
    ASSERT_EQ(runStage(g, Stage::startLevel), Stage::firstStep);
    removeFood();
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
    backend.clearTones();
    eatAhead();
    EXPECT_EQ(g.score, 53);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.nextLifeAt, 100);
    EXPECT_EQ(tonesLike(1760, 2), 1);
}

// A player steers through world 1, eats every item the game brings and
// leaves through the exit into world 2.
TEST_F(ScoringTest, PlayWorldOneToTheExitAndIntoWorldTwo) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    Stage stage = runStage(g, Stage::firstStep);
    int eaten = 0, passes = 0;
    while (stage == Stage::playing && passes < 5000) {
        std::set<Cell> food = foodCells();
        stage = pilotedStep(true);
        ++passes;
        if (food.count({g.worm.headRow, g.worm.headCol})) ++eaten;
    }
    std::string field;
    for (int r = 1; r <= 21; ++r) field += rowText(r) + "\n";
    ASSERT_EQ(stage, Stage::leaveWorld)
        << field << "after " << passes << " passes, " << eaten << " eaten";
    EXPECT_GE(eaten, 10);
    EXPECT_EQ((eaten - 10) % 3, 0) << "every run-out brings three";
    EXPECT_EQ(g.score, eaten);
    EXPECT_EQ(g.lives, 2);

    ASSERT_EQ(runStage(g, Stage::leaveWorld), Stage::startLevel);
    EXPECT_EQ(g.score, eaten + 2);
    EXPECT_EQ(scoreField(), picture7Text((eaten + 2) * 100.0));
    EXPECT_EQ(rowText(10, 13, 27), "╔═════════════╗");
    EXPECT_EQ(rowText(11, 13, 27), "║ BONUS:  200 ║");
    EXPECT_EQ(rowText(12, 13, 27), "╚═════════════╝");
    EXPECT_EQ(rowText(1, 18, 22), "██║██");
    // All of the worm drawn in: only the box is left on the field.
    for (int r = 2; r <= 20; ++r)
        for (int c = 2; c <= 38; ++c)
            if (r < 10 || r > 12 || c < 13 || c > 27) {
                ASSERT_EQ(glyph(r, c), 32) << r << "," << c;
            }

    ASSERT_EQ(runStage(g, Stage::startLevel), Stage::firstStep);
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(rowText(11, 11, 29), repeatGlyph(19, 219));
    EXPECT_EQ(rowText(23, 31, 33), " 2 ");
    EXPECT_EQ(rowText(22, 31, 34), " 200");
    EXPECT_EQ(rowText(22, 11, 13), " 10");
    EXPECT_EQ(foodCells().size(), 1u);
    EXPECT_EQ(rowText(1, 18, 22), repeatGlyph(5, 219)) << "the exit closed again";
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
    EXPECT_EQ(pilotedStep(true), Stage::playing);
}

// A worm long enough to fill the food range leaves no cell for the items the
// world still brings, whether the range fills at a run-out or as the last
// item on the field is eaten. Each such item comes as soon as a cell of the
// range is free, so the field always holds what is counted, and eating
// everything in sight still finishes the world.
TEST_F(ScoringTest, ItemsWithNoRoomComeOnceRoomIsBack) {
    struct Case {
        const char* way;
        bool eatLast;       // else the line runs out
        int toGo;           // after the range filled
        std::size_t shown;  // items on the field then
        std::size_t shownWithOneCell;
    };
    const Case cases[] = {
        {"a run-out", false, 13, 1, 2},
        {"eating the last item", true, 9, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.way);
        ASSERT_EQ(startAt(1), Stage::firstStep);
        removeFood();
        ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
        const Cell ahead{g.worm.headRow - 1, g.worm.headCol};
        if (k.eatLast) {
            putFood(ahead.first, ahead.second);
        } else {
            putFood(5, 5);
            g.lineLength = 1;  // runs out in the next pass
            g.lineTick = 1;
        }
        // Every free cell of the range taken but the one the head moves into;
        // the worm is still growing, so its tail frees none in that pass.
        ASSERT_GT(g.worm.growth, 0);
        std::vector<Cell> taken;
        for (int r = 2; r <= 19; ++r)
            for (int c = 2; c <= 37; ++c)
                if (glyph(r, c) == 32 && Cell{r, c} != ahead) {
                    console.moveCursor(r, c);
                    console.setColour(5, 0);
                    console.writeText("█");
                    taken.push_back({r, c});
                }
        ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
        ASSERT_EQ(g.foodToGo, k.toGo);
        ASSERT_EQ(foodCells().size(), k.shown) << "no room for the new items";
        int eaten = k.eatLast ? 1 : 0;

        // One cell of the range frees besides the one ahead of the head:
        // the first item waiting takes it in the next pass.
        auto release = [&](Cell cell) {
            console.moveCursor(cell.first, cell.second);
            console.writeText(" ");
            taken.erase(std::find(taken.begin(), taken.end(), cell));
        };
        release({g.worm.headRow - 1, g.worm.headCol});
        release({5, 30});
        ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
        EXPECT_EQ(glyph(5, 30), 254);
        EXPECT_EQ(foodCells().size(), k.shownWithOneCell);
        EXPECT_EQ(g.foodToGo, k.toGo);

        // All the room back: the rest come at once, and from then on the
        // field holds every item counted until the world is finished.
        for (Cell cell : std::vector<Cell>(taken)) release(cell);
        Stage stage = Stage::playing;
        for (int passes = 0; stage == Stage::playing && passes < 5000; ++passes) {
            std::set<Cell> food = foodCells();
            stage = pilotedStep(true);
            if (food.count({g.worm.headRow, g.worm.headCol})) ++eaten;
            if (stage == Stage::playing && !g.exitOpen) {
                ASSERT_EQ(foodCells().size(),
                          static_cast<std::size_t>(std::max<int>(g.extraFood, 1)))
                    << "after " << passes + 1 << " passes";
            }
        }
        ASSERT_EQ(stage, Stage::leaveWorld) << eaten << " eaten, " << g.foodToGo << " to go";
        EXPECT_EQ(g.foodToGo, 0);
        EXPECT_EQ((eaten - 10) % 3, 0) << eaten << " eaten: ten and three for every run-out";
        EXPECT_EQ(g.score, eaten);
    }
}

}  // namespace
}  // namespace crawlie
