// Food items at random empty cells, and the countdown line in the bottom
// wall that shrinks while the player takes their time.
#pragma once

#include "game/game.h"

namespace crawlie {

// Food lies only in rows 2-19, columns 2-37.
constexpr int kFoodTop = 2, kFoodBottom = 19, kFoodLeft = 2, kFoodRight = 37;

void placeFood(Game& g);
// Places the items that found the range full, as far as cells have freed.
void placeFoodAwaitingRoom(Game& g);
void resetCountdownLine(Game& g);
void tickCountdownLine(Game& g);

}  // namespace crawlie
