// The speaker on a real machine: SDL2 audio playing the game's tones as
// square waves on the monotonic timeline. Without an audio device there is
// no speaker, and the game plays silently at the same pace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "console/sound/tone_renderer.h"
#include "console/tone_output.h"

namespace crawlie {

class SdlSpeaker final : public ToneOutput {
  public:
    // When the device asks for a buffer, on the tones' timeline; called on
    // the audio thread.
    using RequestClock = std::function<Micros()>;

    // nullptr when no audio device can be opened. Prints nothing, whatever
    // the audio libraries have to say.
    static std::unique_ptr<SdlSpeaker> open(RequestClock clock = monotonicMicros);

    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Queues the tone and returns at once; it sounds from `start` on.
    void play(int hertz, Micros start, Micros length) override;

    // Stops the sound and lets go of the device; again is harmless.
    void close();

    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }

  private:
    SdlSpeaker(int sampleRate, int bufferFrames, RequestClock clock);
    static void fillBuffer(void* speaker, std::uint8_t* stream, int bytes);

    int sampleRate_;
    int bufferFrames_;
    RequestClock clock_;
    std::uint32_t device_ = 0;
    std::mutex mutex_;  // between play() and the audio thread
    ToneRenderer renderer_;
};

}  // namespace crawlie
