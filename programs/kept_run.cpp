// Recording and replaying a whole run on a front end, and checking a replay.
#include "programs/kept_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "console/console.h"
#include "console/outside_text.h"
#include "console/replay/replay_backend.h"
#include "programs/record_file.h"
#include "programs/replay_check.h"
#include "programs/run_outcome.h"

namespace crawlie {
namespace {

// Words from outside (a file's name) are escaped where they are put in.
void tell(std::string_view program, const std::string& line) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 line.c_str());
}

// Each line whole, or the recording has failed.
bool writeAll(int fd, const std::string& lines) {
    std::size_t done = 0;
    while (done < lines.size()) {
        ssize_t n = ::write(fd, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

KeptRun::KeptRun(const PlayOptions& options, std::string_view program)
    : options_(options), program_(program) {}

KeptRun::~KeptRun() {
    writer_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool KeptRun::open() {
    if (!options_.replayFrom.empty()) {
        ReplayRead read = readReplayFile(options_.replayFrom);
        if (!read.replay) {
            tell(program_, describe(read.error, options_.replayFrom));
            return false;
        }
        replay_ = std::move(read.replay);
    }
    if (!options_.recordTo.empty()) {
        RecordFile file = openRecordFile(options_.recordTo, options_.overwrite);
        if (file.fd < 0) {
            tell(program_, file.why);
            return false;
        }
        fd_ = file.fd;
        recordPath_ = file.path;
        writer_.emplace([fd = fd_](const std::string& lines) { return writeAll(fd, lines); },
                        gameVersion());
    }
    return true;
}

void KeptRun::play(ConsoleBackend& backend) {
    std::optional<ReplayBackend> player;
    std::optional<RecordingBackend> recorder;
    ConsoleBackend* top = &backend;
    if (replay_) top = &player.emplace(backend, *replay_, true);
    if (writer_) {
        top = &recorder.emplace(backend, *writer_);
        recorder->sayOnFailure("The recording stopped: its file cannot be written");
    }
    RunOutcome outcome =
        playRun(*top, player ? &*player : nullptr, recorder ? &*recorder : nullptr);
    // Stopped: the front end ends the program as the interruption says.
    if (outcome.end == RunEnd::interrupted) throw ProgramInterrupted{outcome.interruption};
    RunVerdict verdict = verdictOn(outcome);
    note_ = verdict.words;
    replayStatus_ = verdict.status;
}

int KeptRun::finish(int status) {
    bool lost = false;
    if (writer_) {
        writer_->writeHeaderNow();  // a run that never left the title still gets its header
        lost = writer_->failed();
        writer_.reset();
        lost = ::close(fd_) != 0 || lost;
        fd_ = -1;
        if (lost)
            tell(program_,
                 visibleText(recordPath_, 400) + ": the recording could not be written in full");
    }
    if (status != 0) return status;
    if (lost) return 1;  // the run was played, but what was asked for is not kept
    if (!note_.empty()) tell(program_, visibleText(options_.replayFrom, 400) + ": " + note_);
    return replayStatus_;
}

int checkReplayFile(const std::string& path, std::string_view program) {
    ReplayRead read = readReplayFile(path);
    if (!read.replay) {
        tell(program, describe(read.error, path));
        return 1;
    }
    ReplayCheck check = checkReplay(*read.replay);
    std::cout << check.line << '\n' << std::flush;
    if (!std::cout) return 1;
    return check.playedToItsEnd ? 0 : 1;
}

}  // namespace crawlie
