// The colour adapter's blinking, which every front end draws itself: the
// blinking cells show their foreground for 16 frames of 60 Hz, then only
// their background for 16, counted from when the front end started.
#pragma once

#include <cstdint>
#include <optional>

#include "console/screen.h"

namespace crawlie {

// Blinking: 16 frames of 60 Hz showing the foreground, 16 the background.
inline constexpr std::int64_t kBlinkHalfMicros = 16 * 1000000 / 60;

// One frame of 60 Hz: an edge that falls less than a frame before a step
// may be drawn with the step, a frame late at most, rather than wake the
// game on its own.
inline constexpr std::int64_t kBlinkFrame = 1000000 / 60;

// Whether a wait until `deadline` (none: as long as it takes) wakes to draw
// the edge at `edge`: not when the edge comes less than a frame before the
// deadline, or after it, as the step that follows the deadline draws it.
constexpr bool wakesForBlinkEdge(std::int64_t edge, std::optional<std::int64_t> deadline) {
    return !deadline || edge <= *deadline - kBlinkFrame;
}

// The phase `elapsed` microseconds after blinking began.
constexpr bool blinkShowsForegroundAt(std::int64_t elapsed) {
    return (elapsed / kBlinkHalfMicros) % 2 == 0;
}

// The next moment after `elapsed` at which the phase changes.
constexpr std::int64_t nextBlinkEdge(std::int64_t elapsed) {
    return (elapsed / kBlinkHalfMicros + 1) * kBlinkHalfMicros;
}

// Whether any cell on the screen blinks, so the picture changes by itself.
inline bool anyBlinkingCell(const ScreenGrid& screen) {
    for (const auto& line : screen.cells)
        for (Cell cell : line)
            if (cell.attribute & 128) return true;
    return false;
}

}  // namespace crawlie
