// The check of a replay: the run played on the in-memory back end under
// the replay's, summed up with its verdict.
#include "programs/replay_check.h"

#include <cstdint>

#include "console/memory_backend.h"
#include "console/replay/replay_backend.h"
#include "programs/run_outcome.h"

namespace crawlie {

std::string screenDigest(const ScreenGrid& screen) {
    // FNV-1a, 64 bits: any one cell changed changes it.
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& row : screen.cells)
        for (const Cell& cell : row)
            for (std::uint8_t byte : {cell.glyph, cell.attribute}) {
                hash ^= byte;
                hash *= 1099511628211ull;
            }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) text[i] = kHex[hash & 15];
    return text;
}

ReplayCheck checkReplay(const Replay& replay) {
    MemoryBackend memory;
    ReplayBackend player(memory, replay);
    RunOutcome outcome = playRun(player, &player, nullptr);
    ReplayCheck check;
    check.line = "score " + std::to_string(outcome.reached.score) + " high " +
                 std::to_string(outcome.highScore) + " worlds " +
                 std::to_string(outcome.reached.worlds) + " screen " + outcome.reached.screen;
    RunVerdict verdict = verdictOn(outcome);
    if (!verdict.words.empty()) check.line += " (" + verdict.words + ")";
    check.playedToItsEnd = verdict.status == 0;
    return check;
}

}  // namespace crawlie
