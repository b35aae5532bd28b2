// bsdgames' worm on the same pseudo-terminal as Crawlie, steered by a
// simple pilot at Crawlie's pace, for the figures Crawlie is held to: CPU,
// wake-ups and bytes per step.
#pragma once

#include <cstddef>
#include <string>

namespace crawlie::bench {

struct PeerResult {
    std::string missing;  // why it did not run, if it did not
    long steps = 0;       // steps seen, over every game played
    double cpuSeconds = 0;
    long wakeUps = 0;  // voluntary switches, all threads
    std::size_t bytes = 0;
    int games = 0;  // it ends at the first crash, and starts again
};

// Plays for about `seconds` on a `rows` x `columns` terminal, one key (one
// step) every `period` seconds.
PeerResult runWorm(const std::string& program, int rows, int columns, double seconds,
                   double period);

}  // namespace crawlie::bench
