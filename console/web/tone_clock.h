// Where the speaker's tones land on the browser's audio clock. The game
// hands a tone over once its start has come; the tone is then placed a
// steady lead ahead of the audio clock, so what is heard keeps the rhythm of
// the game's timeline rather than that of the moments the game woke up.
#pragma once

#include <optional>

#include "console/timing.h"

namespace crawlie {

// A tone on the audio clock, in seconds. `continues` says it follows the
// previous tone without a gap, so one oscillator can carry both and the
// wave runs on without a click.
struct PlacedTone {
    int hertz;
    double start;
    double stop;
    bool continues;
};

class ToneClock {
  public:
    // How far ahead of the audio clock a tone is placed: enough for a game
    // that wakes a little late on a busy machine, little enough to go with
    // the picture.
    static constexpr double kLead = 0.030;
    // Tones late by more than this behind the picture (the audio clock was
    // held up) start again from the clocks as they stand; less is made up
    // a little at every tone.
    static constexpr double kMostBehind = 0.2;
    // A tone of the game's timeline as the clocks stand now: `now` on the
    // timeline, `audioNow` on the audio clock. Nothing when no part of it
    // is left to hear.
    std::optional<PlacedTone> place(const Tone& tone, Micros now, double audioNow);

    // How often the mapping had to start again from the clocks as they stand.
    int restarts() const { return restarts_; }

  private:
    bool anchored_ = false;
    double offset_ = 0;  // audio seconds = timeline seconds + offset_
    bool haveLast_ = false;
    Micros lastEnd_ = 0;   // where the previous tone ends on the timeline
    double lastStop_ = 0;  // and on the audio clock
    Micros lastNow_ = 0;   // the clocks as the previous tone found them
    double lastAudioNow_ = 0;
    int restarts_ = 0;
};

}  // namespace crawlie
