// What a terminal shows of the game's screen, compared with the screen the
// game showed, cell for cell: the glyph and the colours the player sees
// (a bright colour on an 8-colour terminal is the base colour in bold, an
// exact colour is the adapter's), a full block drawn as a blank in its
// colour, a blinking cell in either half of its blink, and black margins.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "tests/terminal/real_terminals.h"

namespace crawlie::judges {

// Where the 40 x 25 screen lands on a terminal: centred, two terminal
// columns a cell from 80 columns on.
struct Placement {
    int top, left, width;
};
Placement placementOn(int rows, int columns);

// The PC colour (0-15) a terminal colour shows, -1 for the terminal's
// default and -2 for one the adapter has not.
int pcForeground(const TerminalCell& cell);
int pcBackground(const TerminalCell& cell);

// What differs, a cell to a line (the first few); "" when the terminal
// shows `screen`. `captionRow`: the line under the screen holds words of
// its own (a replay's keys) and is not compared.
std::string differences(const TerminalScreen& shown, const ScreenGrid& screen,
                        bool captionRow = false);

// Whether the terminal shows the screen's glyphs, whatever their colours.
bool showsGlyphs(const TerminalScreen& shown, const ScreenGrid& screen);

// The game's screen as the terminal shows it, as text, for messages.
std::string gameText(const TerminalScreen& shown);

}  // namespace crawlie::judges
