// The check of a replay: the game on the in-memory back end under the
// replay's, stage by stage, noting the highest world any game reached.
#include "game/replay_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/memory_backend.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"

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
    Console console(player);
    Game game(console);
    bool endedItself = false;
    std::int16_t worlds = 0;
    try {
        for (Stage stage = Stage::startUp; stage != Stage::programEnd;) {
            stage = runStage(game, stage);
            worlds = std::max(worlds, game.level);
        }
        endedItself = true;
    } catch (const ReplayOver&) {
        // The keys ran out while the game waited for one.
    }
    ReplayCheck check;
    auto points = [](float hundreds) { return std::to_string(std::lround(hundreds * 100.0)); };
    check.line = "score " + points(game.score) + " high " + points(game.highScore) + " worlds " +
                 std::to_string(worlds) + " screen " + screenDigest(memory.shown());
    std::size_t left = player.keysLeft();
    if (player.seedMissing()) {
        check.line += " (the game chose a seed the replay does not have)";
    } else if (left > 0) {
        check.line += " (the game ended with " + std::to_string(left) + " of its " +
                      std::to_string(replay.keys.size()) + " keys never taken)";
    } else if (!endedItself && replay.endedAt) {
        check.line += " (the keys ran out before the game ended where it was recorded to)";
    } else if (!endedItself) {
        check.line += " (the keys ran out: the game played on without them)";
    }
    check.playedToItsEnd = left == 0 && (endedItself || !replay.endedAt) && !player.seedMissing();
    return check;
}

}  // namespace crawlie
