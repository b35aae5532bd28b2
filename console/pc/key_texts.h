// The key texts every front end gives the game: one character, or code 0
// followed by the PC's scan code for the arrows, Ins, Del, the keypad, the
// function keys and the keys held with Alt or Ctrl that have codes of their own.
#pragma once

#include <string>

namespace crawlie {

// Scan codes of the extended keys, as the game compares them.
namespace scan {
constexpr int kAltEsc = 1, kCtrl2 = 3, kAltBackspace = 14, kAltEnter = 28, kF1 = 59, kHome = 71,
              kUp = 72, kPageUp = 73, kLeft = 75, kKeypad5 = 76, kRight = 77, kEnd = 79, kDown = 80,
              kPageDown = 81, kInsert = 82, kDelete = 83, kF11 = 133, kAltTab = 165;
// Alt with a grey key (an arrow, Ins, Del, Home, End, PgUp, PgDn) adds this.
constexpr int kAltGreyKey = 80;
}  // namespace scan

// The modifier keys held with a key, and Num Lock. The PC looks at Alt
// first, then Ctrl, then Shift: Ctrl+Shift+F1 is Ctrl+F1.
struct Held {
    bool shift = false, ctrl = false, alt = false, numLock = false;
};

// The keys of the PC's keyboard, by where they sit. A key of the main block
// is named by what it types unshifted on a US keyboard: 'a', '8', '[', ' ',
// and '\r' Enter, '\b' Backspace, '\t' Tab, '\x1b' Esc. The others are
// numbered from 256, in this order (the page names them in the same order).
namespace pc_key {
constexpr int kUp = 256, kDown = 257, kLeft = 258, kRight = 259, kInsert = 260, kDelete = 261,
              kHome = 262, kEnd = 263, kPageUp = 264, kPageDown = 265;
// Keypad 0-9 are kKeypad0 + n; then its point, Enter, +, -, * and /.
constexpr int kKeypad0 = 266, kKeypadPoint = 276, kKeypadEnter = 277, kKeypadPlus = 278,
              kKeypadMinus = 279, kKeypadTimes = 280, kKeypadSlash = 281;
// F1-F12 are kF1 + n - 1.
constexpr int kF1 = 282, kLast = 293;
}  // namespace pc_key

// What the PC gives the game for a key (a pc_key, or a main-block key by
// its character) with the modifiers and Num Lock: one character, code 0 and
// a scan code, or none (the empty text). This is the one table every front
// end asks; the keypad's digits need Num Lock on, or Shift with it off.
std::string pcKeyText(int key, Held held);
int pcKeyNumber(int key, Held held);  // the same as a key number

// The key text of an extended key: code 0 followed by its scan code.
inline std::string extendedKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// A key text as one number, as the page's scripts take it: the character's
// code, or 256 plus the scan code of an extended key; -1 for none.
int keyNumber(const std::string& key);
std::string keyTextOf(int number);

// The grey keys: the arrows, Ins, Del, Home, End, PgUp and PgDn.
bool isGreyKey(int code);

// The PC's code for Ctrl with a grey key; any other code stays itself.
int ctrlScan(int plain);

// A grey key held with modifiers. Shift changes nothing (Shift+Up is Up, and
// steers); Ctrl and Alt give codes of their own. Keypad 5 with Num Lock off
// (kKeypad5) reads as the cursor block's middle: with Alt it is none, as
// Alt with the keypad types a character by its number.
std::string greyKey(int plain, Held held);

// Function key `n` (1-12) held with modifiers: F1-F10 are 59-68, Shift 84-93,
// Ctrl 94-103, Alt 104-113; F11 and F12 are 133 and 134, then 135-140.
std::string functionKey(int n, Held held);

// Which function key (1-12) a scan code belongs to, with any modifier; 0 for
// other codes.
int functionKeyNumber(int code);

// The PC's Alt code of a character key (US layout: Alt+! is Alt+1), 0 if none.
int altScan(unsigned char c);

// Alt held with a key already decoded: an extended key of its own, the key
// itself (Alt+Space is a space), or none (the empty text).
std::string withAlt(const std::string& key);

// Ctrl held with a character key, named by its unshifted character on the US
// layout ('a'-'z', '[', '2', ' ', '\r' for Enter, '\b' for Backspace ...):
// the PC's code, or none (the empty text) where it has none, as for Ctrl+0.
std::string withCtrl(char c);

}  // namespace crawlie
