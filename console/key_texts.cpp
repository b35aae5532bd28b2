// The PC's codes of keys held with Shift, Alt or Ctrl and of the function
// keys, shared by every front end.
#include "console/key_texts.h"

#include <string_view>

namespace crawlie {

bool isGreyKey(int code) { return code >= scan::kHome && code <= scan::kDelete; }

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
        default:
            return plain;
    }
}

// The PC's Alt code of a character key (US layout: Alt+! is Alt+1), 0 if none.
int altScan(unsigned char c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr int kRowStart[] = {16, 30, 43};
    static constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
    static constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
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

std::string greyKey(int plain, Held held) {
    if (held.alt) return extendedKey(plain + scan::kAltGreyKey);
    if (held.ctrl) return extendedKey(ctrlScan(plain));
    return extendedKey(plain);
}

std::string functionKey(int n, Held held) {
    // F1 of each row of ten: plain, Shift, Ctrl, Alt; F11 and F12 come in
    // pairs in the same order.
    static constexpr int kF1Of[] = {scan::kF1, 84, 94, 104};
    int row = held.alt ? 3 : held.ctrl ? 2 : held.shift ? 1 : 0;
    if (n <= 10) return extendedKey(kF1Of[row] + n - 1);
    return extendedKey(scan::kF11 + 2 * row + n - 11);
}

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
        if (isGreyKey(code)) return extendedKey(code + scan::kAltGreyKey);
        if (int n = functionKeyNumber(code)) return functionKey(n, Held{.alt = true});
        return key;
    }
    if (key == "\x1b") return extendedKey(scan::kAltEsc);
    if (key == " ") return key;  // the PC gives Alt+Space as a space
    int code = key.size() == 1 ? altScan(static_cast<unsigned char>(key[0])) : 0;
    return code ? extendedKey(code) : "";
}

std::string withCtrl(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    switch (c) {
        case '[':
            return "\x1b";
        case '\\':
            return "\x1c";
        case ']':
            return "\x1d";
        case '6':
            return "\x1e";
        case '-':
            return "\x1f";
        case '2':
            return extendedKey(scan::kCtrl2);
        case ' ':
            return " ";
        case '\r':
            return "\n";  // Ctrl+Enter is a line feed, not Enter
        case '\b':
            return "\x7f";
        default:
            return "";  // Ctrl+0, Ctrl+. and the rest give the PC nothing
    }
}

}  // namespace crawlie
