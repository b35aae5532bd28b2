// The game's states, from start-up to the end of the program. Every state
// that never returns to its caller is a stage here, and one loop runs them
// one after another, so a game of any length runs in constant stack.
#pragma once

#include "game/game.h"

namespace crawlie {

enum class Stage {
    startUp,         // screen, title, tables
    newGame,         // the new-game values, then a level start
    startLevel,      // a world drawn afresh, the worm at the entry
    firstStep,       // the first pass of a level: no steering yet
    playing,         // one pass of the main loop
    loseWorm,        // the crash
    continuePrompt,  // "PRESS <SPACE> TO CONTINUE"
    gameOver,        // the game-over box and "PRESS <ENTER> TO PLAY"
    leaveWorld,      // through the exit, into the next world
    programEnd
};

// Runs one stage and gives the next.
Stage runStage(Game& g, Stage stage);

// Runs from `first` until the program ends.
void runGame(Game& g, Stage first = Stage::startUp);

// The step delay's counted iterations at a level: (7 - level) squared.
std::int16_t stepDelayFor(std::int16_t level);

}  // namespace crawlie
