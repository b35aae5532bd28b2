// How a run ended, whichever program played it (the terminal's and the
// window's --replay, --check, the page), and what that means for the exit
// status and for the player: played once, judged once, worded once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/replay/recording_backend.h"
#include "console/replay/replay.h"
#include "console/replay/replay_backend.h"
#include "console/screen.h"
#include "game/game.h"

namespace crawlie {

enum class RunEnd {
    gameEnded,      // the game came to the program's end by itself
    keysRanOut,     // a replay's keys ran out while the game waited for one
    viewerStopped,  // the viewer ended a replay (ESC)
    interrupted,    // Ctrl+Break or a signal stopped the program
};

// What a replay's file says about the run it kept, beside what playing it took.
struct ReplayPlayed {
    bool seedMissing = false;  // the game chose a seed the file does not have
    std::size_t keys = 0;
    std::size_t keysLeft = 0;               // never taken
    bool recordedToEnd = false;             // the recording ended by itself
    std::optional<ReplayOutcome> recorded;  // and how (older files do not say)
    std::string recordedBy;                 // the program's version
};

struct RunOutcome {
    RunEnd end = RunEnd::gameEnded;
    Interruption interruption = Interruption::none;  // what stopped it, when interrupted
    ReplayOutcome reached;       // the last game's score, the highest world, the last screen
    std::int64_t highScore = 0;  // in points
    std::optional<ReplayPlayed> replay;  // none: the run played no replay
};

// Runs the game from start-up to the program's end, keeping in `worlds`
// the highest world any of its games reached (also when it is stopped).
void runCountingWorlds(Game& game, int& worlds);

// How a run ended, as the end line of its replay keeps it.
ReplayOutcome outcomeOf(const Game& game, int worlds, const ScreenGrid& lastShown);

// Plays the game from its title to its end on `top`, the back end the game
// talks to. `player`, when there is one, is the replay's back end at or
// under `top`; `recorder`, when there is one, is the recording's, and gets
// the end line when the game ends by itself (a run stopped otherwise is
// kept as one cut short).
RunOutcome playRun(ConsoleBackend& top, const ReplayBackend* player, RecordingBackend* recorder);

// The outcome of a run that has ended as `end` says (playRun's end); a
// recording of a game that ended by itself gets its end line.
RunOutcome outcomeOfRun(const Game& game, int worlds, RunEnd end, Interruption why,
                        const ReplayBackend* player, RecordingBackend* recorder);

struct RunVerdict {
    int status = 0;     // 1 when a replay did not play to its end, else 0
    std::string words;  // how it went, in lower case; "" when it went as recorded
};
RunVerdict verdictOn(const RunOutcome& outcome);

// The words as a sentence of their own ("The keys ran out: ....").
std::string asSentence(const std::string& words);

}  // namespace crawlie
