// Recording a run: a back end that wraps the front end's and passes
// everything on, noting the title's seed and each key the game took,
// with the poll that returned it and the time on the game's clock.
#pragma once

#include "console/forwarding_backend.h"
#include "console/replay/replay.h"

namespace crawlie {

class RecordingBackend final : public ForwardingBackend {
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

    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    double chooseSeed(double titleSeed) override;

  private:
    void noticeFailure();

    ReplayWriter& writer_;
    ScreenGrid lastShown_;
    std::string failureWords_;
    bool failureTold_ = false;
    Micros start_;
    std::int64_t polls_ = 0;
};

}  // namespace crawlie
