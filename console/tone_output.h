// Where the speaker's tones go on a real machine: each tone is a square
// wave of its frequency, placed at its start on the monotonic clock; and
// word of when tones may come, so the device can rest in between.
#pragma once

#include "console/timing.h"

namespace crawlie {

class ToneOutput {
  public:
    virtual ~ToneOutput() = default;
    virtual void play(const Tone& tone) = 0;
    // The game may start a tone from `when` on (a wait ends then, or a key
    // was just answered): a speaker that let its device go has it back.
    virtual void tonesFrom(Micros when) = 0;
    // Silent for good, the device let go: before the program must end at
    // once. Again is harmless.
    virtual void close() {}
    // The game is held: the tone sounding now stops, those queued are
    // dropped, and the device rests until tones may come again.
    virtual void hush() = 0;
};

}  // namespace crawlie
