// Steering as the player meets it: which keys turn the worm from which
// heading, one turn per step, and the pause on SPACE.
#include <string>
#include <vector>

#include "console/timing.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

constexpr Direction N = 0, E = 1, S = 2, W = 3;

Direction headingOf(char c) {
    switch (c) {
        case 'N':
            return N;
        case 'E':
            return E;
        case 'S':
            return S;
        default:
            return W;
    }
}

struct SteeringTest : GameFixture {
    // A worm with its head in mid-field going `heading`, on a field without
    // food, long enough that its tail stays put while the test runs.
    void aim(Direction heading, int row = 10, int column = 20) {
        startAt(1);
        removeFood();
        g.worm.headRow = static_cast<std::int16_t>(row);
        g.worm.headCol = static_cast<std::int16_t>(column);
        g.worm.direction = g.worm.newDirection = heading;
        g.worm.growth = 500;
    }

    // One pass of the main loop; the worm must survive it.
    void step() { ASSERT_EQ(runStage(g, Stage::playing), Stage::playing); }
};

// One key, and the heading it leaves for each of the headings N, E, S, W.
struct KeyCase {
    const char* name;
    std::string key;
    const char* after;  // after[heading]
};

const std::vector<KeyCase> kKeyCases = {
    {"Up", extended('H'), "NNSN"},
    {"H", "H", "NNSN"},
    {"8", "8", "NNSN"},
    {"Right", extended('M'), "EEEW"},
    {"M", "M", "EEEW"},
    {"6", "6", "EEEW"},
    {"Down", extended('P'), "NSSS"},
    {"P", "P", "NSSS"},
    {"2", "2", "NSSS"},
    {"Left", extended('K'), "WEWW"},
    {"K", "K", "WEWW"},
    {"4", "4", "WEWW"},
    {"Ins", extended('R'), "WNES"},
    {"R", "R", "WNES"},
    {"0", "0", "WNES"},
    {"Del", extended('S'), "ESWN"},
    {"S", "S", "ESWN"},
    {".", ".", "ESWN"},
    {"h", "h", "NESW"},
    {"m", "m", "NESW"},
    {"ESC", "\x1b", "NESW"},
    {"Enter", "\r", "NESW"},
    {"F1", extended(';'), "NESW"},
    {"Home", extended('G'), "NESW"},
    {"5", "5", "NESW"},
};

TEST_F(SteeringTest, EveryKeyFromEveryHeading) {
    for (const KeyCase& k : kKeyCases)
        for (Direction heading : {N, E, S, W}) {
            SCOPED_TRACE(std::string(k.name) + " heading " + "NESW"[heading]);
            aim(heading);
            backend.press(k.key);
            step();
            Direction want = headingOf(k.after[heading]);
            EXPECT_EQ(g.worm.direction, want);
            EXPECT_EQ(g.worm.headRow, 10 + g.rowDelta[want]);
            EXPECT_EQ(g.worm.headCol, 20 + g.colDelta[want]);
            EXPECT_EQ(backend.keysLeft(), 0u) << "a key the pass could not use stays unread";
        }
}

TEST_F(SteeringTest, QuickSeriesIsTakenOnePerStepInOrder) {
    aim(N);
    for (char scan : {'M', 'H', 'M', 'P'}) backend.press(extended(scan));  // E, N, E, S
    const char* route = "ENES";
    for (int i = 0; i < 4; ++i) {
        step();
        EXPECT_EQ(g.worm.direction, headingOf(route[i])) << "step " << i + 1;
        EXPECT_EQ(backend.keysLeft(), 3u - i);
    }
    step();
    EXPECT_EQ(g.worm.direction, S);
}

TEST_F(SteeringTest, KeysAlongTheAxisAreDroppedAndTheNextKeyServesTheSameStep) {
    struct Case {
        std::vector<std::string> keys;
        Direction heading, want;
        std::size_t left;
    };
    const std::vector<Case> cases = {
        {{extended('P'), extended('M')}, N, E, 0},  // reverse, then a turn
        {{"8", "2", "h", "\x1b", "4"}, N, W, 0},    // along, along, unknown, unknown
        {{extended('K'), extended('M'), extended('H'), "6"}, E, N, 1},  // stops at the turn
        {{extended('H'), extended('P'), "8"}, S, S, 0},  // nothing turns: straight on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading "
                                        << "NESW"[c.heading] << ", " << c.keys.size() << " keys");
        aim(c.heading);
        for (const std::string& k : c.keys) backend.press(k);
        step();
        EXPECT_EQ(g.worm.direction, c.want);
        EXPECT_EQ(backend.keysLeft(), c.left);
    }
}

// Four quarter turns in four steps close a square, so the fourth step runs
// the head into the worm's own body where it started.
TEST_F(SteeringTest, RelativeKeysTurnOneQuarterPerStep) {
    struct Case {
        std::string key;
        const char* route;
    };
    for (const Case& c : {Case{extended('S'), "ESWN"}, Case{extended('R'), "WSEN"}}) {
        SCOPED_TRACE(c.route);
        aim(N);
        for (int i = 0; i < 4; ++i) backend.press(c.key);
        int row = 10, column = 20;
        for (int i = 0; i < 4; ++i) {
            Stage next = runStage(g, Stage::playing);
            EXPECT_EQ(next, i < 3 ? Stage::playing : Stage::loseWorm) << "step " << i + 1;
            Direction d = headingOf(c.route[i]);
            row += g.rowDelta[d];
            column += g.colDelta[d];
            EXPECT_EQ(g.worm.direction, d) << "step " << i + 1;
            EXPECT_EQ(g.worm.headRow, row);
            EXPECT_EQ(g.worm.headCol, column);
        }
        EXPECT_EQ(row, 10);
        EXPECT_EQ(column, 20);
    }
}

TEST_F(SteeringTest, FirstStepOfALevelIsNotSteered) {
    backend.press(extended('M'));  // typed during the level start: discarded
    ASSERT_EQ(startAt(1), Stage::firstStep);
    EXPECT_EQ(backend.keysLeft(), 0u);
    backend.press(extended('M'));
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);
    EXPECT_EQ(g.worm.direction, N);
    EXPECT_EQ(g.worm.headRow, 20);
    EXPECT_EQ(backend.keysLeft(), 1u);
    ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    EXPECT_EQ(g.worm.direction, E);
    EXPECT_EQ(g.worm.headCol, 21);
}

// An odd run of spaces leaves the game paused, waiting for a key that never
// comes; an even run pauses and resumes within the same pass.
TEST_F(SteeringTest, EachSpaceEitherPausesOrEndsThePause) {
    for (int spaces = 1; spaces <= 4; ++spaces) {
        SCOPED_TRACE(testing::Message() << spaces << " spaces");
        aim(N);
        for (int i = 0; i < spaces; ++i) backend.press(" ");
        if (spaces % 2 == 1) {
            EXPECT_THROW(runStage(g, Stage::playing), ScriptEnded);
            EXPECT_EQ(g.worm.headRow, 10) << "moved while paused";
        } else {
            step();
            EXPECT_EQ(g.worm.headRow, 9);
            EXPECT_EQ(g.worm.direction, N);
        }
        EXPECT_EQ(backend.keysLeft(), 0u);
    }
}

TEST_F(SteeringTest, KeyEndingThePauseSteersAtOnce) {
    aim(N);
    Micros paused = backend.now();
    backend.press(" ");
    backend.pressAt(paused + 10'000'000, extended('M'));
    step();
    EXPECT_EQ(g.worm.direction, E);
    EXPECT_EQ(g.worm.headCol, 21);
    EXPECT_GE(backend.now(), paused + 10'000'000);
}

TEST_F(SteeringTest, NothingHappensWhilePaused) {
    aim(N);
    step();  // a step, so that a tone and the countdown line are under way
    const ScreenGrid before = console.screen();
    const std::size_t tones = backend.tones().size();
    const int shows = backend.showCount();
    const Worm worm = g.worm;
    const std::int16_t lineLength = g.lineLength, lineTick = g.lineTick;

    Micros paused = backend.now();
    backend.press(" ");
    backend.pressAt(paused + 20'000'000, extended('K'));
    backend.stopAt(paused + 10'000'000);  // look in the middle of the pause
    EXPECT_THROW(runStage(g, Stage::playing), ScriptEnded);

    EXPECT_EQ(backend.now(), paused + 10'000'000);
    EXPECT_EQ(backend.tones().size(), tones);
    EXPECT_TRUE(console.screen().cells == before.cells);
    EXPECT_TRUE(backend.shown().cells == before.cells);
    EXPECT_LE(backend.showCount(), shows + 1);
    EXPECT_EQ(g.worm.headRow, worm.headRow);
    EXPECT_EQ(g.worm.headCol, worm.headCol);
    EXPECT_EQ(g.worm.headIndex, worm.headIndex);
    EXPECT_EQ(g.lineLength, lineLength);
    EXPECT_EQ(g.lineTick, lineTick);
}

TEST_F(SteeringTest, PlayResumesAfterThePauseWithOneStepAndOneTick) {
    aim(N);
    step();
    const std::size_t tones = backend.tones().size();
    const std::int16_t lineLength = g.lineLength, lineTick = g.lineTick;
    Micros resume = backend.now() + 30'000'000;
    backend.press(" ");
    backend.pressAt(resume, "x");  // ends the pause and is dropped
    step();
    EXPECT_EQ(g.worm.headRow, 8);
    EXPECT_EQ(g.worm.direction, N);
    ASSERT_GT(backend.tones().size(), tones);
    for (std::size_t i = tones; i < backend.tones().size(); ++i)
        EXPECT_GE(backend.tones()[i].start, resume) << "a tone started while paused";
    // One pass ticks the countdown line once, however long the pause was.
    if (lineTick > 1) {
        EXPECT_EQ(g.lineTick, lineTick - 1);
        EXPECT_EQ(g.lineLength, lineLength);
    } else {
        EXPECT_EQ(g.lineTick, 2);
        EXPECT_EQ(g.lineLength, lineLength - 1);
    }
}

}  // namespace
}  // namespace crawlie
