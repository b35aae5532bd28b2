// The speaker, opened while the game already shows its title: finding the
// sound system takes SDL a tenth of a second, which the first screen should
// not wait for. Tones before the device is open go unheard.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "console/sound/sdl_speaker.h"
#include "console/tone_output.h"

namespace crawlie {

class LateSpeaker final : public ToneOutput {
  public:
    LateSpeaker() = default;
    LateSpeaker(const LateSpeaker&) = delete;
    LateSpeaker& operator=(const LateSpeaker&) = delete;
    ~LateSpeaker() override;

    // Opens the device on a thread of its own.
    void startOpening();
    // Waits until the opening has finished; again is harmless.
    void finishOpening();
    // Silent for good: the device is let go and nothing opens it again
    // (the speaker opens and closes it in the background while the game
    // plays, writing nothing to the terminal meanwhile). Again is harmless.
    void close() override;

    void play(int hertz, Micros start, Micros length) override;
    void tonesFrom(Micros when) override;
    void hush() override;

  private:
    std::thread opener_;
    std::unique_ptr<SdlSpeaker> speaker_;
    std::atomic<SdlSpeaker*> ready_{nullptr};
};

}  // namespace crawlie
