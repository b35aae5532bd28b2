// When the terminal draws the blink's edges: at each edge while the screen
// waits, and with a step when the edge falls within a frame of it, so that a
// step and an edge so close go out in one write and cost one wake-up.
#pragma once

#include <cstdint>
#include <optional>

#include "console/backend.h"
#include "console/pc/blink.h"

namespace crawlie {

// The terminal keeps to the window's blink within one frame (kBlinkFrame).

class BlinkSchedule {
  public:
    // The blinking runs from `epoch` on the monotonic clock, as in the window.
    explicit BlinkSchedule(Micros epoch = 0) : epoch_(epoch) {}

    // The phase a write at `now` draws the blinking cells in (true: their
    // foreground). An edge less than a frame ahead is taken already, so
    // that it needs no write of its own; the phase never steps back.
    bool phaseForWrite(Micros now);

    // The phase of the blinking cells on the terminal.
    bool phase() const { return half_ % 2 == 0; }

    // An edge the terminal has not drawn passed `grace` or longer ago.
    bool due(Micros now, Micros grace = 0) const;

    // When a wait must wake to draw the next edge. Nothing when a deadline
    // comes before it or less than a frame after it: the step that follows
    // the deadline draws the edge.
    std::optional<Micros> wakeFor(std::optional<Micros> deadline) const;

  private:
    std::int64_t halfAt(Micros when) const;

    Micros epoch_;
    std::int64_t half_ = 0;  // the half of the blink on the terminal, counted from the epoch
};

}  // namespace crawlie
