// Recording a run: a back end that wraps the front end's and passes
// everything through, noting the title's seed and each key the game took,
// with the poll that returned it and the time on the game's clock.
#pragma once

#include "console/backend.h"
#include "console/replay/replay.h"

namespace crawlie {

class RecordingBackend final : public ConsoleBackend {
  public:
    RecordingBackend(ConsoleBackend& inner, ReplayWriter& writer);

    // The run ended by itself (not cut short): the replay's last line, with
    // how it ended where the caller knows.
    void finish(const std::optional<ReplayOutcome>& outcome = std::nullopt);
    // Shown beside the screen (the front end's caption) as soon as a line
    // of the replay could not be written.
    void sayOnFailure(std::string words) { failureWords_ = std::move(words); }
    // The screen as the front end last showed it (blank before the first).
    const ScreenGrid& lastShown() const { return lastShown_; }

    Micros now() override { return inner_.now(); }
    void sleepUntil(Micros when) override { inner_.sleepUntil(when); }
    void awaitInput() override { inner_.awaitInput(); }
    void awaitInputUntil(Micros when) override { inner_.awaitInputUntil(when); }
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, bool blanked) override;
    void startTone(const Tone& tone) override { inner_.startTone(tone); }
    void tonesFrom(Micros when) override { inner_.tonesFrom(when); }
    Interruption interruption() override { return inner_.interruption(); }
    double chooseSeed(double titleSeed) override;
    void keysNow(KeysNow keys) override { inner_.keysNow(keys); }
    void gameEvent(GameEvent event) override { inner_.gameEvent(event); }

  private:
    void noticeFailure();

    ConsoleBackend& inner_;
    ReplayWriter& writer_;
    ScreenGrid lastShown_;
    std::string failureWords_;
    bool failureTold_ = false;
    Micros start_;
    std::int64_t polls_ = 0;
};

}  // namespace crawlie
