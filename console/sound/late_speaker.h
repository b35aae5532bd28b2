// The speaker, opened while the game already shows its title: finding the
// sound system takes SDL a tenth of a second, which the first screen should
// not wait for. Tones before the device is open go unheard. The device lives
// on a thread of its own, so that one whose opening or closing never returns
// (a disk driver writing into a FIFO nobody reads) cannot keep the game
// from ending.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "console/sound/sdl_speaker.h"
#include "console/tone_output.h"

namespace crawlie {

class LateSpeaker final : public ToneOutput {
  public:
    // How long the game waits for the device to open or close as it ends.
    static constexpr Micros kLongestWait = 1000000;

    LateSpeaker() = default;
    LateSpeaker(const LateSpeaker&) = delete;
    LateSpeaker& operator=(const LateSpeaker&) = delete;
    ~LateSpeaker() override;

    // Opens the device on a thread of its own.
    void startOpening();
    // Silent for good: the device is let go and nothing opens it again
    // (the speaker opens and closes it in the background while the game
    // plays, writing nothing to the terminal meanwhile). Waits at most
    // kLongestWait for the device; one that does not answer by then is left
    // to its thread, which ends with the program. Again is harmless.
    void close() override;

    // The opening has finished and found no device: the game plays silently.
    bool foundNoDevice() const { return foundNone_.load(std::memory_order_acquire); }

    void play(const Tone& tone) override;
    void tonesFrom(Micros when) override;
    void hush() override;

  private:
    // What the device's thread and the game share; the thread keeps it
    // alive for as long as it runs, even after the game let go of it.
    struct Device {
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;      // the opening has finished, device or none
        bool closeAsked = false;  // the game is done with it
        bool closed = false;      // and it is let go
    };

    std::shared_ptr<Device> device_;
    std::thread thread_;
    std::atomic<SdlSpeaker*> ready_{nullptr};
    std::atomic<bool> foundNone_{false};
};

}  // namespace crawlie
