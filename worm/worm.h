// The worm: its body drawn with bends, one step per pass of the main loop,
// growth, and what its head runs into.
#pragma once

#include "game/game.h"

namespace crawlie {

enum class StepOutcome {
    moved,       // onto a free cell
    ateFood,     // onto food, eaten inside the step
    crashed,     // into anything else: the worm is lost
    enteredExit  // into the open exit gap in the top wall
};

// The direction and glyph tables, filled once at start-up.
void fillWormTables(Game& g);

// The worm's start state at the opening of the entry gap, heading north.
void placeWormAtEntry(Game& g);

StepOutcome moveStep(Game& g);

// Moves the tail one cell along the trail.
void advanceTail(Game& g);

}  // namespace crawlie
