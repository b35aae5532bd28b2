// What a platform has to offer the console: a monotonic clock to sleep on,
// keys, a place to show the finished screen and a speaker. Four back ends
// implement it: the terminal, the window, the web page and the in-memory one
// the tests drive; game code never sees it.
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

class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;

    virtual Micros now() = 0;
    // Sleeps until `when`; may return early when an interruption arrives.
    virtual void sleepUntil(Micros when) = 0;
    // Blocks until a key may be waiting or an interruption arrives. Never
    // spins.
    virtual void awaitInput() = 0;
    // The oldest waiting key as its key text (see Console::pollKey), if any.
    virtual std::optional<std::string> nextKey() = 0;
    // Makes the screen visible as it stands; `blanked` shows nothing new.
    virtual void show(const ScreenGrid& screen, bool blanked) = 0;
    // A square-wave tone that starts at `start` on the clock above.
    virtual void startTone(const Tone& tone) = 0;
    // Tones may start from `when` on: the speaker should be ready by then.
    virtual void tonesFrom(Micros when) = 0;
    virtual Interruption interruption() = 0;

    // Waits until `when`, or less when a key may be waiting or an
    // interruption arrives: a back end that wraps another wakes for its
    // viewer's keys with it.
    virtual void awaitInputUntil(Micros when) { sleepUntil(when); }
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
