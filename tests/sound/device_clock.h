// The game's clock and the audio device's buffer requests in lockstep on the
// device's own sample clock: the game's time is the device's, which moves one
// buffer per request, and the device asks only once the game has handed over
// everything up to then. What is recorded does not depend on how busy the
// machine is.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "console/backend.h"

namespace crawlie {

class DeviceClock {
  public:
    // How long the device takes to play one buffer; the game starts at `start`.
    explicit DeviceClock(Micros bufferLength, Micros start = 1000000);

    // --- The game's side ---
    Micros now();
    // Until the device has played up to `when`. Should the device stop asking
    // for buffers (many seconds of real time), the clock jumps there and
    // stalled() tells.
    void sleepUntil(Micros when);
    // The game is over: from now on the device asks without waiting for it.
    void finish();
    bool stalled();

    // --- The device's side ---
    // Called for every buffer, on the audio thread: waits until the game is
    // asleep past the device's time (or finished), then gives the time of the
    // request as the renderer expects it and moves on by one buffer.
    Micros request();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const Micros bufferLength_;
    Micros device_;                     // the timeline heard up to here
    std::optional<Micros> gameSleeps_;  // until when, while the game waits
    bool finished_ = false;
    bool stalled_ = false;
};

}  // namespace crawlie
