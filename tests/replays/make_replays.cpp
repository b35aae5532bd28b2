// Makes the recorded games of this folder again: each plan played by the
// scripted player on the in-memory console, recorded, then checked and its
// checkpoints written beside it.
//   crawlie_make_replays FOLDER
#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/replay/recording_backend.h"
#include "game/flow.h"
#include "programs/replay_check.h"
#include "tests/replays/replay_screens.h"
#include "tests/replays/scripted_player.h"

using namespace crawlie;
using namespace crawlie::replays;

namespace {

struct Recorded {
    const char* name;
    Plan plan;
};

// The version is fixed so that the files do not change with every release.
std::string record(const Plan& plan) {
    ScriptedPlayer player(plan);
    std::ostringstream text;
    {
        ReplayWriter writer(text, "1.0.0");
        RecordingBackend recorder(player, writer);
        Console console(recorder);
        Game game(console);
        runGame(game);
        recorder.finish();
    }
    return text.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: crawlie_make_replays FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    const Recorded plans[] = {
        {"worlds", {.worldsToLeave = 3}},
        {"every_worm", {.worldsToLeave = 0}},
        {"prompts",
         {.readInstructions = true,
          .worldsToLeave = 1,
          .pauseOnce = true,
          .relativeTurns = true,
          .escapeAtPrompt = true,
          .games = 2}},
        {"low_crashes", {.crashLow = true}},
    };
    for (const Recorded& recorded : plans) {
        std::string text = record(recorded.plan);
        Replay replay = *readReplay(text).replay;
        ReplayCheck check = checkReplay(replay);
        std::string base = folder + "/" + recorded.name;
        if (!write(base + ".replay", text) || !write(base + ".check", check.line + "\n") ||
            !write(base + ".screens", screensText(checkpointsOf(replay)))) {
            std::fprintf(stderr, "crawlie_make_replays: cannot write %s\n", base.c_str());
            return 1;
        }
        std::printf("%s: %zu keys, %s%s\n", recorded.name, replay.keys.size(), check.line.c_str(),
                    check.playedToItsEnd ? "" : " NOT TO ITS END");
    }
    return 0;
}
