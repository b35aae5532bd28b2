// The speaker's timeline turned into samples: a sample clock that follows the
// device's requests, tones placed on it by their start, and a square wave
// whose phase runs on across back-to-back tones so the jingles do not click.
#include "console/sound/tone_renderer.h"

#include <algorithm>
#include <cmath>

namespace crawlie {

namespace {

// A game that stopped being heard must not grow the queue without end.
constexpr std::size_t kMostQueued = 4096;

// Corrects the sample clock by this share of its error at every buffer: the
// clock follows the device's real pace without passing on the jitter of its
// requests to the rhythm of the tones.
constexpr double kClockGain = 1.0 / 8;

// The band-limited edge of the square wave (polyBLEP), so the high tones do
// not fold back into a buzz; `t` is the phase past an edge, `dt` the step.
double edge(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

ToneRenderer::ToneRenderer(int sampleRate, int bufferFrames) { restart(sampleRate, bufferFrames); }

// The sample count runs on, so a tone cut off by the old device ends where
// it would have.
void ToneRenderer::restart(int sampleRate, int bufferFrames) {
    rate_ = sampleRate;
    microsPerSample_ = 1e6 / sampleRate;
    bufferMicros_ = static_cast<Micros>(std::llround(bufferFrames * 1e6 / sampleRate));
    lag_ = bufferMicros_ + kMargin;
    anchored_ = false;
}

void ToneRenderer::add(const Tone& tone) {
    if (tone.hertz <= 0 || tone.length <= 0) return;
    if (queue_.size() >= kMostQueued) queue_.pop_front();
    queue_.push_back(tone);
}

// The buffer being filled holds the stretch of the timeline that ended lag()
// ago. Small differences between that and the clock are corrected slowly; a
// clock more than a buffer off (the device stalled, or asked in a burst)
// starts again from now.
void ToneRenderer::followClock(Micros now) {
    double target = static_cast<double>(now - lag_);
    double error = target - (anchorTime_ + (position_ - anchorSample_) * microsPerSample_);
    if (!anchored_ || std::abs(error) > static_cast<double>(bufferMicros_)) {
        anchorTime_ = target;
        anchorSample_ = position_;
        // What the clock jumped over has passed; but what was handed over
        // while the device was being opened is still to be heard.
        filledUntil_ = now - lag_ - (anchored_ ? 0 : kReopenGrace);
        anchored_ = true;
    } else {
        anchorTime_ += error * kClockGain;
    }
}

std::int64_t ToneRenderer::sampleAt(Micros t) const {
    return anchorSample_ + std::llround((static_cast<double>(t) - anchorTime_) / microsPerSample_);
}

// Where a tone sounds: a tone that starts as the previous one ends follows
// it at the very next sample. A tone whose start lies in a stretch of the
// timeline already filled with silence sounds from `position` for what is
// left of its length; one that merely fell where the clock was nudged
// forward is not late and sounds whole.
ToneRenderer::Placed ToneRenderer::place(const Tone& tone, std::int64_t position) const {
    std::int64_t length = std::llround(tone.length / microsPerSample_);
    if (haveLast_ && tone.start == lastEndTime_) {
        return Placed{std::max(lastEndSample_, position), lastEndSample_ + length};
    }
    std::int64_t ideal = sampleAt(tone.start);
    if (ideal >= position) return Placed{ideal, ideal + length};
    Micros late = std::max<Micros>(0, filledUntil_ - tone.start);
    return Placed{position, position + std::llround((tone.length - late) / microsPerSample_)};
}

void ToneRenderer::silence() {
    queue_.clear();
    current_.reset();
    sounding_ = false;
    haveLast_ = false;  // the next tone starts afresh, not as a continuation
}

bool ToneRenderer::takeNext() {
    if (queue_.empty()) return false;
    current_ = queue_.front();
    queue_.pop_front();
    sounding_ = false;
    return true;
}

std::int16_t ToneRenderer::nextSample() {
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    double opposite = phase_ + 0.5;
    if (opposite >= 1) opposite -= 1;
    value += edge(phase_, step_) - edge(opposite, step_);
    phase_ += step_;
    if (phase_ >= 1) phase_ -= 1;
    return static_cast<std::int16_t>(std::lround(value * kAmplitude));
}

void ToneRenderer::render(Micros now, std::span<std::int16_t> out) {
    followClock(now);
    const std::int64_t first = position_;
    const std::int64_t last = first + static_cast<std::int64_t>(out.size());
    std::int64_t pos = first;
    auto fill = [&](std::int64_t until, auto sample) {
        for (; pos < until; ++pos) out[static_cast<std::size_t>(pos - first)] = sample();
    };
    auto silence = [] { return std::int16_t{0}; };
    auto wave = [this] { return nextSample(); };

    while (pos < last) {
        if (!current_ && !takeNext()) break;
        if (!sounding_) {
            Placed placed = place(*current_, pos);
            if (placed.end <= placed.begin) {
                // Wholly in the past: nothing of it is left to hear.
                lastEndTime_ = current_->start + current_->length;
                lastEndSample_ = placed.end;
                haveLast_ = true;
                current_.reset();
                continue;
            }
            if (placed.begin >= last) break;  // starts in a later buffer
            fill(placed.begin, silence);
            bool continues = haveLast_ && placed.begin == lastEndSample_;
            step_ = current_->hertz / static_cast<double>(rate_);
            // After silence the wave starts just past a rising edge, at full height.
            if (!continues) phase_ = std::min(step_, 0.25);
            currentEnd_ = placed.end;
            sounding_ = true;
        }
        fill(std::min(currentEnd_, last), wave);
        if (pos == currentEnd_) {
            lastEndTime_ = current_->start + current_->length;
            lastEndSample_ = currentEnd_;
            haveLast_ = true;
            current_.reset();
            sounding_ = false;
        }
    }
    fill(last, silence);
    position_ = last;
    filledUntil_ = static_cast<Micros>(anchorTime_ + (last - anchorSample_) * microsPerSample_);
}

}  // namespace crawlie
