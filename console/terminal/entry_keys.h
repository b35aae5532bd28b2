// The key strings of the terminal type's own entry, so that whatever its
// terminal sends for the keys the game knows is always understood.
#pragma once

#include <vector>

#include "console/terminal/key_decoder.h"

namespace crawlie {

// Read from the entry curses has loaded. The cursor keys, Ins, Del, Enter
// and F1-F12 come before the built-in table; the keypad's strings only fill in
// sequences the built-in table has no key for.
std::vector<KeyString> entryKeyStrings();

// Whether the terminal says that it sends Alt with a key as ESC and the
// key: its entry has a meta key (`km`), or it is the Linux console with
// its meta mode on the escape prefix.
bool sendsAltByEscape();

}  // namespace crawlie
