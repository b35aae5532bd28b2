// Eating, scoring, the exit and leaving a world.
#pragma once

#include "game/game.h"

namespace crawlie {

// The head has moved onto food: count it off, score it, maybe award a
// spare worm, then bring the next item or open the exit.
void eatFood(Game& g);

// Cuts the exit gap into the top wall; the countdown line is gone.
void openExit(Game& g);

// The head is in the exit: double the food value, show the bonus while the
// first worm lives, draw the tail in, and move on to the next level.
void leaveWorld(Game& g);

// The largest food value that fits its 16 bits: the value of world 15,
// kept for every world after it.
constexpr std::int16_t kTopFoodValue = 16384;

}  // namespace crawlie
