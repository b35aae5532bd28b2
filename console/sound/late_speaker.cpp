// Opening the speaker in the background, and letting it go within a bound.
#include "console/sound/late_speaker.h"

#include <chrono>

#include "console/session_bus.h"

namespace crawlie {

LateSpeaker::~LateSpeaker() { close(); }

void LateSpeaker::startOpening() {
    if (device_) return;
    // What the opening needs of the environment is set here, before another
    // thread reads it.
    startNoSessionBus();
    device_ = std::make_shared<Device>();
    // The thread owns the speaker: it opens it, hands it to the game, waits
    // (without waking) until the game is done, and closes it.
    thread_ = std::thread([this, device = device_] {
        std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::open();
        {
            std::lock_guard lock(device->mutex);
            // Until the game asks for the close, `this` is alive.
            if (!device->closeAsked) {
                ready_.store(speaker.get(), std::memory_order_release);
                foundNone_.store(!speaker, std::memory_order_release);
            }
            device->opened = true;
        }
        device->changed.notify_all();
        {
            std::unique_lock lock(device->mutex);
            device->changed.wait(lock, [&] { return device->closeAsked; });
        }
        if (speaker) speaker->close();
        speaker.reset();
        {
            std::lock_guard lock(device->mutex);
            device->closed = true;
        }
        device->changed.notify_all();
    });
}

void LateSpeaker::close() {
    if (!device_) return;
    std::shared_ptr<Device> device = std::move(device_);
    bool closed;
    {
        std::unique_lock lock(device->mutex);
        ready_.store(nullptr);
        device->closeAsked = true;
        device->changed.notify_all();
        closed = device->changed.wait_for(lock, std::chrono::microseconds(kLongestWait),
                                          [&] { return device->closed; });
    }
    if (closed)
        thread_.join();
    else
        thread_.detach();  // stuck in the sound system: it ends with the program
}

void LateSpeaker::play(const Tone& tone) {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire)) speaker->play(tone);
}

void LateSpeaker::tonesFrom(Micros when) {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire)) speaker->tonesFrom(when);
}

void LateSpeaker::hush() {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire)) speaker->hush();
}

}  // namespace crawlie
