// The prompts on row 25 that wait for the player.
#pragma once

#include "game/game.h"

namespace crawlie {

// Discards waiting keys, then waits for SPACE (row 25 blanked, true) or
// ESC (false: the program ends). Other keys are dropped.
bool waitSpaceOrEscape(Game& g);

// "<SPACE> TO PLAY, <ESC> TO EXIT": true after SPACE, false when the
// program ends.
bool confirmExit(Game& g);

// Polls into keyText until a key comes, waiting without spinning.
void awaitAndPollKey(Game& g);

}  // namespace crawlie
