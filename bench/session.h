// One scripted session of the real game on a pseudo-terminal, and what it
// measured: the title, a while at the title with nobody typing, minutes of
// piloted play, a while at each prompt and in a pause, and the way out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace crawlie::bench {

// One worm step as seen on the terminal: a cell the worm moved, its head's
// in play or, while it is drawn in through an open exit, its tail's (one
// cell a tone of 0.2 ticks, with no head on the field).
struct StepSeen {
    double time = 0;        // the first byte of its output, seconds since start
    std::size_t bytes = 0;  // everything written from it to the next step
    int bursts = 1;         // bursts of output in that time
    int level = 0;
    bool ate = false;         // the head moved onto food
    bool foodPlaced = false;  // more food shows than before
    bool follows = false;     // the previous step came just before it, same world, no prompt
    bool vertical = false;    // it moved the head north or south
    bool leaving = false;     // the tail drawn in through the exit, not the head
    std::string data;         // its first burst
};

struct KeySeen {
    double delay = 0;              // from the key written to the step showing the turn
    double period = 0;             // the designed step period then
    std::size_t writtenAfter = 0;  // the step it was written after (index in steps)
    std::size_t shownAt = 0;       // the step that showed the turn
};

struct SessionResult {
    int rows = 0, columns = 0;
    std::vector<std::string> problems;  // what went wrong, if anything

    double firstScreen = -1;  // seconds from the start to the complete title
    // At rest, from a second after the screen showed on: wake-ups a second
    // of all threads together, and their share of a core.
    double titleWakeRate = -1, titleCpuShare = -1;
    double promptWakeRate = -1, promptCpuShare = -1;  // PRESS <SPACE> TO CONTINUE
    double gameOverWakeRate = -1, gameOverCpuShare = -1;
    double pauseWakeRate = -1, pauseCpuShare = -1;
    int promptBlinking = 0;  // food cells blinking at PRESS <SPACE> TO CONTINUE

    double playSeconds = 0;  // from the first step to the last crash
    double playCpu = 0;      // all threads
    double playMainCpu = 0;  // the main thread alone
    long playSwitches = 0;
    long playCalls = -1;  // system calls, all threads; -1 where perf cannot count
    std::size_t playBytes = 0;
    std::vector<StepSeen> steps;
    std::vector<KeySeen> keys;
    int keysLost = 0;
    int crashes = 0;  // the pilot's own, before the planned last one
    int threads = 0;

    double userSeconds = 0, systemSeconds = 0;  // the whole run, from wait4
    long peakKb = -1;                           // VmHWM before leaving
    long anonKb = -1;                           // RssAnon then
    long maxRssKb = -1;                         // from wait4
    int exitStatus = -1;
    bool killed = false;
};

// The designed time of one worm step at `level`, in seconds.
double designedPeriod(int level);

// `environment`: NAME=value settings for the game (its sound device).
SessionResult runSession(const std::string& program, int rows, int columns, double playSeconds,
                         const std::vector<std::string>& environment);

// Seconds from the start to the complete title, and the game left at once
// (Esc); -1 if the title did not show.
double timeToTitle(const std::string& program, const std::vector<std::string>& environment);

}  // namespace crawlie::bench
