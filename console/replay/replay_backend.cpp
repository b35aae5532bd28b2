// The replay's back end: the recorded keys at their polls, waits for them
// at their recorded pace, and the viewer's hold and speed on its own clock.
#include "console/replay/replay_backend.h"

#include <algorithm>

namespace crawlie {

ReplayBackend::ReplayBackend(ConsoleBackend& inner, Replay replay, bool holdAtEnd)
    : ForwardingBackend(inner),
      replay_(std::move(replay)),
      holdAtEnd_(holdAtEnd),
      innerAnchor_(inner.now()) {
    tellViewer();
}

ReplayBackend::~ReplayBackend() { inner_.caption(""); }

std::string ReplayBackend::captionText() const {
    if (over_) return "Replay over: its keys ran out; any key ends";
    if (held_) return "Replay held: SPACE goes on, + and - speed, ESC ends";
    std::string speed = speedStep_ >= 0 ? std::to_string(1 << speedStep_) + "x"
                                        : "1/" + std::to_string(1 << -speedStep_) + "x";
    return "Replay " + speed + ": SPACE holds, + and - speed, ESC ends";
}

// --- The replay's clock ---

Micros ReplayBackend::now() {
    if (held_) return replayAnchor_;
    Micros ran = inner_.now() - innerAnchor_;
    return replayAnchor_ + (speedStep_ >= 0 ? ran << speedStep_ : ran >> -speedStep_);
}

// Rounded up, so that the replay's clock has reached `replayTime` when the
// inner one reaches the answer.
Micros ReplayBackend::toInner(Micros replayTime) const {
    Micros ahead = replayTime - replayAnchor_;
    if (speedStep_ < 0) return innerAnchor_ + (ahead << -speedStep_);
    Micros unit = Micros{1} << speedStep_;
    return innerAnchor_ + (ahead >= 0 ? (ahead + unit - 1) / unit : ahead / unit);
}

Micros ReplayBackend::lengthOnInner(Micros length) const {
    if (speedStep_ < 0) return length << -speedStep_;
    return std::max<Micros>(length > 0 ? 1 : 0, length >> speedStep_);
}

void ReplayBackend::setSpeed(int step) {
    replayAnchor_ = now();
    innerAnchor_ = inner_.now();
    speedStep_ = std::clamp(step, kSlowest, kFastest);
    tellViewer();
}

// The viewer's keys on the front end steer the playback; the game never
// sees them. Any other key is dropped.
void ReplayBackend::takeViewerKeys() {
    while (std::optional<std::string> key = inner_.nextKey()) {
        if (*key == " ") {
            if (held_) {
                innerAnchor_ = inner_.now();
                held_ = false;
            } else {
                replayAnchor_ = now();
                held_ = true;
            }
            tellViewer();
        } else if (*key == "+") {
            setSpeed(speedStep_ + 1);
        } else if (*key == "-") {
            setSpeed(speedStep_ - 1);
        } else if (*key == "\x1b") {
            throw ReplayOver{ReplayOver::viewerEnded};
        }
    }
}

// Waits on the replay's clock, held for as long as the viewer holds it, and
// awake for the viewer's keys.
void ReplayBackend::waitOnReplayClock(Micros when) {
    for (;;) {
        takeViewerKeys();
        if (inner_.interruption() != Interruption::none) return;
        if (held_) {
            inner_.wait(Wait::forKey());
            continue;
        }
        if (now() >= when) return;
        inner_.wait(Wait::forKeyUntil(toInner(when)));
    }
}

void ReplayBackend::wait(const Wait& what) {
    if (!what.endsAtKey)
        waitOnReplayClock(*what.deadline);
    else if (what.deadline)
        awaitKeyUntil(*what.deadline);
    else
        awaitRecordedKey();
}

// --- The recorded keys ---

// The recording's wait for a key lasted until the key came: this one lasts
// as long, measured from where the two clocks stood at the last key.
void ReplayBackend::awaitRecordedKey() {
    for (;;) {
        takeViewerKeys();
        if (inner_.interruption() != Interruption::none) return;
        if (held_) {
            inner_.wait(Wait::forKey());
            continue;
        }
        if (next_ == replay_.keys.size()) {
            keysRanOut();
            return;
        }
        const ReplayKey& key = replay_.keys[next_];
        // The recording's wait woke without a key before this one came: the
        // game only polled again and waited on, so those polls are counted
        // here at once (a file with a poll far ahead cannot keep it polling).
        polls_ = std::max(polls_, key.poll - 1);
        Micros due = key.at + offset_;
        if (now() >= due) return;
        inner_.wait(Wait::forKeyUntil(toInner(due)));
    }
}

void ReplayBackend::awaitKeyUntil(Micros when) {
    if (next_ < replay_.keys.size() && replay_.keys[next_].poll == polls_ + 1)
        when = std::min(when, replay_.keys[next_].at + offset_);
    waitOnReplayClock(when);
}

// The game waits for a key and none is left: the replay is over. Someone
// watching still sees the last screen, until they press a key.
void ReplayBackend::keysRanOut() {
    if (holdAtEnd_) {
        over_ = true;
        tellViewer();
        for (;;) {
            if (inner_.interruption() != Interruption::none) return;
            if (inner_.nextKey()) break;
            inner_.wait(Wait::forKey());
        }
    }
    throw ReplayOver{ReplayOver::keysRanOut};
}

std::optional<std::string> ReplayBackend::nextKey() {
    takeViewerKeys();
    ++polls_;
    if (next_ == replay_.keys.size() || replay_.keys[next_].poll != polls_) return std::nullopt;
    const ReplayKey& key = replay_.keys[next_++];
    offset_ = now() - key.at;
    return key.key;
}

double ReplayBackend::chooseSeed(double titleSeed) {
    if (replay_.seed) return *replay_.seed;
    seedMissing_ = true;
    return titleSeed;
}

// --- Passed through ---

void ReplayBackend::startTone(const Tone& tone) {
    inner_.startTone(Tone{tone.hertz, toInner(tone.start), lengthOnInner(tone.length)});
}

void ReplayBackend::tonesFrom(Micros when) { inner_.tonesFrom(toInner(when)); }

}  // namespace crawlie
