// The title screen and the two instruction pages the player sees before the
// first game. The title's key loop also picks the seed of the food's
// generator from how long the player took to press a key.
#pragma once

#include "game/game.h"

namespace crawlie {

// The title and its key loop: true when the player chooses to play (after
// SPACE, or after reading the instructions), false when ESC ends the program.
bool showTitle(Game& g);

// Both instruction pages, each closed with SPACE; false when ESC ends the
// program. The second page stays on screen, all but row 25.
bool showInstructions(Game& g);

// "Press <SPACE>" on row 25, then waits for SPACE (true) or ESC (false).
// Keys typed while the page was drawn are discarded.
bool promptSpace(Game& g);

}  // namespace crawlie
