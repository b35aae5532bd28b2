// The game's pace. The game keeps time only with tones and counted loops;
// these constants tie both to real time.
#pragma once

#include "console/timing.h"

namespace crawlie {

// One iteration of a counting loop. The start pause of 2000 counts lasts
// 2.5 s, and the step delay runs from 46 ms at level 1 to 1.25 ms at level 7.
constexpr Micros kCountingLoopIteration = 1250;

// Added to every worm step, so level 1 moves about 8 times a second
// (75 + 37 x 1.25 = 121 ms) and level 7, the fastest, 13 times (76 ms).
constexpr Micros kWormStepTime = 75000;

// A speaker tone lasts a whole number of clock ticks of 1/18.2 s, or a part.
constexpr double kClockTicksPerSecond = 18.2;

// The title's key loop counts one poll for every millisecond it waits.
constexpr Micros kTitlePollRest = 1000;

// Later than this behind its schedule, the game picks up from now instead
// of hurrying: after a hold or a suspension there is no burst of steps.
constexpr Micros kScheduleSlack = 50000;

constexpr Micros ticksToMicros(double ticks) {
    return static_cast<Micros>(ticks * 1e6 / kClockTicksPerSecond + 0.5);
}

}  // namespace crawlie
