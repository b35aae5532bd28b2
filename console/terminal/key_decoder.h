// Turns the bytes a terminal sends for the keyboard into the game's key
// texts: one character, or code 0 and a scan code for the arrows, Ins, Del,
// the keypad and the function keys, with Shift, Ctrl or Alt as the PC gives
// them. Sequences the game has no key for are swallowed whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/key_texts.h"

namespace crawlie {

// A byte string that the terminal's own entry names for a key, and the key
// text it stands for.
struct KeyString {
    std::string bytes;
    std::string key;
};

class KeyDecoder {
  public:
    // How long a read that ends in a lone ESC waits for the rest of a
    // sequence before the ESC counts as the Esc key, in microseconds. Only
    // the title and the prompts care for Esc; there 50 ms go unnoticed.
    static constexpr std::int64_t kEscapeWait = 50000;

    KeyDecoder() = default;
    // `entryKeys` come before the built-in sequences. `altByEscape`: the
    // terminal sends Alt with a key as ESC and the key; where it does not,
    // ESC is always the Esc key.
    explicit KeyDecoder(const std::vector<KeyString>& entryKeys, bool altByEscape = true);

    // The bytes of one read, appending whole keys to `keys`. ESC and a key
    // in the same read are Alt and that key, where the terminal sends Alt
    // so and the key has an Alt code of its own (Alt+Space is a space);
    // otherwise the Esc key and then the key. A sequence cut off at the end
    // stays pending for the next read.
    void feed(std::string_view read, std::vector<std::string>& keys);

    // Nothing has come for `sinceLastRead` microseconds: once that is
    // kEscapeWait, an ESC still waiting is the Esc key (ESC [ and ESC O are
    // Alt+[ and Alt+O).
    void elapsed(std::int64_t sinceLastRead, std::vector<std::string>& keys);

    // Whether what is pending could be a key of its own, to be given out by
    // elapsed() once kEscapeWait has passed.
    bool waitingForMore() const;

    // Forgets any partial sequence (the terminal was away).
    void reset();

  private:
    enum class State { ground, escape, csi, ss3, console };

    void ground(unsigned char byte, std::vector<std::string>& keys);
    void escape(unsigned char byte, std::vector<std::string>& keys);
    void finish(const std::string& key, std::vector<std::string>& keys);
    std::string csiKey(unsigned char final) const;
    std::string ss3Key(unsigned char final) const;

    std::map<std::string, std::string, std::less<>> entryKeys_;
    bool altByEscape_ = true;
    State state_ = State::ground;
    bool alt_ = false;       // an ESC came before the sequence in the same read
    bool escAlone_ = false;  // the sequence's ESC ended a read
    std::string sequence_;   // the sequence's bytes from its own ESC
    std::string params_;     // its parameter and intermediate bytes
};

}  // namespace crawlie
