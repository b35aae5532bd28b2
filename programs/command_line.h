// What Crawlie's programs answer on their command line: --help and
// --version answer and end the program; --record FILE (with --overwrite)
// and --replay FILE (and, in the terminal's program, --check with a replay)
// say how the game plays, --mute that it plays without sound; anything else
// is a mistake, and with no argument the game plays.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace crawlie {

// Where the game is shown, which the help text speaks of: the program in
// the player's terminal, or the one that opens a window of its own.
enum class FrontEnd { terminal, window };

// The version the build gives the game.
std::string_view gameVersion();

// How the game is to play: kept in a replay file, played from one, or a
// replay checked without a screen; and whether the speaker stays shut.
struct PlayOptions {
    std::string recordTo;    // --record FILE (or FOLDER/)
    std::string replayFrom;  // --replay FILE
    bool check = false;      // --check, with --replay
    bool overwrite = false;  // --overwrite, with --record: an existing FILE is replaced
    bool mute = false;       // --mute: the same game, with no sound device opened
};

// Nothing when the game should play, as `options` say. Otherwise the exit
// status: 0 after the help (on `out`) or the version (on `out`), 2 after
// the usage (two lines) on `err` for any other argument, 1 when the answer
// could not be written.
std::optional<int> answerCommandLine(int argc, const char* const argv[], FrontEnd frontEnd,
                                     PlayOptions& options, std::ostream& out, std::ostream& err);
std::optional<int> answerCommandLine(int argc, const char* const argv[], FrontEnd frontEnd,
                                     std::ostream& out, std::ostream& err);

// The same on the program's standard output and standard error.
std::optional<int> answerCommandLine(int argc, char* argv[], FrontEnd frontEnd,
                                     PlayOptions& options);

}  // namespace crawlie
