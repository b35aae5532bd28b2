// The waits the game owes: a wait on the clock alone that ends unseen (no
// drawing, no key looked for) is only noted, and the back end inside sleeps
// once, to the latest end still owed, before the next drawing, key poll or
// wait for a key. The tones of a tune, each played as the one before ends,
// are so placed on the speaker's timeline and wake nothing. The terminal
// and the window play through it.
#pragma once

#include "console/forwarding_backend.h"

namespace crawlie {

class OwedWaits final : public ForwardingBackend {
  public:
    using ForwardingBackend::ForwardingBackend;

    // The game's clock: a wait not slept yet has passed for the game.
    Micros now() override;
    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    void caption(const std::string& words) override;

    // The game is over: the last wait it asked for is kept to, unless the
    // program was interrupted, so its last tone sounds to its end.
    void settle() { catchUp(); }

  private:
    // Sleeps on the back end inside until what is owed has passed, or an
    // interruption (Ctrl+Break, a signal) ends the sleep at once.
    void catchUp();

    Micros owed_ = 0;  // the end of the waits noted, not slept yet
};

}  // namespace crawlie
