// The hold's rules, apart from any platform (see hold.h).
#include "console/hold.h"

#include <algorithm>

namespace crawlie {

HoldStep Hold::timedWaitBegins(Micros now, Micros length) {
    waiting_ = true;
    // A negative length counts as zero, so the deadline never lies before now.
    length_ = std::max<Micros>(length, 0);
    deadline_ = now + length_;
    held_ = playerAway();
    return held_ ? HoldStep::began : HoldStep::none;
}

void Hold::waitEnds() {
    waiting_ = false;
    held_ = false;
}

HoldStep Hold::away(Away why, bool on) {
    const auto bit = static_cast<unsigned>(why);
    const bool wasAway = playerAway();
    away_ = on ? away_ | bit : away_ & ~bit;
    // The reason is already recorded, so a timed wait that begins later starts out held.
    if (!waiting_) return HoldStep::none;
    if (!held_ && playerAway()) {
        held_ = true;
        return HoldStep::began;
    }
    // Back once every reason has gone, whichever goes last.
    if (held_ && wasAway && !playerAway()) return HoldStep::back;
    return HoldStep::none;
}

HoldStep Hold::input(Micros now) {
    if (!held_) return HoldStep::none;
    // Input cannot end the hold until away() has cleared the last reason.
    if (playerAway()) return HoldStep::taken;
    held_ = false;
    // A wait of 500 begun at 1000 and resumed at 3000 now ends at 3500.
    deadline_ = now + length_;
    return HoldStep::ended;
}

GestureVerdict Hold::gesture(GesturePart part, Micros now) {
    HoldStep step = HoldStep::none;
    if (part == GesturePart::press) {
        step = input(now);
        // The press that ends the hold has already cleared held_, so this flag marks the lift and
        // click after it. Each press sets it afresh, so a gesture without a click cannot swallow
        // the next.
        swallowing_ = step == HoldStep::ended;
    }
    if (!held_ && !swallowing_) return {GestureFate::goesOn, step};
    if (part == GesturePart::click) swallowing_ = false;
    if (part == GesturePart::lift) return {GestureFate::goesOnTaken, step};
    return {GestureFate::stops, step};
}

std::optional<Micros> Hold::deadline() const {
    if (!waiting_ || held_) return std::nullopt;
    return deadline_;
}

}  // namespace crawlie
