// The check of a replay: the game on the in-memory back end under the
// replay's, stage by stage, noting the highest world any game reached, and
// the verdict compared with what the recording says.
#include "programs/replay_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/memory_backend.h"
#include "game/flow.h"
#include "programs/command_line.h"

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

void runCountingWorlds(Game& game, int& worlds) {
    for (Stage stage = Stage::startUp; stage != Stage::programEnd;) {
        stage = runStage(game, stage);
        worlds = std::max<int>(worlds, game.level);
    }
}

ReplayOutcome outcomeOf(const Game& game, int worlds, const ScreenGrid& lastShown) {
    return ReplayOutcome{std::lround(game.score * 100.0), worlds, screenDigest(lastShown)};
}

ReplayVerdict judgeReplay(const ReplayBackend& player, bool endedItself,
                          const ReplayOutcome& outcome) {
    const Replay& replay = player.replay();
    std::size_t left = player.keysLeft();
    ReplayVerdict verdict;
    verdict.playedToItsEnd = false;
    if (player.seedMissing()) {
        verdict.note = "the game chose a seed the replay does not have";
    } else if (left > 0) {
        verdict.note = "the game ended with " + std::to_string(left) + " of its " +
                       std::to_string(replay.keys.size()) + " keys never taken";
    } else if (!endedItself && replay.endedAt) {
        verdict.note = "the keys ran out before the game ended where it was recorded to";
    } else if (!endedItself) {
        verdict.note = "the keys ran out: the game played on without them";
        verdict.playedToItsEnd = true;
    } else if (replay.outcome && *replay.outcome != outcome) {
        verdict.note = "the run was recorded to end with " + outcomeText(*replay.outcome);
    } else {
        verdict.playedToItsEnd = true;
    }
    if (replay.programVersion != gameVersion()) {
        if (!verdict.note.empty()) verdict.note += "; ";
        verdict.note += "recorded by Crawlie " + replay.programVersion + ", played by " +
                        std::string(gameVersion());
    }
    return verdict;
}

ReplayCheck checkReplay(const Replay& replay) {
    MemoryBackend memory;
    ReplayBackend player(memory, replay);
    Console console(player);
    Game game(console);
    bool endedItself = false;
    int worlds = 0;
    try {
        runCountingWorlds(game, worlds);
        endedItself = true;
    } catch (const ReplayOver&) {
        // The keys ran out while the game waited for one.
    }
    ReplayOutcome outcome = outcomeOf(game, worlds, player.lastShown());
    ReplayCheck check;
    auto points = [](float hundreds) { return std::to_string(std::lround(hundreds * 100.0)); };
    check.line = "score " + points(game.score) + " high " + points(game.highScore) + " worlds " +
                 std::to_string(worlds) + " screen " + outcome.screen;
    ReplayVerdict verdict = judgeReplay(player, endedItself, outcome);
    if (!verdict.note.empty()) check.line += " (" + verdict.note + ")";
    check.playedToItsEnd = verdict.playedToItsEnd;
    return check;
}

}  // namespace crawlie
