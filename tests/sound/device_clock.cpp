// The game and the device taking turns on the device's clock.
#include "device_clock.h"

#include <chrono>
#include <cmath>
#include <thread>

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
    bool woke = changed_.wait_for(
        lock, kPatience, [&] { return device_ >= when || deviceState_ == Device::closed; });
    if (!woke) stalled_ = true;
    device_ = std::max(device_, when);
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

void DeviceClock::running(bool device) {
    std::lock_guard lock(mutex_);
    deviceState_ = device ? Device::running : Device::lettingGo;
    changed_.notify_all();
}

void DeviceClock::closed() {
    std::lock_guard lock(mutex_);
    if (deviceState_ == Device::lettingGo) deviceState_ = Device::closed;
    changed_.notify_all();
}

Micros DeviceClock::bufferRequested() {
    std::unique_lock lock(mutex_);
    // A game that stopped without saying so must not keep the device from
    // closing for ever.
    changed_.wait_for(lock, kPatience, [&] {
        return finished_ || deviceState_ != Device::running ||
               (gameSleeps_ && *gameSleeps_ > device_);
    });
    // The buffer holds the stretch of the timeline just before the device's
    // time: what the game has already handed over.
    Micros asked = device_ + ToneRenderer::kMargin;
    counted_ = deviceState_ == Device::running && !finished_;
    if (counted_) {
        played_.push_back(Buffer{device_ - bufferLength_, {}});
        device_ += bufferLength_;
        changed_.notify_all();
    } else if (deviceState_ != Device::running) {
        // A device let go until it has closed: no need to hurry it.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return asked;
}

void DeviceClock::filled(std::span<const std::int16_t> samples) {
    std::lock_guard lock(mutex_);
    if (counted_) played_.back().samples.assign(samples.begin(), samples.end());
    counted_ = false;
}

std::vector<std::int16_t> DeviceClock::heard(Micros from, Micros until, int rate) {
    std::lock_guard lock(mutex_);
    auto sampleOf = [&](Micros t) { return std::llround((t - from) * (rate / 1e6)); };
    std::vector<std::int16_t> out(static_cast<std::size_t>(sampleOf(until)));
    for (const Buffer& buffer : played_) {
        std::int64_t first = sampleOf(buffer.from);
        for (std::size_t i = 0; i < buffer.samples.size(); ++i) {
            std::int64_t at = first + static_cast<std::int64_t>(i);
            if (at >= 0 && at < static_cast<std::int64_t>(out.size()))
                out[static_cast<std::size_t>(at)] = buffer.samples[i];
        }
    }
    return out;
}

}  // namespace crawlie
