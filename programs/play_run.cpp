// One run played to its end, however it ends. The stops are exceptions
// (a replay's end, Ctrl+Break); only this file catches them, which the page
// pays for (console/web/CMakeLists.txt), so it holds nothing else.
#include <algorithm>

#include "console/console.h"
#include "game/flow.h"
#include "programs/run_outcome.h"

namespace crawlie {

void runCountingWorlds(Game& game, int& worlds) {
    for (Stage stage = Stage::startUp; stage != Stage::programEnd;) {
        stage = runStage(game, stage);
        worlds = std::max<int>(worlds, game.level);
    }
}

RunOutcome playRun(ConsoleBackend& top, const ReplayBackend* player, RecordingBackend* recorder) {
    Console console(top);
    Game game(console);
    int worlds = 0;
    RunEnd end = RunEnd::gameEnded;
    Interruption why = Interruption::none;
    try {
        runCountingWorlds(game, worlds);
    } catch (const ReplayOver& over) {
        end = over.why == ReplayOver::viewerEnded ? RunEnd::viewerStopped : RunEnd::keysRanOut;
    } catch (const ProgramInterrupted& stop) {
        end = RunEnd::interrupted;
        why = stop.why;
    }
    return outcomeOfRun(game, worlds, end, why, player, recorder);
}

}  // namespace crawlie
