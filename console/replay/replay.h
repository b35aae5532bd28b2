// Replays: a run kept as the title's seed and the keys each poll of the
// keyboard returned, since the same game fed the same keys at the same polls
// plays the same game. This header is the format, its reader and its writer.
//
// The folder at a glance (console/replay/, library crawlie_replay):
//   replay.h             Replay, ReplayKey, readReplay, ReplayWriter, the key escapes
//   recording_backend.h  RecordingBackend: wraps a back end, writes what the game took
//   replay_backend.h     ReplayBackend: wraps a back end, gives the game the recorded keys
//
// Recording into a memory buffer:
//     std::ostringstream text;
//     ReplayWriter writer(text, gameVersion());
//     RecordingBackend recorder(frontEndBackend, writer);
//     Console console(recorder);  Game game(console);
//     runGame(game);
//     recorder.finish(outcome);  // the run ended by itself: the "end" line
//     // text.str() is the replay; each line is complete once written.
//     // Without iostreams (the web page): ReplayWriter writer(
//     //     [&](const std::string& lines) { kept += lines; return true; }, ...);
//
// Playing from a string:
//     ReplayRead read = readReplay(text);
//     if (!read.replay) show(describe(read.error, "the link"));  // one line
//     ReplayBackend player(frontEndBackend, *read.replay);
//     Console console(player);  Game game(console);
//     try { runGame(game); } catch (const ReplayOver& over) { ... }
//     // ReplayOver: the keys ran out (the game waited for one with none
//     // left) or the viewer pressed ESC. player.keysLeft() > 0 after the
//     // game ended by itself means the replay did not play to its end.
//     // ReplayBackend(backend, replay, true) keeps the last screen, when
//     // the keys run out, until the viewer presses a key.
//
// What a front end's back end (console/backend.h) gives the replay:
//   wait(Wait::forKeyUntil(when))  wakes for a key before `when`: the
//                          viewer's SPACE, + - and ESC then act at once,
//                          not after a wait
//   caption(words)         the replay's keys and speed, shown beside the
//                          screen where there is room ("" takes them away;
//                          a front end without room leaves the default)
// The programs play a run and judge how it ended with programs/run_outcome.h
// (playRun, verdictOn); the one-line check is programs/replay_check.h
// (checkReplay, screenDigest);
// tests/replays/NAME.screens hold the screens every front end must show.
//
// The file (format 1), one item a line, each ended by a line feed:
//     crawlie-replay 1        the format
//     program 1.0.0           the version of the program that recorded it
//     seed 4711               the title's seed, 1-32766 ("none": never chosen)
//     1893 " " 2113000        poll count, key text, time on the game's clock
//     ...                     (microseconds since the run began)
//     end 95120000 score 1100 worlds 2 screen 5d1c0e9a7b3f2c10
//                             the run ended by itself here (absent when cut
//                             short), with how it ended: the last game's score,
//                             the highest world, the last screen's digest
// Poll counts go up, times never go back. An end line without the outcome
// (recorded before it was kept) still reads, with nothing to compare. A key text is quoted, with
// \\ \" \e (ESC) \r \n \t \b \0 and \xHH for the other bytes: "\0H" is Up.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace crawlie {

constexpr int kReplayFormat = 1;
// The title's seed counter runs 1, 2, ... 32766.
constexpr int kLowestSeed = 1, kHighestSeed = 32766;
// No line a recording writes comes near this; a longer one is hostile.
constexpr std::size_t kLongestReplayLine = 200;
// Days of play; a bigger file is not a recording.
constexpr std::size_t kLargestReplay = 64u << 20;

struct ReplayKey {
    std::int64_t poll;  // which call of the back end's nextKey returned it, from 1
    std::string key;    // the key text, as pollKey gives it
    Micros at;          // on the game's clock, from the start of the run
    bool operator==(const ReplayKey&) const = default;
};

// How a run that ended by itself ended: what playing it again must give.
struct ReplayOutcome {
    std::int64_t score = 0;  // the last game's, in points
    int worlds = 0;          // the highest world any of its games reached
    std::string screen;      // the last screen's digest, 16 hex digits
    bool operator==(const ReplayOutcome&) const = default;
};
// "score 1100 worlds 2 screen 5d1c0e9a7b3f2c10", as the end line holds it.
std::string outcomeText(const ReplayOutcome& outcome);

struct Replay {
    int format = kReplayFormat;
    std::string programVersion;
    std::optional<int> seed;  // none when the run never left the title
    std::vector<ReplayKey> keys;
    std::optional<Micros> endedAt;         // the run ended by itself
    std::optional<ReplayOutcome> outcome;  // and so (absent in older files)
};

// Why a replay cannot be read, and where: `line` from 1 (0: the file as a whole).
struct ReplayError {
    int line = 0;
    std::string reason;
};

struct ReplayRead {
    std::optional<Replay> replay;  // empty when the text is refused
    ReplayError error;
};

ReplayRead readReplay(std::string_view text);
// The whole file, bounded by kLargestReplay; an unreadable file is a line-0 error.
ReplayRead readReplayFile(const std::string& path);

// The one line to show: "NAME, line N: reason" (or "NAME: reason"), with
// the name's control characters shown as escapes.
std::string describe(const ReplayError& error, std::string_view name);

// A key text as the file holds it, quotes included, and back: nullopt when
// `quoted` is not one well-formed quoted text.
std::string escapeKey(std::string_view key);
std::optional<std::string> unescapeKey(std::string_view quoted);
// One character, or code 0 and a nonzero scan code: what pollKey can give.
bool isKeyText(std::string_view key);

// Writes a replay as the run goes, flushing every line so that a run cut
// short keeps everything up to that moment. The header waits for the seed
// (the keys of the title before it are held meanwhile); a run that ends
// before the title chose one gets "seed none" when the writer goes.
class ReplayWriter {
  public:
    // Where the lines go: false when one could not be kept.
    using Sink = std::function<bool(const std::string& lines)>;

    ReplayWriter(std::ostream& out, std::string_view programVersion);
    // Lines kept without a stream: the web page's memory, which has no room
    // for the weight of iostreams.
    ReplayWriter(Sink sink, std::string_view programVersion);
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    void noteSeed(int seed);
    void noteKey(std::int64_t poll, std::string_view key, Micros at);
    void noteEnd(Micros at, const std::optional<ReplayOutcome>& outcome = std::nullopt);
    // A run that ended before the title chose a seed: its header now, with
    // "seed none", rather than when the writer goes (so failed() tells).
    void writeHeaderNow() {
        if (!headerWritten_) writeHeader(std::nullopt);
    }
    // A line could not be written (a full disk, a closed pipe); play goes on.
    bool failed() const { return failed_; }

  private:
    void writeHeader(std::optional<int> seed);
    void put(const std::string& line);

    Sink sink_;
    std::string programVersion_;
    bool headerWritten_ = false;
    std::string heldKeys_;  // the title's keys, until the seed is known
    bool failed_ = false;
};

}  // namespace crawlie
