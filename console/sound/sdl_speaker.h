// The speaker on a real machine: SDL2 audio playing the game's tones as
// square waves on the monotonic timeline. Without an audio device there is
// no speaker, and the game plays silently at the same pace. While the game
// rests (a prompt, the title, a pause) the device is let go, so that nothing
// wakes the machine, and it is back before the next tone is due.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "console/sound/tone_renderer.h"
#include "console/tone_output.h"

namespace crawlie {

class SdlSpeaker final : public ToneOutput {
  public:
    // How the speaker learns the device's time: the monotonic clock unless a
    // test puts the device's own sample clock here.
    class DeviceTime {
      public:
        virtual ~DeviceTime() = default;
        // When the device asks for the buffer about to be filled (the audio
        // thread, before filling it).
        virtual Micros bufferRequested() { return monotonicMicros(); }
        // The buffer as filled, just after.
        virtual void filled(std::span<const std::int16_t>) {}
        // true: the speaker wants its device, and buffer requests follow;
        // false: it lets the device go, and requests stop (any still made
        // until closed() are silence).
        virtual void running(bool) {}
        // The device let go has closed.
        virtual void closed() {}
    };

    // A device quiet this long (no tone sounding, none due) is let go.
    static constexpr Micros kQuietBeforeLettingGo = 600000;

    // nullptr when no audio device can be opened. Prints nothing, whatever
    // the audio libraries have to say. `time` outlives the speaker.
    static std::unique_ptr<SdlSpeaker> open(DeviceTime* time = nullptr);

    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Queues the tone and returns at once; it sounds from `start` on.
    void play(const Tone& tone) override;
    // Has the device back, in the background, if it was let go.
    void tonesFrom(Micros when) override;
    // Silent at once, and the device let go as after a quiet while.
    void hush() override;

    // Stops the sound and lets go of the device for good; again is harmless.
    void close() override;

    int sampleRate() const { return sampleRate_.load(); }
    int bufferFrames() const { return bufferFrames_.load(); }
    // How many times the device has been opened so far.
    int openings() const { return openings_.load(); }

  private:
    explicit SdlSpeaker(DeviceTime* time);
    bool openDevice();
    void closeDevice();
    void keep();
    void want(bool device);
    static void fillBuffer(void* speaker, std::uint8_t* stream, int bytes);

    DeviceTime* time_;
    std::string driver_;        // the audio driver that worked the first time
    std::uint32_t device_ = 0;  // the keeper's, once it runs
    std::atomic<int> sampleRate_{0};
    std::atomic<int> bufferFrames_{0};
    std::atomic<int> openings_{0};

    std::mutex mutex_;  // between the game, the audio thread and the keeper
    std::condition_variable keeperWakes_;
    std::thread keeper_;  // opens and closes the device in the background
    bool stopping_ = false;
    bool wanted_ = true;            // whether the device should be open
    bool isOpen_ = false;           // whether it is
    bool fresh_ = true;             // no buffer filled since it opened
    bool lettingGo_ = false;        // on its way out: its buffers stay silent
    bool openFailed_ = false;       // the last try; the next waits a while
    Micros busyUntil_ = INT64_MIN;  // the last tone's end, or the latest wait's
    ToneRenderer renderer_;
};

}  // namespace crawlie
