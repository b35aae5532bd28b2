// The speaker's timeline turned into samples: tones queued with their start
// on the monotonic clock come out as square waves at the sample that matches
// that start, one audio buffer at a time. No device here, only arithmetic.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "console/timing.h"

namespace crawlie {

class ToneRenderer {
  public:
    // Peak of the wave: about 22 % of full scale, loud enough without clipping.
    static constexpr int kAmplitude = 7200;
    // How far the sound runs behind the timeline beyond one buffer. The game
    // hands a tone over only once its start has come, so a buffer is filled
    // from a stretch of the timeline that has just passed; the margin covers
    // a game thread that wakes a little late.
    static constexpr Micros kMargin = 3000;

    // Tones handed over while the device was being opened (again), no longer
    // ago than this when its first buffer is asked for, sound whole from that
    // buffer on: late, rather than cut or lost.
    static constexpr Micros kReopenGrace = 50000;

    ToneRenderer(int sampleRate, int bufferFrames);

    // A new device (perhaps at another rate): its clock is followed afresh,
    // and what is queued is kept.
    void restart(int sampleRate, int bufferFrames);
    // Nothing queued and nothing sounding.
    bool idle() const { return queue_.empty() && !current_; }

    // Tones arrive in the order of the timeline, each starting no earlier
    // than the previous one ends.
    void add(const Tone& tone);
    // Drops every tone queued and cuts the one sounding: from the next
    // sample on there is silence.
    void silence();

    // Fills the next buffer; `now` is the monotonic time of the request.
    void render(Micros now, std::span<std::int16_t> out);

    int sampleRate() const { return rate_; }
    // The timeline time heard at the buffer's first sample is about now - lag().
    Micros lag() const { return lag_; }

  private:
    struct Placed {
        std::int64_t begin;
        std::int64_t end;
    };

    void followClock(Micros now);
    std::int64_t sampleAt(Micros t) const;
    Placed place(const Tone& tone, std::int64_t position) const;
    bool takeNext();
    std::int16_t nextSample();

    int rate_ = 0;
    double microsPerSample_ = 0;
    Micros bufferMicros_ = 0;
    Micros lag_ = 0;

    // The sample clock: timeline time anchorTime_ is heard at anchorSample_.
    bool anchored_ = false;
    double anchorTime_ = 0;
    std::int64_t anchorSample_ = 0;
    std::int64_t position_ = 0;  // the next sample to fill
    Micros filledUntil_ = 0;     // the timeline is filled up to here

    std::deque<Tone> queue_;
    std::optional<Tone> current_;  // taken from the queue, not ended yet
    bool sounding_ = false;
    std::int64_t currentEnd_ = 0;
    double step_ = 0;   // cycles per sample
    double phase_ = 0;  // within the cycle: high for [0, 0.5)
    Micros lastEndTime_ = 0;
    std::int64_t lastEndSample_ = 0;
    bool haveLast_ = false;
};

}  // namespace crawlie
