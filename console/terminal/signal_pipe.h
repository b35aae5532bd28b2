// The signals that reach the game (Ctrl+C, Ctrl+\, Ctrl+Z, hangup, terminate,
// a resized window, continue): the handlers only note them and wake the back
// end's waits through a pipe; the back end acts on them in its own time. A
// signal that ends the game also silences the game's output at once, so that
// a terminal that has stopped reading cannot hold the game.
#pragma once

#include <cstdint>

namespace crawlie::signals {

struct Pending {
    bool interrupted = false;  // SIGINT
    bool hungUp = false;       // SIGHUP
    bool terminated = false;   // SIGTERM
    bool quit = false;         // SIGQUIT
    bool stopped = false;      // SIGTSTP
    bool continued = false;    // SIGCONT
    bool resized = false;      // SIGWINCH
    bool any() const {
        return interrupted || hungUp || terminated || quit || stopped || continued || resized;
    }
};

// Installs the handlers (keeping the old ones for uninstall). False if the
// wake-up pipe could not be made.
bool install();
void uninstall();

// Becomes readable when a signal has arrived; waits poll it with stdin.
int wakeFd();

// The signals noted since the last call; empties the pipe when any were.
Pending take();

// Whether any signal was noted since the last take.
bool arrived();

// Empties the pipe: for a wait that found it readable with nothing noted
// (the byte of a signal already taken).
void clearWake();

// From the first signal that ends the game (SIGINT, SIGHUP, SIGTERM,
// SIGQUIT) on, `fd` writes to /dev/null: a write blocked on a terminal that
// reads nothing returns, and what the game still draws goes nowhere. -1
// stops it.
void silenceOnEnding(int fd);

// When the first signal that ends the game arrived, in microseconds on the
// monotonic clock; 0 while none has.
std::int64_t endingSince();

// Stops the game's whole job (its process group) the way Ctrl+Z would
// without the game's handler, and returns once it is continued.
void stopNow();

}  // namespace crawlie::signals
