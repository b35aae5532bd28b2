// The floor program (bench/floor.c) on the same pseudo-terminal as the
// game: the figures a step and a prompt cost at the least.
#pragma once

#include <string>

namespace crawlie::bench {

struct FloorResult {
    std::string missing;  // why it did not run, if it did not
    long steps = 0;
    double seconds = 0;
    double cpuSeconds = 0;  // all threads
    long wakeUps = 0;       // voluntary switches, as the game's play counts them
    long allSwitches = 0;   // voluntary and involuntary, as its rests count them
    long calls = -1;        // system calls; -1 where perf cannot count
};

// Steps every `periodMicros` for `seconds` on a `rows` x `columns` terminal
// with `blinking` food cells, while keys come at `keysPerStep`, anywhere in
// a step, as the pilot's come to the game.
FloorResult runFloorSteps(const std::string& program, int rows, int columns, double seconds,
                          long periodMicros, int blinking, double keysPerStep);

// Waits as at a prompt, blinking `blinking` cells, watched for `seconds`
// from a second after it started, as the game's rests are.
FloorResult runFloorRest(const std::string& program, int rows, int columns, double seconds,
                         int blinking);

}  // namespace crawlie::bench
