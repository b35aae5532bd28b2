// Playing a replay: a back end of its own that gives the game the recorded
// seed and, at each recorded poll, the recorded key, and passes the screen,
// the tones and the clock through to the front end it wraps. The viewer's
// keys on that front end steer the playback: SPACE holds and goes on, + and
// - double and halve the speed (1/4 to 16 times), ESC ends it.
#pragma once

#include <cstdint>

#include "console/forwarding_backend.h"
#include "console/replay/replay.h"

namespace crawlie {

// The replay stops the game: its keys ran out while the game waited for
// one, or the viewer ended it.
struct ReplayOver {
    enum Why { keysRanOut, viewerEnded } why;
};

class ReplayBackend final : public ForwardingBackend {
  public:
    // `holdAtEnd`: when the keys run out, the last screen stays until the
    // viewer presses a key (a front end someone watches); without it, the
    // replay is over at once (a check).
    ReplayBackend(ConsoleBackend& inner, Replay replay, bool holdAtEnd = false);
    ~ReplayBackend() override;
    ReplayBackend(const ReplayBackend&) = delete;
    ReplayBackend& operator=(const ReplayBackend&) = delete;

    // What the front end's caption says: the speed or the hold, and the keys.
    std::string captionText() const;

    static constexpr int kSlowest = -2, kFastest = 4;  // speed 2^step: 1/4 to 16
    bool held() const { return held_; }
    std::size_t keysLeft() const { return replay_.keys.size() - next_; }
    // The game's polls of the keyboard so far: one a step in play.
    std::int64_t polls() const { return polls_; }
    const Replay& replay() const { return replay_; }
    // The game asked for a seed the recording never had.
    bool seedMissing() const { return seedMissing_; }
    // The screen as the front end last showed it (blank before the first).
    const ScreenGrid& lastShown() const { return lastShown_; }

    Micros now() override;
    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override {
        lastShown_ = screen;
        inner_.show(screen, changed);
    }
    void startTone(const Tone& tone) override;
    void tonesFrom(Micros when) override;
    double chooseSeed(double titleSeed) override;

  private:
    void takeViewerKeys();
    void tellViewer() { inner_.caption(captionText()); }
    void setSpeed(int step);
    Micros toInner(Micros replayTime) const;
    Micros lengthOnInner(Micros length) const;
    void waitOnReplayClock(Micros when);
    void awaitRecordedKey();
    void awaitKeyUntil(Micros when);
    // Returns only for an interruption.
    void keysRanOut();

    Replay replay_;
    bool holdAtEnd_;
    std::size_t next_ = 0;    // the recorded key to come
    std::int64_t polls_ = 0;  // the game's polls so far
    Micros offset_ = 0;       // this run's clock less the recording's, at the last key
    bool seedMissing_ = false;
    bool over_ = false;
    ScreenGrid lastShown_;  // the keys ran out

    // The replay's clock runs at 2^speedStep_ times the inner one from the
    // anchors, and stands still while held.
    int speedStep_ = 0;
    bool held_ = false;
    Micros replayAnchor_ = 0;
    Micros innerAnchor_ = 0;
};

}  // namespace crawlie
