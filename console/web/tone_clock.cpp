// The mapping from the game's timeline to the audio clock: one offset
// between the two, nudged slowly towards the steady lead so the clocks may
// drift apart without the rhythm shaking, and set afresh when a tone would
// otherwise come too late or far too early.
#include "console/web/tone_clock.h"

#include <algorithm>
#include <cmath>

#include "console/pace.h"

namespace crawlie {

namespace {

// The share of its error the offset is corrected by at every tone: the
// jitter of the game's wake-ups reaches the rhythm only an eighth as large.
constexpr double kGain = 1.0 / 8;

// A tone is started no closer to the audio clock than this: the audio
// thread may already be rendering a little ahead of what it reports.
constexpr double kLeast = ToneClock::kLead / 3;

// After this long with nothing sounding (the start pause of a world, the
// game paused) there is no rhythm to keep: the next tone starts from the
// clocks as they stand, so a delay left over from before is not carried on.
constexpr double kRest = 0.5;

constexpr double seconds(Micros t) { return static_cast<double>(t) / 1e6; }

}  // namespace

std::optional<PlacedTone> ToneClock::place(const Tone& tone, Micros now, double audioNow) {
    const auto [hertz, start, length] = tone;
    if (hertz <= 0 || length <= 0) return std::nullopt;
    double wanted = audioNow + kLead - seconds(now);
    // Where a tune starts afresh: its first note at the lead, though the
    // game hands it over a little after its start on the timeline, as it
    // does when its schedule catches up after drawing a world; later than
    // that it is late indeed.
    double fresh = wanted + seconds(std::clamp<Micros>(now - start, 0, kScheduleSlack));
    // An audio clock that has not moved since the last tone while the
    // timeline has is stopped (starting, started again after a quiet spell,
    // or its thread starved on a busy machine): tones keep their places on
    // it and sound in rhythm once it runs again.
    bool stopped = anchored_ && audioNow <= lastAudioNow_ && now > lastNow_;
    lastAudioNow_ = audioNow;
    lastNow_ = now;
    if (!anchored_) {
        offset_ = fresh;
        anchored_ = true;
    } else if (!stopped) {
        double error = wanted - offset_;
        // Tones already placed still to come are not jumped over: those
        // that follow keep their rhythm and make up the delay bit by bit.
        bool pending = haveLast_ && lastStop_ > audioNow;
        if (error > kLead || (error < -kMostBehind && !pending)) {
            // The clocks jumped apart (a suspended tab, a stalled audio
            // device): start again from how they stand.
            offset_ = wanted;
            ++restarts_;
        } else if (haveLast_ && audioNow - lastStop_ >= kRest) {
            offset_ = fresh;
        } else {
            offset_ += error * kGain;
        }
    }

    // Back to back with the previous tone, which has not yet ended: it
    // carries on exactly where that one stops.
    if (haveLast_ && start == lastEnd_ && lastStop_ > audioNow + kLeast) {
        PlacedTone placed{hertz, lastStop_, lastStop_ + seconds(length), true};
        lastEnd_ = start + length;
        lastStop_ = placed.stop;
        return placed;
    }

    // Back to back with a tone that ended a moment ago (the game woke late
    // on a busy machine): a tune is not torn, its note sounds whole at once,
    // and the notes after it run on from it.
    if (haveLast_ && start == lastEnd_ && lastStop_ > audioNow - kMostBehind) {
        PlacedTone placed{hertz, audioNow + kLeast, audioNow + kLeast + seconds(length), false};
        lastEnd_ = start + length;
        lastStop_ = placed.stop;
        return placed;
    }

    double begin = seconds(start) + offset_;
    if (begin < audioNow + kLeast && !stopped) {
        offset_ = wanted;
        ++restarts_;
        begin = seconds(start) + offset_;
    }
    // One tone at a time, in the game's order, even after a fresh start.
    if (haveLast_ && begin < lastStop_) begin = lastStop_;
    double stop = begin + seconds(length);
    // Handed over later than the lead covers: what is left of it sounds now.
    if (begin < audioNow + kLeast) begin = audioNow + kLeast;
    haveLast_ = true;
    lastEnd_ = start + length;
    lastStop_ = stop;
    if (stop <= begin) return std::nullopt;
    return PlacedTone{hertz, begin, stop, false};
}

}  // namespace crawlie
