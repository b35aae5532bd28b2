// The blink's halves counted from the epoch, as the window counts them.
#include "console/terminal/blink_schedule.h"

#include <algorithm>

#include "console/pc/blink.h"

namespace crawlie {

// `due` subtracts its grace, so `when` can fall before the epoch; that counts as half 0.
std::int64_t BlinkSchedule::halfAt(Micros when) const {
    Micros elapsed = when - epoch_;
    return elapsed < 0 ? 0 : elapsed / kBlinkHalfMicros;
}

bool BlinkSchedule::phaseForWrite(Micros now) {
    std::int64_t half = halfAt(now);
    if (epoch_ + (half + 1) * kBlinkHalfMicros - now <= kBlinkFrame) ++half;
    half_ = std::max(half_, half);
    return phase();
}

// Strictly greater, so an edge that phaseForWrite took early is not due again once the clock
// reaches it.
bool BlinkSchedule::due(Micros now, Micros grace) const { return halfAt(now - grace) > half_; }

std::optional<Micros> BlinkSchedule::wakeFor(std::optional<Micros> deadline) const {
    // Counted from the half drawn, not from the clock: an overdue edge gives a time already past.
    Micros edge = epoch_ + (half_ + 1) * kBlinkHalfMicros;
    if (!wakesForBlinkEdge(edge, deadline)) return std::nullopt;
    return edge;
}

}  // namespace crawlie
