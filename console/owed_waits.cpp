// The owed waits over the back end inside.
#include "console/owed_waits.h"

#include <algorithm>

namespace crawlie {

// Folds clock-only waits into one latest end, which the game sees as time already passed and which
// is slept off before the inner back end draws, captions or handles keys.
Micros OwedWaits::now() { return std::max(inner_.now(), owed_); }

void OwedWaits::catchUp() {
    // Loops because the inner wait may return early.
    while (inner_.interruption() == Interruption::none && inner_.now() < owed_)
        inner_.wait(Wait::until(owed_));
}

void OwedWaits::wait(const Wait& what) {
    if (!what.endsAtKey) {
        // An earlier deadline never shortens what is owed.
        owed_ = std::max(owed_, *what.deadline);
        return;
    }
    catchUp();
    inner_.wait(what);
}

std::optional<std::string> OwedWaits::nextKey() {
    catchUp();
    return inner_.nextKey();
}

void OwedWaits::show(const ScreenGrid& screen, RowSet changed) {
    catchUp();
    inner_.show(screen, changed);
}

void OwedWaits::caption(const std::string& words) {
    catchUp();
    inner_.caption(words);
}

}  // namespace crawlie
