// Checking a replay: the recorded run played on the in-memory console as
// fast as it goes, summed up in one line that another front end, or another
// build, must give again, with the verdict on how it played
// (programs/run_outcome.h), which every program gives in the same words.
#pragma once

#include <string>

#include "console/replay/replay.h"
#include "console/screen.h"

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

}  // namespace crawlie
