// The game and the device taking turns on the device's clock.
#include "device_clock.h"

#include <chrono>

#include "console/sound/tone_renderer.h"

namespace crawlie {

namespace {
// Real time a stuck device is given before the game goes on without it.
constexpr auto kPatience = std::chrono::seconds(30);
}  // namespace

DeviceClock::DeviceClock(Micros bufferLength, Micros start)
    : bufferLength_(bufferLength), device_(start) {}

Micros DeviceClock::now() {
    std::lock_guard lock(mutex_);
    return device_;
}

void DeviceClock::sleepUntil(Micros when) {
    std::unique_lock lock(mutex_);
    if (device_ >= when) return;
    gameSleeps_ = when;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kPatience, [&] { return device_ >= when; })) {
        stalled_ = true;
        device_ = when;
    }
    gameSleeps_.reset();
}

void DeviceClock::finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

bool DeviceClock::stalled() {
    std::lock_guard lock(mutex_);
    return stalled_;
}

Micros DeviceClock::request() {
    std::unique_lock lock(mutex_);
    // A game that stopped without saying so must not keep the device from
    // closing for ever.
    changed_.wait_for(lock, kPatience,
                      [&] { return finished_ || (gameSleeps_ && *gameSleeps_ > device_); });
    // The buffer holds the stretch of the timeline just before the device's
    // time: what the game has already handed over.
    Micros asked = device_ + ToneRenderer::kMargin;
    device_ += bufferLength_;
    changed_.notify_all();
    return asked;
}

}  // namespace crawlie
