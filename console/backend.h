// What a platform has to offer the console: a monotonic clock to wait on,
// keys, a place to show the finished screen and a speaker. Six back ends
// implement it: the terminal, the window and the web page; the in-memory one
// the tests drive; and two that wrap another and pass its calls on
// (forwarding_backend.h), the recording of a run and the playing of a
// replay. Game code never sees any of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/screen.h"
#include "console/timing.h"

namespace crawlie {

// What the player's keys do at this moment of the game, for a front end
// that names them beside the screen.
enum class KeysNow {
    title,           // SPACE plays, ? or / shows the instructions, ESC leaves
    instructions,    // SPACE goes on, ESC leaves
    play,            // steering, SPACE pauses
    paused,          // any key goes on
    continuePrompt,  // SPACE plays the world again, ESC asks to leave
    exitQuestion,    // SPACE plays on, ESC leaves
    gameOver         // ENTER starts a new game, ESC asks to leave
};

// What happens in the game that a front end may mark in its own way, beside
// the screen and the speaker: a phone buzzes at a crash.
enum class GameEvent {
    crash  // the worm ran into something: told as the crash tone starts
};

// Why the program must stop at once, whatever state the game is in.
enum class Interruption {
    none,
    breakKey,  // Ctrl+Break (Ctrl+C here): exit status 130
    hangup,    // the terminal went away: 129
    quit,      // Ctrl+\ in the terminal: 131
    terminate  // asked to stop: 143
};

// What a wait waits for: a time on the clock, a key, or whichever of the
// two comes first. Made only by the three below, so a wait that a key does
// not end always has its deadline.
struct Wait {
    static constexpr Wait until(Micros when) { return Wait(when, false); }
    static constexpr Wait forKey() { return Wait(std::nullopt, true); }
    static constexpr Wait forKeyUntil(Micros when) { return Wait(when, true); }

    std::optional<Micros> deadline;  // none: as long as it takes
    bool endsAtKey;                  // a waiting key ends it too
    bool operator==(const Wait&) const = default;

  private:
    constexpr Wait(std::optional<Micros> when, bool key) : deadline(when), endsAtKey(key) {}
};

class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;

    virtual Micros now() = 0;
    // Returns once the deadline has come, a key is waiting (where the wait
    // ends at one) or an interruption arrives; it may also return before
    // (a back end that wraps another wakes for its viewer's keys), and the
    // console then looks again. Never spins.
    virtual void wait(const Wait& what) = 0;
    // The oldest waiting key as its key text (see Console::pollKey), if any.
    virtual std::optional<std::string> nextKey() = 0;
    // Makes the screen visible as it stands. `changed` holds the rows
    // written since the last show (all of them at the first): every other
    // row is as it was then, so a back end that compares need look at
    // these alone. A back end that wraps another passes both on.
    virtual void show(const ScreenGrid& screen, RowSet changed) = 0;
    // A square-wave tone, placed on the clock above.
    virtual void startTone(const Tone& tone) = 0;
    // Tones may start from `when` on: the speaker should be ready by then.
    virtual void tonesFrom(Micros when) = 0;
    virtual Interruption interruption() = 0;

    // The seed the title chose from how long it waited. A back end that
    // plays a recorded run gives the recorded seed instead.
    virtual double chooseSeed(double titleSeed) { return titleSeed; }
    // Words about the run that are not the game's screen (a replay names
    // the keys that steer it): shown where the front end has room for
    // them, or not at all. Empty takes them away.
    virtual void caption(const std::string& words) { (void)words; }
    // The game has come to a moment where its keys do something else.
    virtual void keysNow(KeysNow keys) { (void)keys; }
    // Something happened in the game that the front end may mark.
    virtual void gameEvent(GameEvent event) { (void)event; }
};

}  // namespace crawlie
