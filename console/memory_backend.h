// The in-memory console back end the tests drive whole games with: a
// virtual clock that every wait advances at once, keys scripted for chosen
// virtual times, and a record of every tone.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/tone_output.h"

namespace crawlie {

// The script has no key left for a game that waits for one: the run is over.
struct ScriptEnded {};

class MemoryBackend : public ConsoleBackend {
  public:
    // A key text (as pollKey gives it) that becomes pending at virtual time `at`.
    void pressAt(Micros at, std::string key);
    // Pending from the start: typed ahead.
    void press(std::string key) { pressAt(0, std::move(key)); }
    // Ends the run (ScriptEnded) when the clock would pass this time.
    void stopAt(Micros when) { stopAt_ = when; }
    // Delivers the interruption once the clock reaches `at`.
    void interruptAt(Micros at, Interruption why);

    Micros now() override { return clock_; }
    // At once: to the deadline, or to the next scripted key or interruption
    // before it.
    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    void startTone(const Tone& tone) override;
    void tonesFrom(Micros when) override;
    Interruption interruption() override;
    void keysNow(KeysNow keys) override;
    void gameEvent(GameEvent event) override { events_.push_back({clock_, event}); }

    // Also hands every tone on to a real speaker, as the terminal does.
    void soundThrough(ToneOutput* speaker) { speaker_ = speaker; }

    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    std::size_t keysLeft() const { return keys_.size(); }
    int showCount() const { return shows_; }
    // Each moment the game said its keys changed, a repeat left out.
    const std::vector<KeysNow>& keysSaid() const { return keysSaid_; }
    const ScreenGrid& shown() const { return shown_; }
    // Every event the game told, with the virtual time it told it at.
    struct ToldEvent {
        Micros at;
        GameEvent event;
        bool operator==(const ToldEvent&) const = default;
    };
    const std::vector<ToldEvent>& events() const { return events_; }

  private:
    struct ScriptedKey {
        Micros at;
        std::string key;
    };
    void advanceTo(Micros when);

    Micros clock_ = 0;
    Micros stopAt_ = -1;
    Micros interruptAt_ = -1;
    Interruption interruption_ = Interruption::none;
    std::deque<ScriptedKey> keys_;
    std::vector<Tone> tones_;
    ToneOutput* speaker_ = nullptr;
    ScreenGrid shown_;
    int shows_ = 0;
    std::vector<KeysNow> keysSaid_;
    std::vector<ToldEvent> events_;
};

}  // namespace crawlie
