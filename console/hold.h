// Holding the game while the player looks away, for every front end that
// can tell: a wait on the game's clock stops where it is while the player
// cannot see the game or type at it, the speaker goes quiet, and the first
// key, click, tap or pad button back at the game only goes on, after which
// the interrupted wait starts over at its whole length. A wait for input
// alone (a prompt, a pause) waits anyway and never holds.
//
// The front end reports what it learns (the player away or back, input,
// the wait's start and end) and follows each step the hold answers.
#pragma once

#include <optional>

#include "console/backend.h"

namespace crawlie {

// Why the player may not see the game or type at it.
enum class Away : unsigned {
    hidden = 1,     // the tab or the window is hidden
    minimised = 2,  // the window is minimised
    unfocused = 4,  // another window has the keyboard
};

// What a report leads to, for the front end to follow.
enum class HoldStep {
    none,   // nothing changes; input is the game's
    began,  // the hold begins: the speaker goes quiet, the held picture shows
    back,   // the player is back at a held game: its picture is drawn again
    taken,  // input the hold takes, still held
    ended,  // input the hold takes, and goes on: the game's picture, the wait anew
};

// The parts of a click or a tap, as a page sees them.
// (The page passes them, and the fates below, by these numbers.)
enum class GesturePart {
    press = 0,  // the pointer goes down
    lift = 1,   // the pointer goes up, or is cancelled
    click = 2,  // the click that ends the gesture
    other = 3,  // the touch and mouse events between
};

// What becomes of a part of a gesture: it goes on to the page, it stops at
// the hold, or it goes on marked as taken (a lift, so that a button pressed
// before the hold lets go without giving its key).
enum class GestureFate { goesOn = 0, stops = 1, goesOnTaken = 2 };

struct GestureVerdict {
    GestureFate fate;
    HoldStep step;
};

class Hold {
  public:
    // A wait on the game's clock begins at `now`, `length` long.
    HoldStep timedWaitBegins(Micros now, Micros length);
    // The wait is over (at its end, ended by a key, or interrupted); a hold
    // of it ends with it.
    void waitEnds();
    // The player looked away for `why` (`on`), or came back from it.
    HoldStep away(Away why, bool on);
    // A key, a click, a tap or a pad's button at `now`.
    HoldStep input(Micros now);
    // A part of a click or a tap: its press is input, and the rest of the
    // gesture that went on stays with the hold too.
    GestureVerdict gesture(GesturePart part, Micros now);

    bool held() const { return held_; }
    bool playerAway() const { return away_ != 0; }
    // When the timed wait ends; none while held, or without one.
    std::optional<Micros> deadline() const;

  private:
    unsigned away_ = 0;     // the Away reasons that hold now
    bool waiting_ = false;  // a timed wait is on
    Micros length_ = 0;
    Micros deadline_ = 0;
    bool held_ = false;
    bool swallowing_ = false;  // the rest of the gesture that went on
};

}  // namespace crawlie
