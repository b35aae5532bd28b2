// Time as the console keeps it: microseconds on the monotonic clock, which
// the game's pace, the speaker and every front end's waits all run on, and
// a tone placed on that clock.
#pragma once

#include <cstdint>

namespace crawlie {

// Microseconds on the platform's monotonic clock.
using Micros = std::int64_t;

// CLOCK_MONOTONIC in microseconds: the one clock of the game's pace and of
// the sound (the page's back end has the browser's clock instead).
Micros monotonicMicros();

// A square-wave tone of `hertz` from `start` on the clock, for `length`.
struct Tone {
    int hertz;
    Micros start;
    Micros length;
    bool operator==(const Tone&) const = default;
};

}  // namespace crawlie
