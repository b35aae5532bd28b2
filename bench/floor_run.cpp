// Runs the floor program and reads the kernel's accounting of it.
#include "bench/floor_run.h"

#include <unistd.h>

#include <random>

#include "bench/pty_game.h"
#include "bench/syscall_count.h"

namespace crawlie::bench {
namespace {

constexpr double kSettle = 1.0;  // its first screen is not a step

// The figures come from subtracting two readings of running totals, the first taken once the
// opening screen has been drained. `missing` stays empty here; run() fills it in.
FloorResult figuresOver(PtyGame& floor, double seconds, long periodMicros, double keysPerStep) {
    FloorResult r;
    floor.drainUntil(floor.now() + kSettle);
    // The fixed seed gives every run the same sequence of draws.
    std::mt19937 random(2);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    double period = static_cast<double>(periodMicros) * 1e-6;
    SyscallCount calls(floor.pid());
    ProcessFigures start = floor.figures();
    double from = floor.now(), until = from + seconds;
    while (floor.now() < until && !floor.closed()) {
        // Without steps there is no period to follow, so the loop goes by tenths of a second and
        // figures() is still read often.
        double slice = period > 0 ? period : 0.1;
        double keyAt = floor.now() + share(random) * slice;
        bool key = period > 0 && share(random) < keysPerStep;
        if (key) {
            floor.drainUntil(keyAt);
            floor.type("\x1b[A");
        }
        floor.drainUntil(std::min(from + seconds, floor.now() + slice));
        floor.figures();  // read often, as the game's figures are
    }
    ProcessFigures end = floor.figures();
    r.calls = calls.stop();
    // The measured span, not the one asked for: a key wait in the last pass can run past `until`.
    r.seconds = floor.now() - from;
    // Worked out from the time, not observed: 10 s at 121250 us gives 82.47, so 82 steps.
    r.steps = period > 0 ? static_cast<long>(r.seconds / period) : 0;
    r.cpuSeconds = end.cpuSeconds - start.cpuSeconds;
    r.wakeUps = end.voluntarySwitches - start.voluntarySwitches;
    // wakeUps() adds both kinds of switch, where the line above takes the voluntary ones alone.
    r.allSwitches = end.wakeUps() - start.wakeUps();
    return r;
}

FloorResult run(const std::string& program, int rows, int columns, double seconds,
                long periodMicros, int blinking, double keysPerStep) {
    FloorResult r;
    if (access(program.c_str(), X_OK) != 0) {
        r.missing = program + " is not built";
        return r;
    }
    PtyGame floor(rows, columns);
    std::string periodArgument = std::to_string(periodMicros);
    std::string blinkingArgument = std::to_string(blinking);
    if (!floor.start(program, {}, {periodArgument, blinkingArgument})) {
        r.missing = "cannot start " + program;
        return r;
    }
    // This replaces the whole result, so a message in `missing` has to be set after it.
    r = figuresOver(floor, seconds, periodMicros, keysPerStep);
    floor.type("q");
    if (floor.finish(2).killed) r.missing = program + " did not leave";
    return r;
}

}  // namespace

FloorResult runFloorSteps(const std::string& program, int rows, int columns, double seconds,
                          long periodMicros, int blinking, double keysPerStep) {
    return run(program, rows, columns, seconds, periodMicros, blinking, keysPerStep);
}

FloorResult runFloorRest(const std::string& program, int rows, int columns, double seconds,
                         int blinking) {
    // A period of zero turns off the steps in the program and the keys in figuresOver(); the
    // closing q is still typed.
    return run(program, rows, columns, seconds, 0, blinking, 0);
}

}  // namespace crawlie::bench
