// The in-memory back end: virtual time, scripted keys, recorded tones.
#include "console/memory_backend.h"

#include <algorithm>

namespace crawlie {

// Runs a game on a virtual clock that moves only in advanceTo, so no wait takes real time. wait
// picks the stopping point from the deadline, the first scripted key and the interruption; nextKey
// and interruption then compare their own times with the clock. Passing the stop time, or waiting
// for a key with none left and no interruption ahead, throws ScriptEnded.
void MemoryBackend::pressAt(Micros at, std::string key) {
    // Keys stay in the order they are released.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), at,
                               [](Micros t, const ScriptedKey& k) { return t < k.at; });
    // upper_bound lands behind equal times, so keys set for the same moment come out in the order
    // they were added.
    keys_.insert(it, ScriptedKey{at, std::move(key)});
}

// Only one interruption is held; a second call replaces the first.
void MemoryBackend::interruptAt(Micros at, Interruption why) {
    interruptAt_ = at;
    interruption_ = why;
}

void MemoryBackend::advanceTo(Micros when) {
    if (when <= clock_) return;
    // Reaching the stop time exactly is allowed: with a stop at 500, a move from 400 to 501 leaves
    // the clock at 500 and throws.
    if (stopAt_ >= 0 && when > stopAt_) {
        clock_ = stopAt_;
        throw ScriptEnded{};
    }
    clock_ = when;
}

void MemoryBackend::wait(const Wait& what) {
    bool keyWaiting = !keys_.empty() && keys_.front().at <= clock_;
    if (what.endsAtKey && keyWaiting) return;
    Micros next = what.endsAtKey && !keys_.empty() ? keys_.front().at : -1;
    if (!what.deadline) {
        // Only a key ends it: the script has one to come, or the run is over.
        if (interruptAt_ >= clock_ && (next < 0 || interruptAt_ < next)) {
            advanceTo(interruptAt_);
            return;
        }
        if (next < 0) throw ScriptEnded{};
        advanceTo(next);
        return;
    }
    Micros when = next >= 0 ? std::min(*what.deadline, next) : *what.deadline;
    // An interruption already reached no longer shortens a wait with a deadline.
    if (interruptAt_ >= 0 && when > interruptAt_ && clock_ < interruptAt_) {
        advanceTo(interruptAt_);
        return;
    }
    advanceTo(when);
}

std::optional<std::string> MemoryBackend::nextKey() {
    if (keys_.empty() || keys_.front().at > clock_) return std::nullopt;
    std::string key = std::move(keys_.front().key);
    keys_.pop_front();
    return key;
}

void MemoryBackend::show(const ScreenGrid& screen, RowSet) {
    shown_ = screen;
    ++shows_;
}

void MemoryBackend::startTone(const Tone& tone) {
    tones_.push_back(tone);
    if (speaker_) speaker_->play(tone);
}

void MemoryBackend::tonesFrom(Micros when) {
    if (speaker_) speaker_->tonesFrom(when);
}

Interruption MemoryBackend::interruption() {
    return interruptAt_ >= 0 && clock_ >= interruptAt_ ? interruption_ : Interruption::none;
}

void MemoryBackend::keysNow(KeysNow keys) {
    // Only neighbouring repeats are dropped: A, A, B, A is kept as A, B, A.
    if (keysSaid_.empty() || keysSaid_.back() != keys) keysSaid_.push_back(keys);
}

}  // namespace crawlie
