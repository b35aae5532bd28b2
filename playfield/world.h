// The walled world of each level: frame, countdown-line track, obstacles
// and the entry gap the worm comes in through.
#pragma once

#include "game/game.h"

namespace crawlie {

// Draws the whole world of `g.level` behind a blanked display, with the
// status panel, the countdown line full and the entry gap open.
void drawWorld(Game& g);

// Writes the entry gap over as unconsumed countdown line, once the tail
// has left it.
void closeEntryGap(Game& g);

}  // namespace crawlie
