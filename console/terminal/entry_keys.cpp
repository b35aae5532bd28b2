// Key strings from terminfo, by capability name.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/entry_keys.h"

#include <curses.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

namespace crawlie {
namespace {

std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    return value;
}

// What the built-in sequences make of `bytes` typed alone.
std::vector<std::string> builtInKeys(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed(bytes, keys);
    decoder.elapsed(KeyDecoder::kEscapeWait, keys);
    return keys;
}

}  // namespace

std::vector<KeyString> entryKeyStrings() {
    struct Named {
        const char* name;
        std::string key;
    };
    const Named gameKeys[] = {{"kcuu1", extendedKey(scan::kUp)},
                              {"kcud1", extendedKey(scan::kDown)},
                              {"kcub1", extendedKey(scan::kLeft)},
                              {"kcuf1", extendedKey(scan::kRight)},
                              {"kich1", extendedKey(scan::kInsert)},
                              {"kdch1", extendedKey(scan::kDelete)},
                              {"kent", "\r"}};
    // The keypad's corners as the PC's keypad with Num Lock off, and the
    // keys ncurses names for the rest of it.
    const Named keypad[] = {{"ka1", extendedKey(scan::kHome)},
                            {"ka3", extendedKey(scan::kPageUp)},
                            {"kc1", extendedKey(scan::kEnd)},
                            {"kc3", extendedKey(scan::kPageDown)},
                            {"kpZRO", "0"},
                            {"kpDOT", "."},
                            {"kpADD", "+"},
                            {"kpSUB", "-"},
                            {"kpMUL", "*"},
                            {"kpDIV", "/"}};
    std::vector<KeyString> strings;
    for (const auto& k : gameKeys)
        if (std::string bytes = capability(k.name); !bytes.empty())
            strings.push_back({bytes, k.key});
    // F1-F12 as the entry names them, unless the string is already one of
    // the keys above. Entries disagree on what kf13 and above are (xterm's
    // Shift+F1, the console's Shift+F3), so those are left to the built-in
    // table.
    for (int n = 1; n <= 12; ++n) {
        std::string bytes = capability(("kf" + std::to_string(n)).c_str());
        bool taken = false;
        for (const auto& s : strings) taken = taken || s.bytes == bytes;
        if (!bytes.empty() && !taken) strings.push_back({bytes, functionKey(n, {})});
    }
    for (const auto& k : keypad)
        if (std::string bytes = capability(k.name); !bytes.empty() && builtInKeys(bytes).empty())
            strings.push_back({bytes, k.key});
    return strings;
}

bool sendsAltByEscape() {
    if (tigetflag("km") > 0) return true;
    // Elsewhere than on the console the request fails.
    int metaMode = 0;
    return ioctl(STDIN_FILENO, KDGKBMETA, &metaMode) == 0 && metaMode == K_ESCPREFIX;
}

}  // namespace crawlie
