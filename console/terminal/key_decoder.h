// Turns the bytes a terminal sends for the keyboard into the game's key
// texts: one character, or code 0 and a scan code for the arrows, Ins, Del
// and the keypad. Sequences the game has no key for are swallowed whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key_texts.h"

namespace crawlie {

class KeyDecoder {
  public:
    // Decodes the next bytes read from the terminal, appending whole keys to
    // `keys`. A sequence cut off at the end stays pending for the next call.
    void feed(std::string_view bytes, std::vector<std::string>& keys);

    // Nothing more is waiting to be read: an Esc still pending was the Esc
    // key on its own (a terminal sends a sequence in one piece), so it is
    // emitted now, with no escape delay. A longer partial sequence stays.
    void flush(std::vector<std::string>& keys);

    // feed then flush: one whole read chunk.
    void decodeChunk(std::string_view bytes, std::vector<std::string>& keys) {
        feed(bytes, keys);
        flush(keys);
    }

    // Forgets any partial sequence (the terminal was away).
    void reset();

  private:
    enum class State { ground, escape, csi, ss3, skip };

    void ground(unsigned char byte, std::vector<std::string>& keys);
    void finishCsi(unsigned char final, std::vector<std::string>& keys);
    void finishSs3(unsigned char final, std::vector<std::string>& keys);

    State state_ = State::ground;
    std::string params_;  // parameter and intermediate bytes of a sequence
    int skip_ = 0;        // raw bytes still to swallow (old-style mouse report)
};

}  // namespace crawlie
