// The game's clock and the audio device's buffer requests in lockstep on the
// device's own sample clock: the game's time is the device's, which moves one
// buffer per request, and the device asks only once the game has handed over
// everything up to then. Once the speaker has let its device go and it has
// closed, the game's time runs on by itself. What is heard does not depend on how busy the
// machine is.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "console/sound/sdl_speaker.h"

namespace crawlie {

class DeviceClock final : public SdlSpeaker::DeviceTime {
  public:
    // How long the device takes to play one buffer; the game starts at `start`.
    explicit DeviceClock(Micros bufferLength, Micros start = 1000000);

    // --- The game's side ---
    Micros now();
    // Until the device has played up to `when` (at once while it is let
    // go). Should the device stop asking for buffers (many seconds of real
    // time), the clock jumps there and stalled() tells.
    void sleepUntil(Micros when);
    // The game is over: from now on the device asks without waiting for it.
    void finish();
    bool stalled();

    // What the device played, on the timeline: a sample for every 1/rate s
    // from `from` on, silence where no buffer was played.
    std::vector<std::int16_t> heard(Micros from, Micros until, int rate);

    // --- The device's side (the audio thread) ---
    // Waits until the game is asleep past the device's time (or finished),
    // then gives the time of the request as the renderer expects it and moves
    // on by one buffer.
    Micros bufferRequested() override;
    void filled(std::span<const std::int16_t> samples) override;
    void running(bool device) override;
    void closed() override;

  private:
    struct Buffer {
        Micros from;  // the timeline time of its first sample
        std::vector<std::int16_t> samples;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    const Micros bufferLength_;
    Micros device_;                     // the timeline heard up to here
    std::optional<Micros> gameSleeps_;  // until when, while the game waits
    bool finished_ = false;
    bool stalled_ = false;
    // While the speaker lets the device go, the game's time waits until it
    // has closed, then runs by itself.
    enum class Device { running, lettingGo, closed } deviceState_ = Device::running;
    bool counted_ = false;  // the request being filled moved the clock
    std::vector<Buffer> played_;
};

}  // namespace crawlie
