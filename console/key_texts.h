// The key texts every front end gives the game: one character, or code 0
// followed by the PC's scan code for the arrows, Ins, Del, the keypad and
// the keys held with Alt or Ctrl that have codes of their own.
#pragma once

#include <string>

namespace crawlie {

// Scan codes of the extended keys, as the game compares them.
namespace scan {
constexpr int kAltEsc = 1, kAltBackspace = 14, kAltEnter = 28, kAltSpace = 57, kHome = 71, kUp = 72,
              kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
              kInsert = 82, kDelete = 83, kAltTab = 165;
// Alt with a grey key (an arrow, Ins, Del, Home, End, PgUp, PgDn) adds this.
constexpr int kAltGreyKey = 80;
}  // namespace scan

// The key text of an extended key: code 0 followed by its scan code.
inline std::string extendedKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// The grey keys: the arrows, Ins, Del, Home, End, PgUp and PgDn.
bool isGreyKey(int code);

// The PC's code for Ctrl with a grey key; any other code stays itself.
int ctrlScan(int plain);

// The PC's Alt code of a character key (US layout: Alt+! is Alt+1), 0 if none.
int altScan(unsigned char c);

// Alt held with a key already decoded: an extended key of its own, or none
// (the empty text).
std::string withAlt(const std::string& key);

}  // namespace crawlie
