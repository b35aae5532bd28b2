// The game's states end to end: start-up, level starts, the prompts after a
// crash, the pace of the main loop, and long games in constant stack.
#include "console/pace.h"
#include "game/scoring.h"
#include "playfield/world.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

// Drives the game one stage at a time with scripted keys and a clock that moves only as the game
// waits, so times can be compared exactly.
struct FlowTest : GameFixture {
    // Runs an unsteered level-2 worm into the bar and through loseWorm.
    Stage crash(Stage stage) {
        // Without food the way up column 20 holds nothing but the bar in row 11. Which of the two
        // stages follows depends on the spare worms left.
        removeFood();
        return runUntil(stage, {Stage::continuePrompt, Stage::gameOver});
    }
};

TEST_F(FlowTest, StartUpShowsTheTitleThenTheFirstWorld) {
    backend.press(" ");
    Stage stage = runStage(g, Stage::startUp);
    EXPECT_EQ(stage, Stage::newGame);
    // Scores are held in hundreds: 100 here is the 10000 on the panel.
    EXPECT_EQ(g.highScore, 100);
    stage = runUntil(stage, {Stage::firstStep});
    EXPECT_EQ(rowText(24), "    SCORE:      0  HIGH SCORE:  10000   ");
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.lives, 2);
}

TEST_F(FlowTest, EscapeOnTheTitleEndsTheProgram) {
    backend.press(kEsc);
    runGame(g);  // returns: the program ends
    EXPECT_EQ(backend.keysLeft(), 0u);
}

// Two different rules are checked: a key typed during the pause is thrown away, while one typed
// after it stays waiting through the first step and steers on the second. Direction 0 turns to 1
// with the key that ends in M.
TEST_F(FlowTest, LevelStartPausesDiscardsKeysAndSkipsSteeringOnItsFirstStep) {
    runStage(g, Stage::newGame);
    Micros before = backend.now();
    backend.pressAt(before + 1000, extended('M'));  // typed during the start pause
    Stage stage = runStage(g, Stage::startLevel);
    EXPECT_EQ(backend.now() - before, ticksToMicros(0.2) * 3 + 2000 * kCountingLoopIteration)
        << "the jingle's first three tones hold the game, then 2000 counts";
    EXPECT_EQ(backend.keysLeft(), 0u) << "keys from the pause are discarded";
    backend.press(extended('M'));  // pending at the first step: not read yet
    stage = runStage(g, stage);
    EXPECT_EQ(g.worm.direction, 0);
    EXPECT_EQ(backend.keysLeft(), 1u);
    runStage(g, stage);
    EXPECT_EQ(g.worm.direction, 1) << "the second step steers";
}

TEST_F(FlowTest, AKeyTypedBeforeTheCrashAnswersTheContinuePrompt) {
    Stage stage = startAt(2);
    removeFood();
    for (int i = 0; i < 9; ++i) stage = runStage(g, stage);
    // Typed after the last poll: still waiting when the worm crashes.
    backend.pressAt(backend.now() + 1, " ");
    stage = runUntil(stage, {Stage::continuePrompt});
    Micros crashedAt = backend.now();
    stage = runStage(g, stage);
    EXPECT_EQ(rowText(25, 7, 31), "PRESS <SPACE> TO CONTINUE");
    EXPECT_EQ(stage, Stage::startLevel);
    EXPECT_EQ(backend.now(), crashedAt) << "answered at once";
    stage = runStage(g, stage);
    EXPECT_EQ(g.level, 2);
    // Going on after a crash draws the same level anew: food to go, countdown line and entry gap
    // are all back at their start, and the spare worms alone have gone down, from 2 to 1.
    EXPECT_EQ(g.foodToGo, 10);
    EXPECT_EQ(g.lineLength, 37);
    EXPECT_TRUE(g.entryGapOpen);
    EXPECT_EQ(g.worm.length(), 1);
    EXPECT_EQ(rowText(23, 11, 13), " 1 ") << "the panel shows the new count after the redraw";
    EXPECT_EQ(rowText(25), spaces(40));
}

TEST_F(FlowTest, ThirdCrashEndsTheGameAndEnterStartsANewOne) {
    Stage stage = startAt(2);
    // The high score starts at 100 too, and must be beaten, not just reached.
    g.score = 100;  // equal to the high score: not a new one
    // Two spare worms allow two prompts to continue. The third crash finds none left and goes to
    // game over, with the panel still at 0.
    for (int worm = 0; worm < 2; ++worm) {
        stage = crash(stage);
        ASSERT_EQ(stage, Stage::continuePrompt);
        // A prompt passes over keys it has no use for, so the x does not answer it and the SPACE
        // behind it does.
        backend.press("x");  // dropped
        backend.press(" ");
        stage = runStage(g, stage);
    }
    stage = crash(runStage(g, stage));
    ASSERT_EQ(stage, Stage::gameOver);
    EXPECT_EQ(rowText(23, 11, 13), " 0 ") << "never -1";
    backend.press(" ");  // dropped here
    backend.press(kEnter);
    stage = runStage(g, stage);
    EXPECT_EQ(rowText(10, 15, 25), "╔═════════╗");
    EXPECT_EQ(rowText(11, 15, 25), "║GAME OVER║");
    EXPECT_EQ(rowText(12, 15, 25), "╚═════════╝");
    EXPECT_EQ(colour(11, 16), 12);
    EXPECT_EQ(rowText(25, 9, 29), "PRESS <ENTER> TO PLAY");
    EXPECT_EQ(stage, Stage::newGame);
    EXPECT_EQ(g.highScore, 100);
    runUntil(stage, {Stage::firstStep});
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.lives, 2);
    EXPECT_TRUE(g.bonusEligible);
}

// The front end hears of each crash once, as its tone starts, and of
// nothing else: the prompts and a new game tell it nothing.
TEST_F(FlowTest, EachCrashTellsTheFrontEndOnceAsItsToneStarts) {
    Stage stage = startAt(2);
    std::vector<MemoryBackend::ToldEvent> expected;
    auto crashTone = [this] {
        const Tone& last = backend.tones().back();
        EXPECT_EQ(last.hertz, 37) << "the crash tone sounds last";
        return MemoryBackend::ToldEvent{last.start, GameEvent::crash};
    };
    for (int worm = 0; worm < 3; ++worm) {
        stage = crash(stage);
        expected.push_back(crashTone());
        EXPECT_EQ(backend.events(), expected) << "worm " << worm;
        backend.press(worm < 2 ? " " : kEnter);
        stage = runUntil(runStage(g, stage), {Stage::playing});
    }
    ASSERT_EQ(g.lives, 2) << "a new game";
    EXPECT_EQ(backend.events(), expected) << "nothing more by the new game's first step";
}

// The high score changes in the game at once but on the panel with the next refreshStatus, which
// drawWorld calls. Hence 101 in the field while the row still says 10000, and 10100 once a new
// world is drawn.
TEST_F(FlowTest, HigherScoreBecomesTheHighScoreAtTheNextWorld) {
    Stage stage = startAt(2);
    g.lives = 0;
    g.score = 101;
    stage = crash(stage);
    backend.press(kEnter);
    stage = runStage(g, stage);
    EXPECT_EQ(g.highScore, 101);
    EXPECT_EQ(rowText(24, 31, 37), "  10000") << "not refreshed at game over";
    runUntil(stage, {Stage::firstStep});
    EXPECT_EQ(rowText(24, 31, 37), "  10100");
}

// ESC opens a confirmation, where SPACE gives up this game and leads to game over, and a second
// ESC would end the program.
TEST_F(FlowTest, EscapeThenSpaceAtTheContinuePromptEndsTheGame) {
    Stage stage = crash(startAt(2));
    backend.press(kEsc);
    // One microsecond late on purpose: the confirmation throws away keys that are already waiting,
    // so a SPACE pressed now would be lost.
    backend.pressAt(backend.now() + 1, " ");
    stage = runStage(g, stage);
    EXPECT_EQ(stage, Stage::gameOver);
    EXPECT_EQ(rowText(25), spaces(40));
    backend.press(kEnter);
    EXPECT_EQ(runStage(g, stage), Stage::newGame);
}

TEST_F(FlowTest, ConfirmationDiscardsKeysTypedBeforeIt) {
    Stage stage = crash(startAt(2));
    backend.press(kEsc);
    backend.press(kEsc);  // waiting already: discarded, so it does not end the program
    backend.pressAt(backend.now() + 1, " ");
    // Had the second ESC counted, the result would be programEnd.
    EXPECT_EQ(runStage(g, stage), Stage::gameOver);
}

TEST_F(FlowTest, EscapeAtGameOverAsksAndShowsTheBoxAgain) {
    Stage stage = startAt(2);
    g.lives = 0;
    stage = crash(stage);
    backend.press(kEsc);
    backend.pressAt(backend.now() + 1, " ");
    stage = runStage(g, stage);
    EXPECT_EQ(stage, Stage::gameOver);
    // Wipes the middle row of the box by hand, so finding its text again proves that the stage
    // redrew it.
    console.moveCursor(11, 15);
    console.writeText("           ");
    backend.pressAt(backend.now() + 1, kEnter);
    stage = runStage(g, stage);
    EXPECT_EQ(rowText(11, 15, 25), "║GAME OVER║") << "drawn again";
    EXPECT_EQ(rowText(25, 9, 29), "PRESS <ENTER> TO PLAY");
}

TEST_F(FlowTest, EscapeAtTheConfirmationEndsTheProgramFromEitherPrompt) {
    // With 2 spare worms the crash leads to the continue prompt, with 0 to game over; both must
    // ask in the same way.
    for (int lives : {2, 0}) {
        SCOPED_TRACE(lives);
        Stage stage = startAt(2);
        g.lives = static_cast<std::int16_t>(lives);
        stage = crash(stage);
        backend.press(kEsc);
        backend.pressAt(backend.now() + 1, kEsc);
        EXPECT_EQ(runStage(g, stage), Stage::programEnd);
        EXPECT_EQ(rowText(25, 5, 34), "<SPACE> TO PLAY, <ESC> TO EXIT");
    }
}

// The front end is told what the keys do as the game moves from one
// moment to the next: the title, the instructions, play and its pause, the
// prompts after a crash and the question before leaving.
TEST_F(FlowTest, TheFrontEndHearsWhatTheKeysDoAtEveryMoment) {
    backend.press("?");
    backend.pressAt(1000, " ");  // past the first page
    backend.pressAt(2000, " ");  // past the second: play
    Stage stage = runStage(g, Stage::startUp);
    ASSERT_EQ(stage, Stage::newGame);
    stage = runUntil(stage, {Stage::playing});
    removeFood();
    backend.pressAt(backend.now(), " ");  // a pause
    backend.pressAt(backend.now() + 500000, "x");  // goes on
    stage = runStage(g, stage);
    EXPECT_EQ(backend.keysLeft(), 0u);
    stage = runUntil(stage, {Stage::continuePrompt});
    backend.pressAt(backend.now() + 1, kEsc);
    backend.pressAt(backend.now() + 2, " ");  // stays: the game is over
    stage = runStage(g, stage);
    ASSERT_EQ(stage, Stage::gameOver);
    backend.pressAt(backend.now() + 1, kEsc);
    backend.pressAt(backend.now() + 2, kEsc);
    EXPECT_EQ(runStage(g, stage), Stage::programEnd);
    const std::vector<KeysNow> expected = {
        KeysNow::title,          KeysNow::instructions, KeysNow::play,
        KeysNow::paused,         KeysNow::play,         KeysNow::continuePrompt,
        KeysNow::exitQuestion,   KeysNow::gameOver,     KeysNow::exitQuestion};
    EXPECT_EQ(backend.keysSaid(), expected);
}

// The expected counts are the square of the distance from level 7, plus one: level 1 gives 36 + 1
// = 37, level 7 gives 1, and level 10 gives 9 + 1 = 10. The game is fastest at level 7 and slows
// down again after it.
TEST_F(FlowTest, StepPeriodByLevel) {
    struct Case {
        int level, iterations;
    };
    const Case cases[] = {{1, 37}, {2, 26}, {3, 17}, {4, 10}, {5, 5},
                          {6, 2},  {7, 1},  {8, 2},  {9, 5},  {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Stage stage = startAt(c.level);
        removeFood();
        // The first step is run before the tones are cleared, so that the two measured below are
        // ordinary ones. Each plays one tone, and the distance between their starts is the period.
        stage = runStage(g, stage);
        backend.clearTones();
        runStage(g, stage);
        runStage(g, stage);
        const auto& tones = backend.tones();
        ASSERT_EQ(tones.size(), 2u);
        EXPECT_EQ(tones[1].start - tones[0].start,
                  kWormStepTime + c.iterations * kCountingLoopIteration);
        EXPECT_EQ(g.stepDelay, c.iterations - 1);
    }
    // Level 100 is 93 from 7, giving 8649. For 30000 the square is about 900 million, so the delay
    // is held at 32767.
    EXPECT_EQ(stepDelayFor(100), 93 * 93);
    EXPECT_EQ(stepDelayFor(30000), 32767) << "held at the width of the counter";
}

// Thousands of crashes and a hundred worlds, on a stack far too small for
// a chain of states that called each other.
TEST_F(FlowTest, ALongGameRunsInConstantStack) {
    g.level = 2;
    int crashes = 0, worldsLeft = 0;
    onSmallStack([&] {
        Stage stage = Stage::newGame;
        while (crashes < 3000) {
            // Done at each new world, since drawing one puts food back that could lie in the
            // worm's way.
            if (stage == Stage::firstStep) removeFood();
            if (stage == Stage::loseWorm) ++crashes;
            // Keys are pressed just as a prompt comes up; one pressed earlier could be discarded
            // or read as steering.
            if (stage == Stage::continuePrompt) backend.press(" ");
            if (stage == Stage::gameOver) backend.press("\r");
            stage = runStage(g, stage);
        }
        g.level = 9;  // column 20 is free from the entry to the exit from here on
        g.lives = 100;
        // Enters at startLevel because newGame would set the level and the spare worms back.
        stage = Stage::startLevel;
        while (worldsLeft < 100) {
            if (stage == Stage::firstStep) {
                removeFood();
                // With the exit open from the first step, the unsteered worm runs straight up
                // column 20 and out.
                openExit(g);
            }
            if (stage == Stage::leaveWorld) ++worldsLeft;
            // A crash here would otherwise go on without an end; leaving the loop makes the count
            // of worlds fail instead.
            if (stage == Stage::loseWorm || stage == Stage::continuePrompt) break;
            stage = runStage(g, stage);
        }
    });
    EXPECT_EQ(crashes, 3000);
    EXPECT_EQ(worldsLeft, 100);
    // Each world left adds one level: 9 + 100.
    EXPECT_EQ(g.level, 109);
    EXPECT_EQ(g.foodValue, 16384);
}

}  // namespace
}  // namespace crawlie
