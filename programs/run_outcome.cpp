// How a run ended, gathered once it has, and the verdict on it.
#include "programs/run_outcome.h"

#include <cctype>
#include <cmath>

#include "programs/command_line.h"
#include "programs/replay_check.h"

namespace crawlie {
namespace {

std::int64_t points(float hundreds) { return std::lround(hundreds * 100.0); }

// Copies out of the back end what verdictOn needs, so the verdict rests on the RunOutcome alone.
ReplayPlayed playedFrom(const ReplayBackend& player) {
    const Replay& replay = player.replay();
    ReplayPlayed played;
    played.seedMissing = player.seedMissing();
    played.keys = replay.keys.size();
    played.keysLeft = player.keysLeft();
    played.recordedToEnd = replay.endedAt.has_value();
    played.recorded = replay.outcome;
    played.recordedBy = replay.programVersion;
    return played;
}

}  // namespace

ReplayOutcome outcomeOf(const Game& game, int worlds, const ScreenGrid& lastShown) {
    return ReplayOutcome{points(game.score), worlds, screenDigest(lastShown)};
}

RunOutcome outcomeOfRun(const Game& game, int worlds, RunEnd end, Interruption why,
                        const ReplayBackend* player, RecordingBackend* recorder) {
    RunOutcome outcome;
    outcome.end = end;
    outcome.interruption = why;
    if (recorder && end == RunEnd::gameEnded)
        recorder->finish(outcomeOf(game, worlds, recorder->lastShown()));
    static const ScreenGrid kNothingShown;
    // verdictOn compares this screen's digest with the recorded one, so the player's screen comes
    // first when there is a player. A run with neither back end digests a default grid.
    const ScreenGrid& shown = player     ? player->lastShown()
                              : recorder ? recorder->lastShown()
                                         : kNothingShown;
    outcome.reached = outcomeOf(game, worlds, shown);
    outcome.highScore = points(game.highScore);
    if (player) outcome.replay = playedFrom(*player);
    return outcome;
}

// The tests run from cause to effect and the first that holds gives the words. A game that ended
// by itself with 5 of 120 keys left is reported for those keys, and its outcome is not compared.
RunVerdict verdictOn(const RunOutcome& outcome) {
    RunVerdict verdict;
    // A run with no replay, or one stopped before its end, has nothing to judge.
    if (!outcome.replay || outcome.end == RunEnd::viewerStopped ||
        outcome.end == RunEnd::interrupted)
        return verdict;
    const ReplayPlayed& replay = *outcome.replay;
    // Failure is assumed; the branches for a replay cut short and for one that matched put it back
    // to 0.
    verdict.status = 1;
    if (replay.seedMissing) {
        verdict.words = "the game chose a seed the replay does not have";
    } else if (replay.keysLeft > 0) {
        verdict.words = "the game ended with " + std::to_string(replay.keysLeft) + " of its " +
                        std::to_string(replay.keys) + " keys never taken";
    } else if (outcome.end == RunEnd::keysRanOut && replay.recordedToEnd) {
        verdict.words = "the keys ran out before the game ended where it was recorded to";
    } else if (outcome.end == RunEnd::keysRanOut) {
        // Cut short, as Ctrl+C leaves a recording: all of it played.
        verdict.words = "the keys ran out: the game played on without them";
        verdict.status = 0;
    } else if (replay.recorded && *replay.recorded != outcome.reached) {
        // Reached once the game has ended by itself with all keys taken. A replay without a
        // recorded outcome skips this comparison and passes.
        verdict.words = "the run was recorded to end with " + outcomeText(*replay.recorded);
    } else {
        verdict.status = 0;
    }
    // A different version adds to the words but leaves the status alone, so a replay that matched
    // can still have something to say.
    if (replay.recordedBy != gameVersion()) {
        if (!verdict.words.empty()) verdict.words += "; ";
        verdict.words += "recorded by Crawlie " + replay.recordedBy + ", played by " +
                         std::string(gameVersion());
    }
    return verdict;
}

// Empty words stay empty, without a lone full stop, so a caller can still tell that there is
// nothing to say.
std::string asSentence(const std::string& words) {
    if (words.empty()) return words;
    std::string sentence = words + ".";
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

}  // namespace crawlie
