// The PC's codes of keys held with Alt or Ctrl, shared by every front end.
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
        case ' ':
            return scan::kAltSpace;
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

// Alt held with a key already decoded: an extended key of its own, or none.
std::string withAlt(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        int code = static_cast<unsigned char>(key[1]);
        return isGreyKey(code) ? extendedKey(code + scan::kAltGreyKey) : key;
    }
    if (key == "\x1b") return extendedKey(scan::kAltEsc);
    int code = key.size() == 1 ? altScan(static_cast<unsigned char>(key[0])) : 0;
    return code ? extendedKey(code) : "";
}

}  // namespace crawlie
