// Start-up, new games, level starts, the main loop and the prompts after a
// lost worm.
#include "game/flow.h"

#include <cmath>

#include "console/pace.h"
#include "game/prompts.h"
#include "game/scoring.h"
#include "game/title.h"
#include "playfield/food.h"
#include "playfield/status_panel.h"
#include "playfield/world.h"
#include "worm/steering.h"
#include "worm/worm.h"

namespace crawlie {
namespace {

// Each stage function works on the shared Game and returns the stage to run next; runGame passes
// that value back to runStage until it is programEnd. A level starts with one unsteered step, then
// repeats steered passes until the worm crashes or enters the exit. A crash leads to the continue
// prompt or, with no worm left, to the game-over box, and both prompts read their keys through
// g.keyText.
constexpr long kStartPause = 2000;  // counts before a level's first step

Stage startUp(Game& g) {
    Console& con = g.console;
    con.initScreen();
    con.setColour(15, 0);
    con.clearScreen();
    if (!showTitle(g)) return Stage::programEnd;
    // Set once a run: newGame leaves the high score alone, so it lasts from game to game.
    g.highScore = 100;
    fillWormTables(g);
    buildKeyTable(g);
    con.setColour(15, 0);
    con.clearScreen();
    return Stage::newGame;
}

Stage newGame(Game& g) {
    g.score = 0;
    // Counts spare worms: loseWorm ends the game when this goes below zero, so 2 gives three
    // worms.
    g.lives = 2;
    g.foodValue = 1;
    g.bonusEligible = true;
    g.level = 1;
    g.nextLifeAt = 50;
    return Stage::startLevel;
}

Stage startLevel(Game& g) {
    g.exitOpen = false;
    g.foodToGo = 10;
    g.extraFood = 0;
    g.foodAwaitingRoom = 0;
    drawWorld(g);
    placeFood(g);
    placeWormAtEntry(g);
    g.console.keysNow(KeysNow::play);
    g.console.countingLoop(kStartPause);
    do g.keyText = g.console.pollKey();
    while (!g.keyText.empty());
    return Stage::firstStep;
}

Stage mainLoopPass(Game& g, bool steer) {
    if (steer) pollSteering(g);
    switch (moveStep(g)) {
        case StepOutcome::crashed:
            return Stage::loseWorm;
        case StepOutcome::enteredExit:
            return Stage::leaveWorld;
        case StepOutcome::moved:
        case StepOutcome::ateFood:
            break;
    }
    placeFoodAwaitingRoom(g);
    tickCountdownLine(g);
    g.stepDelay = stepDelayFor(g.level);
    // The fixed step time rides on the counted delay: one sleep a step.
    g.console.countingLoop(g.stepDelay + 1, kWormStepTime);
    return Stage::playing;
}

Stage loseWorm(Game& g) {
    g.console.playTone(37, 4);
    g.console.tell(GameEvent::crash);
    g.bonusEligible = false;
    refreshStatus(g);
    --g.lives;
    return g.lives < 0 ? Stage::gameOver : Stage::continuePrompt;
}

Stage continuePrompt(Game& g) {
    Console& con = g.console;
    con.moveCursor(25, 7);
    con.setColour(15);
    con.writeText("PRESS <SPACE> TO CONTINUE");
    con.keysNow(KeysNow::continuePrompt);
    // Keys typed during play are still waiting and answer here.
    for (;;) {
        awaitAndPollKey(g);
        if (g.keyText == "\x1b") return confirmExit(g) ? Stage::gameOver : Stage::programEnd;
        if (g.keyText == " ") return Stage::startLevel;
    }
}

Stage gameOver(Game& g) {
    Console& con = g.console;
    if (g.score > g.highScore) g.highScore = g.score;
    con.setColour(12, 0);
    con.moveCursor(10, 15);
    con.writeTextLine("╔═════════╗");
    con.moveCursor(std::nullopt, 15);
    con.writeTextLine("║GAME OVER║");
    con.moveCursor(std::nullopt, 15);
    con.writeTextLine("╚═════════╝");
    con.moveCursor(25, 9);
    con.setColour(15);
    con.writeText("PRESS <ENTER> TO PLAY");
    con.keysNow(KeysNow::gameOver);
    for (;;) {
        awaitAndPollKey(g);
        if (g.keyText == "\x1b") return confirmExit(g) ? Stage::gameOver : Stage::programEnd;
        if (g.keyText == "\r") return Stage::newGame;
    }
}

}  // namespace

// Level 1 gives 36, level 7 gives 0 and level 8 gives 1; 181 squared is 32761, so the cap first
// acts at level 189.
std::int16_t stepDelayFor(std::int16_t level) {
    // Far beyond any level played the square would pass 16 bits; it stops there.
    double square = std::pow(7.0 - level, 2);
    return static_cast<std::int16_t>(std::lround(std::min(square, 32767.0)));
}

Stage runStage(Game& g, Stage stage) {
    switch (stage) {
        case Stage::startUp:
            return startUp(g);
        case Stage::newGame:
            return newGame(g);
        case Stage::startLevel:
            return startLevel(g);
        case Stage::firstStep:
            return mainLoopPass(g, false);
        case Stage::playing:
            return mainLoopPass(g, true);
        case Stage::loseWorm:
            return loseWorm(g);
        case Stage::continuePrompt:
            return continuePrompt(g);
        case Stage::gameOver:
            return gameOver(g);
        case Stage::leaveWorld:
            leaveWorld(g);
            return Stage::startLevel;
        case Stage::programEnd:
            break;
    }
    return Stage::programEnd;
}

// A ReplayOver thrown inside a stage leaves this loop at once; KeptRun::play catches it.
void runGame(Game& g, Stage first) {
    for (Stage stage = first; stage != Stage::programEnd;) stage = runStage(g, stage);
}

}  // namespace crawlie
