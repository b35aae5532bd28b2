// The terminal while the game runs: curses on, keys unbuffered and silent,
// cursor hidden, library chatter on stderr kept off the screen; and the
// exact terminal the player had, given back on every way out.
#pragma once

#include <string>

namespace crawlie::game_mode {

// The largest terminal the game lays itself out in (a bigger one gets the
// screen in this much of it): curses keeps every cell three times over.
constexpr int kMostLines = 500, kMostColumns = 1000;

struct WindowSize {
    int height, width;  // in rows and columns
};

// The window's size as the terminal reports it (TIOCGWINSZ), within the
// largest the game lays itself out in; {0, 0} when it reports none.
WindowSize windowSize();

// Why this terminal cannot show the game ("" when it can), as a sentence
// for the player: standard input and output must be a terminal whose type
// curses knows, with colours. An unknown type of a known family (xterm-*,
// screen-*, tmux-*, rxvt-*) is played with that family's common entry.
std::string unusableReason();

// Whether the glyphs go out as UTF-8: unless the locale names another
// character set, where they are ASCII and the terminal's line drawing.
bool utf8();

// Whether that was a guess, the locale saying nothing of a character set
// (C, POSIX, unset): the terminal is then asked.
bool localeSaysNothing();

// The terminal was asked to grow from `height` x `width` (in rows and
// columns) to the size given; if it still has that size on the way out,
// it is asked back to the old one.
void restoreSizeOnLeave(int height, int width, int grownHeight, int grownWidth);

// Enters game mode. False (with the reason) if curses would not start.
bool enter(std::string& whyNot);

// Gives the terminal back as it was; harmless when not in game mode. Also
// run at exit and from std::terminate, so a crash leaves a usable terminal.
// After a signal that ends the game the terminal has a second from the
// signal to take its settings back; one that reads nothing is left as it is.
void leave();

// One line on standard error once the terminal is given back. After a
// signal that ends the game, a terminal that reads nothing does not hold
// the game: the line is dropped once the second is up.
void tellPlayer(const std::string& line);

// Ctrl+Z: gives the terminal back, stops, and re-enters game mode once the
// game is continued. The caller redraws everything.
void suspend();

// After a SIGCONT the game did not ask for: game mode again.
void resume();

bool active();

}  // namespace crawlie::game_mode
