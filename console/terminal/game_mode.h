// The terminal while the game runs: curses on, keys unbuffered and silent,
// cursor hidden, library chatter on stderr kept off the screen; and the
// exact terminal the player had, given back on every way out.
#pragma once

#include <string>

namespace crawlie::game_mode {

// Why this terminal cannot show the game ("" when it can): standard input
// and output must be a terminal whose type curses knows, with colours.
std::string unusableReason();

// Enters game mode. False (with the reason) if curses would not start.
bool enter(std::string& whyNot);

// Gives the terminal back as it was; harmless when not in game mode. Also
// run at exit and from std::terminate, so a crash leaves a usable terminal.
void leave();

// Ctrl+Z: gives the terminal back, stops, and re-enters game mode once the
// game is continued. The caller redraws everything.
void suspend();

// After a SIGCONT the game did not ask for: game mode again.
void resume();

bool active();

}  // namespace crawlie::game_mode
