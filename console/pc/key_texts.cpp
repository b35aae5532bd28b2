// The PC's codes of keys held with Shift, Alt or Ctrl and of the function
// keys, shared by every front end.
#include "console/pc/key_texts.h"

#include <string_view>

namespace crawlie {

namespace {

// The rules below answer in key numbers (keyNumber); the texts are made once.
constexpr int kNone = -1;
constexpr int extended(int scanCode) { return 256 + scanCode; }

// The main block's shifted characters on a US keyboard, over the unshifted.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";

// The grey keys' codes in pc_key order, and the keypad's 0-9 and point read
// as the cursor block (Num Lock off).
constexpr int kGreyScan[] = {scan::kUp,     scan::kDown,    scan::kLeft, scan::kRight,
                             scan::kInsert, scan::kDelete,  scan::kHome, scan::kEnd,
                             scan::kPageUp, scan::kPageDown};
constexpr int kKeypadScan[] = {scan::kInsert, scan::kEnd,     scan::kDown,  scan::kPageDown,
                               scan::kLeft,   scan::kKeypad5, scan::kRight, scan::kHome,
                               scan::kUp,     scan::kPageUp,  scan::kDelete};

// A main-block key with Shift, as a US keyboard types it.
int shifted(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    auto at = kUnshifted.find(static_cast<char>(c));
    return at == std::string_view::npos ? c : kShifted[at];
}

int greyNumber(int plain, Held held) {
    if (held.alt) return plain == scan::kKeypad5 ? kNone : extended(plain + scan::kAltGreyKey);
    return extended(held.ctrl ? ctrlScan(plain) : plain);
}

int functionNumber(int n, Held held) {
    // F1 of each row of ten: plain, Shift, Ctrl, Alt; F11 and F12 come in
    // pairs in the same order.
    static constexpr int kF1Of[] = {scan::kF1, 84, 94, 104};
    int row = held.alt ? 3 : held.ctrl ? 2 : held.shift ? 1 : 0;
    if (n <= 10) return extended(kF1Of[row] + n - 1);
    return extended(scan::kF11 + 2 * row + n - 11);
}

// Alt with a character: its Alt code; Alt+Space is a space.
int altNumber(unsigned char c) {
    if (c == 0x1b) return extended(scan::kAltEsc);
    if (c == ' ') return ' ';
    int code = altScan(c);
    return code ? extended(code) : kNone;
}

int ctrlNumber(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    switch (c) {
        case '[':
            return 0x1b;
        case '\\':
            return 0x1c;
        case ']':
            return 0x1d;
        case '6':
            return 0x1e;
        case '-':
            return 0x1f;
        case '2':
            return extended(scan::kCtrl2);
        case ' ':
            return ' ';
        case '\r':
            return '\n';  // Ctrl+Enter is a line feed, not Enter
        case '\b':
            return 0x7f;
        default:
            return kNone;  // Ctrl+0, Ctrl+. and the rest give the PC nothing
    }
}

}  // namespace

int keyNumber(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') return extended(static_cast<unsigned char>(key[1]));
    return key.size() == 1 ? static_cast<unsigned char>(key[0]) : kNone;
}

std::string keyTextOf(int number) {
    if (number < 0) return "";
    if (number >= 256) return extendedKey(number - 256);
    return std::string(1, static_cast<char>(number));
}

// The cursor block: 71-83 but for the keypad's -, 5 and + (74, 76, 78).
bool isGreyKey(int code) {
    return code >= scan::kHome && code <= scan::kDelete && code != 74 && code != scan::kKeypad5 &&
           code != 78;
}

// The PC's Ctrl with a grey key: codes of their own.
int ctrlScan(int plain) {
    switch (plain) {
        case scan::kHome:
            return 119;
        case scan::kUp:
            return 141;
        case scan::kPageUp:
            return 132;
        case scan::kLeft:
            return 115;
        case scan::kRight:
            return 116;
        case scan::kEnd:
            return 117;
        case scan::kDown:
            return 145;
        case scan::kPageDown:
            return 118;
        case scan::kInsert:
            return 146;
        case scan::kDelete:
            return 147;
        case scan::kKeypad5:
            return 143;
        default:
            return plain;
    }
}

// The PC's Alt code of a character key (US layout: Alt+! is Alt+1), 0 if none.
int altScan(unsigned char c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr int kRowStart[] = {16, 30, 43};
    if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 10 && c != 13) c = 'a' + c - 1;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (auto at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos)
        c = kUnshifted[at];
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    switch (c) {
        case '0':
            return 129;
        case '-':
            return 130;
        case '=':
            return 131;
        case '\r':
        case '\n':
            return scan::kAltEnter;
        case '\t':
            return scan::kAltTab;
        case 0x7f:
        case 0x08:
            return scan::kAltBackspace;
        default:
            break;
    }
    for (int row = 0; row < 3; ++row)
        if (auto at = kRows[row].find(static_cast<char>(c)); at != std::string_view::npos)
            return kRowStart[row] + static_cast<int>(at);
    return 0;
}

std::string greyKey(int plain, Held held) { return keyTextOf(greyNumber(plain, held)); }

std::string functionKey(int n, Held held) { return keyTextOf(functionNumber(n, held)); }

int functionKeyNumber(int code) {
    if (code >= scan::kF1 && code < scan::kF1 + 10) return code - scan::kF1 + 1;
    if (code >= 84 && code <= 113) return (code - 84) % 10 + 1;
    if (code >= scan::kF11 && code <= 140) return (code - scan::kF11) % 2 + 11;
    return 0;
}

// Alt held with a key already decoded: an extended key of its own, the key
// itself, or none.
std::string withAlt(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        int code = static_cast<unsigned char>(key[1]);
        if (isGreyKey(code) || code == scan::kKeypad5) return greyKey(code, Held{.alt = true});
        if (int n = functionKeyNumber(code)) return functionKey(n, Held{.alt = true});
        return key;
    }
    return key.size() == 1 ? keyTextOf(altNumber(static_cast<unsigned char>(key[0]))) : "";
}

std::string withCtrl(char c) { return keyTextOf(ctrlNumber(c)); }

int pcKeyNumber(int key, Held held) {
    using namespace pc_key;
    if (key >= kUp && key <= kPageDown) return greyNumber(kGreyScan[key - kUp], held);
    if (key >= kF1 && key <= kLast) return functionNumber(key - kF1 + 1, held);
    if (key >= kKeypad0 && key <= kKeypadPoint) {
        // Num Lock types the digits, and Shift turns it round; with Ctrl or
        // Alt the keypad is the cursor block whatever Num Lock says.
        if (!held.ctrl && !held.alt && held.numLock != held.shift)
            return key == kKeypadPoint ? '.' : '0' + key - kKeypad0;
        return greyNumber(kKeypadScan[key - kKeypad0], held);
    }
    if (key >= kKeypadPlus && key <= kKeypadSlash)
        return held.ctrl || held.alt ? kNone : "+-*/"[key - kKeypadPlus];
    if (key == kKeypadEnter) key = '\r';  // as Enter, with every modifier
    bool named = key == '\r' || key == '\b' || key == '\t' || key == 0x1b;
    if (!named && (key < 0x20 || key >= 0x7f)) return kNone;
    if (held.alt) return altNumber(static_cast<unsigned char>(key));
    if (held.ctrl) return key == 0x1b || key == '\t' ? key : ctrlNumber(static_cast<char>(key));
    return held.shift ? shifted(key) : key;
}

std::string pcKeyText(int key, Held held) { return keyTextOf(pcKeyNumber(key, held)); }

}  // namespace crawlie
