// The status panel under the world: food to go, spare worms, score, food
// value, level and high score.
#pragma once

#include "game/game.h"

namespace crawlie {

void drawStatusLabels(Game& g);  // the fixed labels, once per world
void refreshStatus(Game& g);     // the values, whenever one has changed

}  // namespace crawlie
