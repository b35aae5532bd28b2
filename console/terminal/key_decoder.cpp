// The keyboard's byte sequences: ECMA-48 control sequences (ESC [ ...),
// the keypad's ESC O forms, and plain characters.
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
std::optional<std::string> letterKey(unsigned char final) {
    switch (final) {
        case 'A':
            return extendedKey(scan::kUp);
        case 'B':
            return extendedKey(scan::kDown);
        case 'C':
            return extendedKey(scan::kRight);
        case 'D':
            return extendedKey(scan::kLeft);
        case 'H':
            return extendedKey(scan::kHome);
        case 'F':
            return extendedKey(scan::kEnd);
        default:
            return std::nullopt;  // E and G (keypad 5) and the rest
    }
}

// ESC [ n ~ forms of the editing block and the keypad with Num Lock off.
std::optional<std::string> tildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return extendedKey(scan::kHome);
        case 2:
            return extendedKey(scan::kInsert);
        case 3:
            return extendedKey(scan::kDelete);
        case 4:
        case 8:
            return extendedKey(scan::kEnd);
        case 5:
            return extendedKey(scan::kPageUp);
        case 6:
            return extendedKey(scan::kPageDown);
        default:
            return std::nullopt;  // function keys
    }
}

// The keypad in application mode, Num Lock on: ESC O p is 0 and so on.
std::optional<std::string> applicationKeypadKey(unsigned char final) {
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
            return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::reset() {
    state_ = State::ground;
    params_.clear();
    skip_ = 0;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<std::string>& keys) {
    for (unsigned char b : bytes) {
        switch (state_) {
            case State::ground:
                ground(b, keys);
                break;
            case State::escape:
                if (b == '[' || b == 'O') {
                    state_ = b == '[' ? State::csi : State::ss3;
                    params_.clear();
                } else if (b == kEsc) {
                    keys.push_back("\x1b");  // Esc pressed twice
                } else {
                    // Esc followed by a key (what Alt+key sends): both count.
                    keys.push_back("\x1b");
                    state_ = State::ground;
                    ground(b, keys);
                }
                break;
            case State::csi:
            case State::ss3:
                if (isParamOrIntermediate(b)) {
                    if (params_.size() < kMaxParams)
                        params_ += static_cast<char>(b);
                    else
                        params_ = "?";  // too long to be a key: dropped at its end
                } else if (isFinal(b)) {
                    if (state_ == State::csi)
                        finishCsi(b, keys);
                    else
                        finishSs3(b, keys);
                } else {
                    // A control or non-ASCII byte cannot be inside a sequence:
                    // the broken sequence is dropped and the byte read as itself.
                    state_ = State::ground;
                    ground(b, keys);
                }
                break;
            case State::skip:
                if (--skip_ <= 0) state_ = State::ground;
                break;
        }
    }
}

void KeyDecoder::flush(std::vector<std::string>& keys) {
    if (state_ == State::escape) {
        keys.push_back("\x1b");
        state_ = State::ground;
    }
}

void KeyDecoder::ground(unsigned char b, std::vector<std::string>& keys) {
    if (b == kEsc) {
        state_ = State::escape;
    } else if (b == '\r' || b == '\n') {
        keys.push_back("\r");
    } else if (b == 0x7f || b == 0x08) {
        keys.push_back("\b");
    } else if (b >= 0x01 && b < 0x80) {
        // Printable characters, Tab and the Ctrl+letter codes as themselves.
        keys.push_back(std::string(1, static_cast<char>(b)));
    }
    // Code 0 and every byte of a non-ASCII (UTF-8) character: no key.
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<std::string>& keys) {
    state_ = State::ground;
    if (params_.empty() && final == '[') {
        state_ = State::skip;  // console function keys: ESC [ [ A
        skip_ = 1;
        return;
    }
    if (params_.empty() && final == 'M') {
        state_ = State::skip;  // old-style mouse report: three raw bytes follow
        skip_ = 3;
        return;
    }
    auto n = numbers(params_);
    if (!n || n->size() > 2) return;
    std::optional<std::string> key;
    if (final == '~') {
        key = tildeKey((*n)[0]);
    } else if (params_.empty() || ((*n)[0] == 1 && n->size() == 2)) {
        // ESC [ A, or with a Shift/Ctrl/Alt modifier ESC [ 1 ; 5 A: the same key.
        key = letterKey(final);
    }
    if (key) keys.push_back(*key);
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<std::string>& keys) {
    state_ = State::ground;
    auto n = numbers(params_);
    if (!n || n->size() > 1) return;  // only a bare modifier digit is allowed
    std::optional<std::string> key = letterKey(final);
    if (!key) key = applicationKeypadKey(final);
    if (key) keys.push_back(*key);
}

}  // namespace crawlie
