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

    // The run ended by itself (not cut short): the replay's last line.
    void finish();

    Micros now() override { return inner_.now(); }
    void sleepUntil(Micros when) override { inner_.sleepUntil(when); }
    void awaitInput() override { inner_.awaitInput(); }
    void awaitInputUntil(Micros when) override { inner_.awaitInputUntil(when); }
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, bool blanked) override { inner_.show(screen, blanked); }
    void startTone(int hertz, Micros start, Micros length) override {
        inner_.startTone(hertz, start, length);
    }
    void tonesFrom(Micros when) override { inner_.tonesFrom(when); }
    Interruption interruption() override { return inner_.interruption(); }
    double chooseSeed(double titleSeed) override;

  private:
    ConsoleBackend& inner_;
    ReplayWriter& writer_;
    Micros start_;
    std::int64_t polls_ = 0;
};

}  // namespace crawlie
