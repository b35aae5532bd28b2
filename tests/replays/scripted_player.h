// A scripted player on the in-memory console, who reads the screen as a
// player would: steers with the benchmark's pilot (or crashes on purpose),
// answers the title, the instruction pages and the prompts after a pause
// for thought. The recorded games in this folder were made with it.
#pragma once

#include <string>

#include "console/memory_backend.h"

namespace crawlie::replays {

struct Plan {
    bool readInstructions = false;  // "?" at the title, then both pages
    int worldsToLeave = 0;          // steered well until this many worlds are left
    bool pauseOnce = false;         // SPACE in the first world, a key later
    bool relativeTurns = false;     // Ins and Del instead of the arrows
    bool escapeAtPrompt = false;    // ESC at the first prompt, then SPACE to play on
    int games = 1;                  // then ESC, ESC at game over
    bool crashLow = false;          // every worm west on row 20, then into the bottom wall
};

class ScriptedPlayer final : public MemoryBackend {
  public:
    explicit ScriptedPlayer(Plan plan) : plan_(plan) {}

    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;

  private:
    std::string row(int n) const;
    int level() const;
    std::optional<std::string> steer();
    void answerPrompt();

    Plan plan_;
    Micros decidedAt_ = -1;  // one steering decision a step
    int steps_ = 0;
    bool paused_ = false;
    bool escaped_ = false;
    int gamesOver_ = 0;
    bool leaving_ = false;
};

}  // namespace crawlie::replays
