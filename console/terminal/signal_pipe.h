// The signals that reach the game (Ctrl+C, Ctrl+Z, hangup, terminate, a
// resized window, continue): the handlers only note them and wake the
// back end's waits through a pipe; the back end acts on them in its own time.
#pragma once

namespace crawlie::signals {

struct Pending {
    bool interrupted = false;  // SIGINT
    bool hungUp = false;       // SIGHUP
    bool terminated = false;   // SIGTERM
    bool stopped = false;      // SIGTSTP
    bool continued = false;    // SIGCONT
    bool resized = false;      // SIGWINCH
    bool any() const {
        return interrupted || hungUp || terminated || stopped || continued || resized;
    }
};

// Installs the handlers (keeping the old ones for uninstall). False if the
// wake-up pipe could not be made.
bool install();
void uninstall();

// Becomes readable when a signal has arrived; waits poll it with stdin.
int wakeFd();

// The signals noted since the last call; empties the pipe.
Pending take();

// Stops the process the way Ctrl+Z would without the game's handler, and
// returns once it is continued.
void stopNow();

}  // namespace crawlie::signals
