// Opening the speaker in the background.
#include "console/sound/late_speaker.h"

#include "console/session_bus.h"

namespace crawlie {

LateSpeaker::~LateSpeaker() { close(); }

void LateSpeaker::close() {
    finishOpening();
    ready_.store(nullptr);
    if (speaker_) speaker_->close();
}

void LateSpeaker::startOpening() {
    if (opener_.joinable() || speaker_) return;
    // What the opening needs of the environment is set here, before another
    // thread reads it.
    startNoSessionBus();
    opener_ = std::thread([this] {
        speaker_ = SdlSpeaker::open();
        ready_.store(speaker_.get(), std::memory_order_release);
    });
}

void LateSpeaker::finishOpening() {
    if (opener_.joinable()) opener_.join();
}

void LateSpeaker::play(int hertz, Micros start, Micros length) {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire))
        speaker->play(hertz, start, length);
}

void LateSpeaker::tonesFrom(Micros when) {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire)) speaker->tonesFrom(when);
}

void LateSpeaker::hush() {
    if (SdlSpeaker* speaker = ready_.load(std::memory_order_acquire)) speaker->hush();
}

}  // namespace crawlie
