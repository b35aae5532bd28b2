// The keyboard's byte sequences: ECMA-48 control sequences (ESC [ ...),
// the keypad's and function keys' ESC O forms, rxvt's, st's and the Linux
// console's own forms, Alt as an ESC before a key, and plain characters.
#include "console/terminal/key_decoder.h"

#include <optional>

namespace crawlie {
namespace {

constexpr unsigned char kEsc = 0x1b;
// Longer parameter strings than this are no key the game knows.
constexpr std::size_t kMaxParams = 16;

bool isParamOrIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x3f; }
bool isFinal(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

// Splits "1;5" into numbers; nullopt for anything but digits and ';'
// (private forms such as "<0;3;4" or "?1" are reports, not keys).
std::optional<std::vector<int>> numbers(const std::string& params) {
    std::vector<int> out{0};
    for (char c : params) {
        if (c == ';') {
            out.push_back(0);
        } else if (c >= '0' && c <= '9') {
            out.back() = out.back() * 10 + (c - '0');
            if (out.back() > 9999) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Cursor and editing keys by their final letter (ESC [ A and ESC O A alike).
int letterScan(unsigned char final) {
    switch (final) {
        case 'A':
            return scan::kUp;
        case 'B':
            return scan::kDown;
        case 'C':
            return scan::kRight;
        case 'D':
            return scan::kLeft;
        case 'H':
            return scan::kHome;
        case 'F':
            return scan::kEnd;
        case 'E':
        case 'G':  // keypad 5 with Num Lock off (G on the Linux console)
            return scan::kKeypad5;
        default:
            return 0;
    }
}

// ESC [ n ~ forms of the editing block and the keypad with Num Lock off.
int tildeScan(int n) {
    switch (n) {
        case 1:
        case 7:
            return scan::kHome;
        case 2:
            return scan::kInsert;
        case 3:
            return scan::kDelete;
        case 4:
        case 8:
            return scan::kEnd;
        case 5:
            return scan::kPageUp;
        case 6:
            return scan::kPageDown;
        default:
            return 0;  // function keys
    }
}

// An xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (Meta is
// Alt to the game).
Held heldOf(int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    return Held{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & (2 | 8)) != 0};
}

// A grey key with an xterm modifier parameter, as the PC gives it: Shift
// alone leaves it the plain key.
std::string modifiedKey(int plain, int modifier) {
    if (plain == 0) return "";
    return greyKey(plain, heldOf(modifier));
}

// ESC [ n ~ forms of the function keys: F1-F5 are 11-15 (rxvt; xterm's F5
// is 15), F6-F10 17-21, F11 and F12 23 and 24. What xterm calls F13-F20
// (25, 26, 28, 29, 31-34) is what rxvt and the Linux console send for
// Shift+F3-F10; their Shift+F1 and F2 are F11 and F12 again.
struct FunctionKey {
    int n = 0;
    bool shifted = false;
};
FunctionKey tildeFunctionKey(int n) {
    static constexpr int kFirst[] = {11, 17, 23, 25, 28, 31};
    static constexpr int kLast[] = {15, 21, 24, 26, 29, 34};
    static constexpr int kFKey[] = {1, 6, 11, 3, 5, 7};
    for (int group = 0; group < 6; ++group)
        if (n >= kFirst[group] && n <= kLast[group])
            return {kFKey[group] + n - kFirst[group], group >= 3};
    return {};
}

// Any ESC [ n ~ key (the editing block or a function key) with modifiers.
std::string tildeKey(int n, Held held) {
    if (int grey = tildeScan(n)) return greyKey(grey, held);
    FunctionKey f = tildeFunctionKey(n);
    if (f.n == 0) return "";
    held.shift = held.shift || f.shifted;
    return functionKey(f.n, held);
}

// F1-F4 by their final letter, in ESC O P and ESC [ 1 ; 2 P alike.
int letterFunctionKey(unsigned char final) {
    return final >= 'P' && final <= 'S' ? final - 'P' + 1 : 0;
}

// The keypad in application mode, Num Lock on: ESC O p is 0 and so on.
std::string applicationKeypadKey(unsigned char final) {
    if (final >= 'p' && final <= 'y') return std::string(1, static_cast<char>('0' + final - 'p'));
    switch (final) {
        case 'n':
            return ".";
        case 'M':
            return "\r";
        case 'k':
            return "+";
        case 'm':
            return "-";
        case 'j':
            return "*";
        case 'o':
            return "/";
        case 'X':
            return "=";
        default:
            return "";
    }
}

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<KeyString>& entryKeys, bool altByEscape)
    : altByEscape_(altByEscape) {
    for (const auto& k : entryKeys)
        if (k.bytes.size() >= 2 && k.bytes[0] == '\x1b') entryKeys_[k.bytes] = k.key;
}

void KeyDecoder::reset() {
    state_ = State::ground;
    alt_ = escAlone_ = false;
    sequence_.clear();
    params_.clear();
}

bool KeyDecoder::waitingForMore() const {
    return state_ == State::escape ||
           ((state_ == State::csi || state_ == State::ss3) && sequence_.size() == 2);
}

void KeyDecoder::feed(std::string_view read, std::vector<std::string>& keys) {
    if (state_ == State::escape) escAlone_ = true;  // the last read ended on it
    for (unsigned char b : read) {
        if (state_ != State::ground && sequence_.size() < kMaxParams + 4)
            sequence_ += static_cast<char>(b);
        switch (state_) {
            case State::ground:
                ground(b, keys);
                break;
            case State::escape:
                escape(b, keys);
                break;
            case State::csi:
            case State::ss3:
                if (b == '$' && state_ == State::csi && !params_.empty() && numbers(params_)) {
                    finish(csiKey(b), keys);  // rxvt's Shift: ESC [ 2 $
                } else if (isParamOrIntermediate(b)) {
                    if (params_.size() < kMaxParams)
                        params_ += static_cast<char>(b);
                    else
                        params_ = "?";  // too long to be a key: dropped at its end
                } else if (isFinal(b)) {
                    if (state_ == State::csi && params_.empty() && b == '[') {
                        state_ = State::console;  // console function keys: ESC [ [ A
                    } else {
                        finish(state_ == State::csi ? csiKey(b) : ss3Key(b), keys);
                    }
                } else {
                    // A control or non-ASCII byte cannot be inside a sequence:
                    // the broken sequence is dropped and the byte read as itself.
                    state_ = State::ground;
                    ground(b, keys);
                }
                break;
            case State::console:  // ESC [ [ A-E: F1-F5
                finish(b >= 'A' && b <= 'E' ? functionKey(b - 'A' + 1, {}) : "", keys);
                break;
        }
    }
}

void KeyDecoder::elapsed(std::int64_t sinceLastRead, std::vector<std::string>& keys) {
    if (sinceLastRead < kEscapeWait || !waitingForMore()) return;
    if (state_ == State::escape) {
        keys.push_back(alt_ ? extendedKey(scan::kAltEsc) : "\x1b");
        state_ = State::ground;
        return;
    }
    // ESC [ or ESC O and nothing more: Alt with that key when they came
    // together, else the Esc key and the key after it.
    std::string after(1, sequence_[1]);
    state_ = State::ground;
    if (escAlone_) {
        keys.push_back(alt_ ? extendedKey(scan::kAltEsc) : "\x1b");
        keys.push_back(after);
    } else if (std::string key = withAlt(after); altByEscape_ && !key.empty()) {
        keys.push_back(key);
    } else {
        keys.push_back("\x1b");
        keys.push_back(after);
    }
}

void KeyDecoder::ground(unsigned char b, std::vector<std::string>& keys) {
    if (b == kEsc) {
        state_ = State::escape;
        alt_ = escAlone_ = false;
        sequence_ = "\x1b";
    } else if (b == '\r') {
        keys.push_back("\r");
    } else if (b == '\n') {
        keys.push_back("\n");  // Ctrl+J (and Ctrl+Enter where a terminal tells it apart)
    } else if (b == 0) {
        keys.push_back(" ");  // Ctrl+Space (also Ctrl+2 and Ctrl+@, which nobody plays with)
    } else if (b == 0x7f || b == 0x08) {
        keys.push_back("\b");
    } else if (b >= 0x01 && b < 0x80) {
        // Printable characters, Tab and the Ctrl+letter codes as themselves.
        keys.push_back(std::string(1, static_cast<char>(b)));
    }
    // Every byte of a non-ASCII (UTF-8) character: no key.
}

void KeyDecoder::escape(unsigned char b, std::vector<std::string>& keys) {
    if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::csi : State::ss3;
        params_.clear();
        return;
    }
    if (escAlone_) {
        // The ESC came in a read of its own: the Esc key, then this byte anew.
        keys.push_back(alt_ ? extendedKey(scan::kAltEsc) : "\x1b");
        state_ = State::ground;
        ground(b, keys);
        return;
    }
    if (b == kEsc && !altByEscape_) {
        keys.push_back("\x1b");  // the Esc key, and another ESC begins
        sequence_ = "\x1b";
        return;
    }
    if (b == kEsc && !alt_) {
        alt_ = true;  // ESC ESC: Alt with Esc, or with a sequence to come
        sequence_ = "\x1b";
        return;
    }
    if (alt_) {
        keys.push_back(extendedKey(scan::kAltEsc));
        state_ = State::ground;
        ground(b, keys);
        return;
    }
    // ESC and a key in one read: Alt held with the key, if the terminal
    // sends Alt so and the PC has an Alt code for the key. Otherwise the
    // player (or a slow link, or a paste) gave Esc and then the key: Esc and
    // Space at a prompt are not Alt+Space, which is a space.
    state_ = State::ground;
    std::string key = withAlt(std::string(1, static_cast<char>(b)));
    if (auto entry = entryKeys_.find(sequence_); entry != entryKeys_.end()) {
        keys.push_back(entry->second);
        return;
    }
    bool altCode = key.size() == 2 && key[0] == '\0';
    if (altByEscape_ && altCode) {
        keys.push_back(key);
        return;
    }
    keys.push_back("\x1b");
    ground(b, keys);
}

// A sequence has ended: the entry's own meaning comes first, then Alt.
void KeyDecoder::finish(const std::string& builtIn, std::vector<std::string>& keys) {
    state_ = State::ground;
    std::string key = builtIn;
    if (auto entry = entryKeys_.find(std::string_view(sequence_)); entry != entryKeys_.end())
        key = entry->second;
    if (alt_ && !key.empty()) key = withAlt(key);
    if (!key.empty()) keys.push_back(key);
}

std::string KeyDecoder::csiKey(unsigned char final) const {
    auto n = numbers(params_);
    if (!n || n->size() > 2) return "";
    int first = (*n)[0];
    int modifier = n->size() == 2 ? (*n)[1] : 1;
    bool bare = params_.empty();
    switch (final) {
        case '~':
            return tildeKey(first, heldOf(modifier));
        case '$':  // rxvt: Shift, Ctrl, Ctrl+Shift in place of the ~
            return n->size() == 1 ? tildeKey(first, Held{.shift = true}) : "";
        case '^':
            return n->size() == 1 && !bare ? tildeKey(first, Held{.ctrl = true}) : "";
        case '@':
            return n->size() == 1 && !bare ? tildeKey(first, Held{.shift = true, .ctrl = true})
                                           : "";
        case 'a':
        case 'b':
        case 'c':
        case 'd':  // rxvt's Shift+arrows
            return bare ? modifiedKey(letterScan(final - 'a' + 'A'), 2) : "";
        case 'h':  // st without keypad mode: Insert is ESC [ 4 h, Shift+Insert ESC [ 4 l
        case 'l':
            return params_ == "4" ? modifiedKey(scan::kInsert, final == 'h' ? 1 : 2) : "";
        case 'P':  // st: Delete, Ctrl+Insert, Ctrl+Delete, Shift+Delete
            if (bare) return extendedKey(scan::kDelete);
            break;  // xterm's modified F1, below
        case 'L':
            return bare ? modifiedKey(scan::kInsert, 5) : "";
        case 'M':
            return bare ? modifiedKey(scan::kDelete, 5) : "";
        case 'K':
            return params_ == "2" ? modifiedKey(scan::kDelete, 2) : "";
        default:
            break;
    }
    // ESC [ A, or with a modifier ESC [ 1 ; 5 A; xterm's F1-F4 with a
    // modifier, ESC [ 1 ; 2 P (bare, ESC [ P is st's Delete, above).
    if (int f = letterFunctionKey(final))
        return first == 1 && n->size() == 2 ? functionKey(f, heldOf(modifier)) : "";
    if (bare || (first == 1 && n->size() == 2)) return modifiedKey(letterScan(final), modifier);
    return "";
}

std::string KeyDecoder::ss3Key(unsigned char final) const {
    auto n = numbers(params_);
    if (!n || n->size() > 1) return "";  // only a bare modifier digit is allowed
    int modifier = params_.empty() ? 1 : (*n)[0];
    if (final >= 'a' && final <= 'd')  // rxvt's Ctrl+arrows
        return params_.empty() ? modifiedKey(letterScan(final - 'a' + 'A'), 5) : "";
    if (int code = letterScan(final)) return modifiedKey(code, modifier);
    if (int f = letterFunctionKey(final)) return functionKey(f, heldOf(modifier));
    return applicationKeypadKey(final);
}

}  // namespace crawlie
