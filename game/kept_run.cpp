// Recording and replaying a whole run on a front end, and checking a replay.
#include "game/kept_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "console/console.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"
#include "game/replay_check.h"

namespace crawlie {
namespace {

// Keeps or replays one run in three calls: open before the front end takes the screen, play while
// it holds it, finish after it gives it back. Play only stores its message in note_, and finish
// prints it and chooses the exit status. checkReplayFile stands apart and plays the replay without
// a front end.
void tell(std::string_view program, const std::string& line) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 line.c_str());
}

}  // namespace

KeptRun::KeptRun(const PlayOptions& options, std::string_view program)
    : options_(options), program_(program) {}

bool KeptRun::open() {
    // Read before the recording is opened, so a bad replay returns without truncating that file.
    if (!options_.replayFrom.empty()) {
        ReplayRead read = readReplayFile(options_.replayFrom);
        if (!read.replay) {
            tell(program_, describe(read.error, options_.replayFrom));
            return false;
        }
        replay_ = std::move(read.replay);
    }
    if (!options_.recordTo.empty()) {
        // Cleared so that an older error is not reported; the stream may fail without setting it,
        // hence the fallback text.
        errno = 0;
        file_.open(options_.recordTo, std::ios::binary | std::ios::trunc);
        if (!file_) {
            std::string why = errno ? std::strerror(errno) : "it cannot be created";
            tell(program_, options_.recordTo + ": the recording cannot be written (" + why + ")");
            return false;
        }
        writer_.emplace(file_, gameVersion());
    }
    return true;
}

void KeptRun::play(ConsoleBackend& backend) {
    std::optional<ReplayBackend> player;
    std::optional<RecordingBackend> recorder;
    // The layer the console talks to; player and recorder are declared before the console, so they
    // outlive it.
    ConsoleBackend* top = &backend;
    if (replay_) top = &player.emplace(backend, *replay_, true);
    if (writer_) top = &recorder.emplace(backend, *writer_);
    Console console(*top);
    Game game(console);
    try {
        runGame(game);
        if (recorder) recorder->finish();
        if (player && player->keysLeft() > 0) {
            fellShort_ = true;
            note_ = options_.replayFrom + ": the game ended with " +
                    std::to_string(player->keysLeft()) + " of the replay's keys never taken";
        }
    } catch (const ReplayOver& over) {
        if (over.why == ReplayOver::keysRanOut)
            note_ = options_.replayFrom + ": the replay's keys ran out; the game played on" +
                    " without them until it waited for one";
    }
}

int KeptRun::finish(int status) {
    bool lost = false;
    if (writer_) {
        // Asked before reset destroys the writer; the file is checked after close, since buffered
        // bytes may fail only then.
        bool failed = writer_->failed();
        writer_.reset();  // a run that never left the title still gets its header
        file_.close();
        lost = failed || file_.fail();
        if (lost)
            tell(program_, options_.recordTo + ": the recording could not be written in full");
    }
    // The front end's own failure wins, and then the replay's note is not printed.
    if (status != 0) return status;
    if (lost) return 1;  // the run was played, but what was asked for is not kept
    if (!note_.empty()) tell(program_, note_);
    return fellShort_ ? 1 : 0;
}

int checkReplayFile(const std::string& path, std::string_view program) {
    ReplayRead read = readReplayFile(path);
    if (!read.replay) {
        tell(program, describe(read.error, path));
        return 1;
    }
    ReplayCheck check = checkReplay(*read.replay);
    std::cout << check.line << '\n' << std::flush;
    // The flush above brings out a write error, which gives 1 even for a replay that played to its
    // end.
    if (!std::cout) return 1;
    return check.playedToItsEnd ? 0 : 1;
}

}  // namespace crawlie
