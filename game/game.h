// The game variables: one state that every subsystem reads and writes,
// alive for the whole run. Nothing of the game lives anywhere else, so a
// test can run several games side by side.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace crawlie {

// 0 north, 1 east, 2 south, 3 west. A right turn is +1, a left turn -1,
// both AND 3; the axis of a direction is its lowest bit.
using Direction = std::int16_t;

constexpr int kTrailSize = 1024;

struct Worm {
    std::int16_t headRow = 21, headCol = 20;
    std::int16_t tailRow = 21, tailCol = 20;
    std::array<Direction, kTrailSize> trail{};  // the direction of every step the head took
    std::int16_t headIndex = 0;                 // the entry the next step writes
    std::int16_t tailIndex = 0;                 // the entry that gives the tail's next move
    Direction direction = 0;                    // how the head entered its cell
    Direction newDirection = 0;                 // where the next step goes
    std::int16_t growth = 7;                    // steps to come in which the tail stays
    bool justAte = false;
    std::int16_t oldRow = 21, oldCol = 20;
    int hitCode = 32;  // what the head moved into

    int length() const { return ((headIndex - tailIndex) & (kTrailSize - 1)) + 1; }
};

struct Game {
    explicit Game(Console& c) : console(c) {}
    Console& console;

    // Scoring, carried across worlds; counted in hundreds of points.
    float highScore = 100;
    float score = 0;
    float nextLifeAt = 50;
    std::int16_t lives = 2;
    std::int16_t foodValue = 1;
    bool bonusEligible = true;
    std::int16_t level = 1;

    // The world in play.
    bool exitOpen = false;
    std::int16_t foodToGo = 10;
    std::int16_t extraFood = 0;
    std::int16_t foodAwaitingRoom = 0;  // items counted but not yet placed: the range was full
    bool entryGapOpen = false;
    std::int16_t lineLength = 37;  // unconsumed cells of the countdown line
    std::int16_t lineTick = 2;     // steps until its next cell goes

    Worm worm;

    // Fixed tables, filled at start-up.
    std::array<std::int16_t, 4> rowDelta{};
    std::array<std::int16_t, 4> colDelta{};
    std::array<std::uint8_t, 4> headGlyph{};
    std::array<std::array<std::uint8_t, 4>, 4> bodyGlyph{};
    std::string keyTable;

    std::string keyText;  // the last key read, by steering and by every prompt
    std::int16_t stepDelay = 0;
    std::int16_t seedCounter = 0;  // moved on by the title's key loop only
};

}  // namespace crawlie
