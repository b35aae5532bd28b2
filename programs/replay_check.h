// Checking a replay: the recorded run played on the in-memory console as
// fast as it goes, summed up in one line that another front end, or another
// build, must give again; and the verdict on how a replay played, which
// --replay and --check give in the same words.
#pragma once

#include <string>

#include "console/replay/replay.h"
#include "console/replay/replay_backend.h"
#include "console/screen.h"
#include "game/game.h"

namespace crawlie {

struct ReplayCheck {
    // "score 4700 high 10000 worlds 2 screen 0123456789abcdef", and a note
    // in brackets when the keys ran out or the run did not end as recorded.
    std::string line;
    // Every key was taken at its poll, the seed came from the file, and the
    // game ended where the recording did, as the recording says it ended
    // (or waited on, when the recording was cut short).
    bool playedToItsEnd = false;
};

ReplayCheck checkReplay(const Replay& replay);

// A digest of the glyphs and colours of every cell, in 16 hex digits.
std::string screenDigest(const ScreenGrid& screen);

// Runs the game from start-up to the program's end, keeping in `worlds`
// the highest world any of its games reached (also when it is stopped).
void runCountingWorlds(Game& game, int& worlds);

// How a run ended, as the end line of its replay keeps it.
ReplayOutcome outcomeOf(const Game& game, int worlds, const ScreenGrid& lastShown);

// How a replay played on `player`: whether it played to its end, and what
// to say about it ("" for nothing: it played as recorded).
struct ReplayVerdict {
    bool playedToItsEnd = false;
    std::string note;
};
ReplayVerdict judgeReplay(const ReplayBackend& player, bool endedItself,
                          const ReplayOutcome& outcome);

}  // namespace crawlie
