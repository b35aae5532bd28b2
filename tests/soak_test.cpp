// Long games driven by random keys, garbage and pauses included, with the
// screen checked against the game variables after every step.
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include "playfield/food.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

struct SoakTest : GameFixture {
    // The seed is fixed and each test gets a fixture of its own, so a run draws the same sequence
    // of numbers every time and a failure can be repeated.
    std::mt19937 rng{12345};

    std::string randomKey() {
        static const std::vector<std::string> keys = {
            extended('H'), extended('P'), extended('K'), extended('M'),
            extended('R'), extended('S'), extended(';'), extended('G'),
            "8",           "6",           "2",           "4",
            "0",           ".",           "H",           "M",
            "P",           "K",           "R",           "S",
            "h",           "x",           "?",           "\x1b",
            "\r",          " ",           "\t",          "~"};
        return keys[rng() % keys.size()];
    }

    // Rebuilds the worm from its ring of directions, starting at the tail, and compares it with
    // the screen both ways: every ring cell must be drawn, and nothing else may be.
    void checkWorm() {
        const Worm& w = g.worm;
        int row = w.tailRow, column = w.tailCol;
        std::set<std::pair<int, int>> cells;
        // The mask wraps the index back to 0, which works only while kTrailSize is a power of two.
        // The loop has no end condition of its own and relies on reaching headIndex.
        for (int i = w.tailIndex;; i = (i + 1) & (kTrailSize - 1)) {
            // Cells outside rows 2 to 20, such as the exit's in row 1, are walked through but
            // neither checked nor counted. The count of drawn cells below keeps to the same rows.
            if (row >= 2 && row <= 20) {
                cells.insert({row, column});
                ASSERT_EQ(colour(row, column), 10) << row << "," << column;
                bool head = row == w.headRow && column == w.headCol;
                int code = glyph(row, column);
                if (head)
                    ASSERT_EQ(code, g.headGlyph[w.direction]);
                else
                    ASSERT_TRUE(code == 186 || code == 187 || code == 188 || code == 200 ||
                                code == 201 || code == 205 || code == 219)
                        << code << " at " << row << "," << column;
            }
            // The break comes after the cell's check and before the step: an entry tells the way
            // to the next cell, and the head has none yet. A worm of one cell is checked once.
            if (i == w.headIndex) break;
            Direction d = w.trail[i];
            row += g.rowDelta[d];
            column += g.colDelta[d];
        }
        ASSERT_EQ(row, w.headRow);
        ASSERT_EQ(column, w.headCol);
        // The walk can't see cells left behind by an old tail. Counting the drawn cells finds
        // them, since each ring cell is already known to have the worm's colour.
        int drawn = 0;
        for (int r = 2; r <= 20; ++r)
            for (int c = 2; c <= 38; ++c)
                if (colour(r, c) == 10 && glyph(r, c) != 32) ++drawn;
        ASSERT_EQ(drawn, static_cast<int>(cells.size())) << "worm cells off its ring";
    }

    void checkFood() {
        int items = 0;
        // The scan goes beyond the food limits so that an item put outside them is found and
        // reported.
        for (int r = 1; r <= 21; ++r)
            for (int c = 1; c <= 40; ++c)
                if (glyph(r, c) == 254) {
                    ++items;
                    ASSERT_TRUE(r >= kFoodTop && r <= kFoodBottom && c >= kFoodLeft &&
                                c <= kFoodRight)
                        << "food at " << r << "," << c;
                    ASSERT_EQ(colour(r, c), 132);
                }
        // While the exit is closed at least one item is due, even with extraFood at 0. With
        // extraFood 3 and one item awaiting room, 2 must show.
        int expected = g.exitOpen ? 0 : std::max<int>(g.extraFood, 1) - g.foodAwaitingRoom;
        ASSERT_EQ(items, expected);
        ASSERT_GE(g.foodToGo, items);
    }

    void checkPanel() {
        // The compared range runs one column past the number, which must be blank: a count falling
        // from 10 to 9 must not leave an old digit behind.
        ASSERT_EQ(rowText(22, 11, 10 + textLength(integerText(g.foodToGo)) + 1),
                  integerText(g.foodToGo) + " ");
        ASSERT_EQ(rowText(23, 11, 10 + textLength(integerText(g.lives)) + 1),
                  integerText(g.lives) + " ");
        std::string value = integerText(g.foodValue) + "00";
        ASSERT_EQ(rowText(22, 31, 30 + textLength(value)), value);
        ASSERT_EQ(rowText(23, 31, 30 + textLength(integerText(g.level))), integerText(g.level));
        // Scores are kept in hundreds, so 12 is shown as 1200. A score of zero is expected as a
        // fixed text instead of going through picture7Text.
        std::string score = g.score == 0 ? "      0" : picture7Text(g.score * 100.0);
        ASSERT_EQ(rowText(24, 11, 10 + textLength(score)), score);
        std::string high = picture7Text(g.highScore * 100.0);
        ASSERT_EQ(rowText(24, 31, 30 + textLength(high)), high);
    }

    void checkScreen() {
        ASSERT_EQ(console.clippedGlyphs(), 0);
        for (int r = 1; r <= 21; ++r) ASSERT_EQ(glyph(r, 40), 32);
    }
};

TEST_F(SoakTest, RandomKeysThroughManyGames) {
    long steps = 0, crashes = 0, worlds = 0, games = 0;
    onSmallStack([&] {
        Stage stage = Stage::newGame;
        while (steps < 200000) {
            // Keys are added only while fewer than four wait, and then on about one pass in three,
            // so the queue stays short and some steps run without new input.
            if (stage == Stage::playing && backend.keysLeft() < 4 && rng() % 3 == 0) {
                std::string key = randomKey();
                backend.pressAt(backend.now() + rng() % 200000, key);
                // A pause always has a later key to end it.
                if (key == " ") backend.pressAt(backend.now() + 300000, "x");
            }
            if (stage == Stage::continuePrompt || stage == Stage::gameOver) {
                // Answers come after any key still waiting from play, which the
                // prompt reads first: an ESC there asks for confirmation, which
                // the SPACE answers.
                backend.pressAt(backend.now() + 1, " ");
                if (stage == Stage::gameOver) backend.pressAt(backend.now() + 2, "\r");
            }
            if (stage == Stage::loseWorm) ++crashes;
            if (stage == Stage::leaveWorld) ++worlds;
            if (stage == Stage::newGame) ++games;
            // Noted before runStage replaces the stage. The screen is checked only when play leads
            // on to play, not on the way into a crash, a prompt or another world.
            bool inPlay = stage == Stage::playing || stage == Stage::firstStep;
            stage = runStage(g, stage);
            ASSERT_NE(stage, Stage::programEnd);
            if (inPlay && stage == Stage::playing) {
                ++steps;
                checkWorm();
                checkFood();
                checkPanel();
                checkScreen();
                // A failed ASSERT inside a check returns from that check alone, so the loop has to
                // look for the failure and stop by itself.
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    });
    EXPECT_GE(steps, 200000);
    // These floors make sure the random keys really led through crashes and new games, and not
    // through one long quiet run.
    EXPECT_GT(crashes, 100);
    EXPECT_GT(games, 10);
    std::printf("%ld steps, %ld crashes, %ld games, %ld worlds left\n", steps, crashes, games,
                worlds);
}

// Steers toward the nearest food, or the exit once it is open, by a
// breadth-first search over the cells the screen shows free.
std::string autopilotKey(const Game& g) {
    const Console& con = g.console;
    const Worm& w = g.worm;
    // The bounds also keep every index within firstMove, as the other tests here are made only
    // after this one has passed. Row 1 is allowed because the exit lies there.
    auto free = [&](int r, int c) {
        if (r < 1 || r > 20 || c < 1 || c > 39) return false;
        int code = con.readCellGlyph(r, c);
        return code == 32 || code == 254;
    };
    auto goal = [&](int r, int c) {
        return g.exitOpen ? r == 1 && c == 20 : con.readCellGlyph(r, c) == 254;
    };
    // Holds, for each cell reached, the direction of the first step from the head toward it. The
    // -1 marks a cell not yet visited.
    std::array<std::array<int, 41>, 22> firstMove;
    for (auto& line : firstMove) line.fill(-1);
    std::vector<std::pair<int, int>> frontier;
    for (int d = 0; d < 4; ++d) {
        int r = w.headRow + g.rowDelta[d], c = w.headCol + g.colDelta[d];
        // Opposite directions are two apart, so this drops a turn straight back: heading 2,
        // direction 0 gives (0 + 2) & 3 = 2 and is skipped.
        if (((d + 2) & 3) == w.direction || !free(r, c) || firstMove[r][c] >= 0) continue;
        firstMove[r][c] = d;
        frontier.push_back({r, c});
    }
    // With no goal in reach the first open direction is taken, and a worm that is boxed in keeps
    // its heading.
    int chosen = frontier.empty() ? w.direction : firstMove[frontier[0].first][frontier[0].second];
    // The frontier grows during the loop, hence the index and the copied pair. Cells come out in
    // order of distance, so the first goal met is the nearest.
    for (std::size_t i = 0; i < frontier.size(); ++i) {
        auto [r, c] = frontier[i];
        if (goal(r, c)) {
            chosen = firstMove[r][c];
            break;
        }
        for (int d = 0; d < 4; ++d) {
            int nr = r + g.rowDelta[d], nc = c + g.colDelta[d];
            if (!free(nr, nc) || firstMove[nr][nc] >= 0) continue;
            // Passing on the parent's first move saves tracing the path back from the goal.
            firstMove[nr][nc] = firstMove[r][c];
            frontier.push_back({nr, nc});
        }
    }
    // An empty string tells the caller that no key is needed.
    if (chosen == w.direction) return "";
    static const char scan[] = {'H', 'M', 'P', 'K'};
    return extended(scan[chosen]);
}

TEST_F(SoakTest, AutopilotPlaysThroughWorldsWithGarbageAndPauses) {
    long steps = 0, worlds = 0, eaten = 0, runOuts = 0;
    onSmallStack([&] {
        Stage stage = Stage::newGame;
        while (steps < 100000) {
            // Steering waits for an empty queue, so each choice is made from the screen as it
            // stands and not queued behind an older one.
            if (stage == Stage::playing && backend.keysLeft() == 0) {
                std::string key = autopilotKey(g);
                // Of 50 rolls, 0 gives a pause, 1 to 4 put a garbage key ahead of the steering
                // key, and the rest steer plainly.
                int roll = static_cast<int>(rng() % 50);
                if (roll == 0) {
                    backend.press(" ");  // a pause, ended by the steering key
                    backend.pressAt(backend.now() + 500000, key.empty() ? "x" : key);
                } else if (roll < 5) {
                    static const std::vector<std::string> garbage = {
                        "x", "\x1b", "\r", extended(';'), "h", "~", extended('G')};
                    backend.press(garbage[rng() % garbage.size()]);
                    if (!key.empty()) backend.press(key);
                } else if (!key.empty()) {
                    backend.press(key);
                }
            }
            if (stage == Stage::continuePrompt || stage == Stage::gameOver) {
                backend.pressAt(backend.now() + 1, " ");
                if (stage == Stage::gameOver) backend.pressAt(backend.now() + 2, "\r");
            }
            if (stage == Stage::leaveWorld) ++worlds;
            bool inPlay = stage == Stage::playing || stage == Stage::firstStep;
            int toGo = g.foodToGo;
            stage = runStage(g, stage);
            ASSERT_NE(stage, Stage::programEnd);
            if (inPlay && stage == Stage::playing) {
                ++steps;
                // Compared with the count taken before the step: 5 to 4 is an item eaten, while
                // any rise during play counts as a run-out.
                if (g.foodToGo == toGo - 1) ++eaten;
                if (g.foodToGo > toGo) ++runOuts;
                checkWorm();
                checkFood();
                checkPanel();
                checkScreen();
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    });
    std::printf("%ld steps, %ld eaten, %ld run-outs, %ld worlds left\n", steps, eaten, runOuts,
                worlds);
    // Steering is expected to get the worm through exits, so worlds left have a floor here, where
    // the random test only prints them.
    EXPECT_GT(eaten, 500);
    EXPECT_GT(worlds, 20);
}

}  // namespace
}  // namespace crawlie
