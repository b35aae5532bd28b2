// Steering: keys become the worm's next direction, one turn per step.
#pragma once

#include "game/game.h"

namespace crawlie {

// Six groups of three: code 0 and the scan code of an arrow, Ins or Del,
// then the digit or point the keypad gives with Num Lock on.
void buildKeyTable(Game& g);

// Reads waiting keys until one turns the worm or none is left; a space
// pauses until any key, which then steers like any other.
void pollSteering(Game& g);

}  // namespace crawlie
