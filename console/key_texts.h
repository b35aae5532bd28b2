// The key texts every front end gives the game: one character, or code 0
// followed by the PC's scan code for the arrows, Ins, Del and the keypad.
#pragma once

#include <string>

namespace crawlie {

// Scan codes of the extended keys, as the game compares them.
namespace scan {
constexpr char kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
               kPageDown = 81, kInsert = 82, kDelete = 83;
}

// The key text of an extended key: code 0 followed by its scan code.
inline std::string extendedKey(char scanCode) { return std::string{'\0', scanCode}; }

}  // namespace crawlie
