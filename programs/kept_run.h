// A run kept in a replay file or played from one, around whichever front
// end shows it: the file opened or read before the front end takes the
// screen, the game played through the recorder or the player, and the word
// on how the replay went once the screen is given back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/replay/recording_backend.h"
#include "console/replay/replay.h"
#include "programs/command_line.h"

namespace crawlie {

class KeptRun {
  public:
    // `program` starts every line for the player ("crawlie", "crawlie-window").
    KeptRun(const PlayOptions& options, std::string_view program);
    ~KeptRun();
    KeptRun(const KeptRun&) = delete;
    KeptRun& operator=(const KeptRun&) = delete;

    // Opens the recording or reads the replay: false, with one line on
    // standard error naming the file (and the line at fault), when it cannot.
    bool open();
    // Plays the game from its title to its end on `backend`, recorded or
    // replayed as the options say.
    void play(ConsoleBackend& backend);
    // After the front end ended with `status`: the recording completed,
    // a word on a replay that did not play to its end or a recording not
    // kept in full, and the status (1 for either).
    int finish(int status);

    // The file recorded into (a new name, for a folder).
    const std::string& recordedTo() const { return recordPath_; }
    // What finish() says about the replay ("" for nothing), without the name.
    const std::string& replayNote() const { return note_; }

  private:
    PlayOptions options_;
    std::string program_;
    std::optional<Replay> replay_;
    int fd_ = -1;
    std::string recordPath_;
    std::optional<ReplayWriter> writer_;
    std::string note_;      // for standard error, once the screen is given back
    int replayStatus_ = 0;  // 1: the replay did not play to its end
};

// `crawlie --replay FILE --check`: the one line on standard output, and the
// status: 0 when the replay played to its end, else 1.
int checkReplayFile(const std::string& path, std::string_view program);

}  // namespace crawlie
