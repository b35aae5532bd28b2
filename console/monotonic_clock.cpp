// The monotonic clock the game's pace and its sound both run on.
#include <time.h>

#include "console/timing.h"

namespace crawlie {

Micros monotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Micros{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace crawlie
