// A run kept in a file and played from one, as both programs do it around
// their front ends: the recording never destroys a file nor mixes with
// another program's, a replay is read only from a regular file, and
// --replay and --check give the same verdict, in the same words, on how a
// replay played against the outcome its recording kept.
#include "programs/kept_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <sstream>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/pc/key_texts.h"
#include "programs/replay_check.h"
#include "tests/scratch.h"
#include "support/files.h"

namespace crawlie {
namespace {

namespace fs = std::filesystem;
constexpr Micros kSecond = 1000000;

std::string readAll(const fs::path& file) { return support::readFile(file); }

// A folder of its own for each test (its paths empty where none could be
// made, so that the test fails rather than writes elsewhere).
struct Scratch {
    crawlie_tests::ScratchFolder folder;
    fs::path operator/(const std::string& name) const { return folder.file(name); }
};

PlayOptions recordTo(const fs::path& file, bool overwrite = false) {
    PlayOptions options;
    options.recordTo = file.string();
    options.overwrite = overwrite;
    return options;
}

PlayOptions replayFrom(const fs::path& file) {
    PlayOptions options;
    options.replayFrom = file.string();
    return options;
}

// The player starts, turns twice, lets the worms crash and answers the
// prompts until the game is over, then leaves.
void aGame(MemoryBackend& keys) {
    keys.pressAt(2 * kSecond, " ");
    keys.pressAt(5 * kSecond, extendedKey(scan::kLeft));
    keys.pressAt(6 * kSecond, extendedKey(scan::kDown));
    for (int i = 0; i < 3; ++i) keys.pressAt((20 + 15 * i) * kSecond, " ");
    keys.pressAt(120 * kSecond, "\x1b");
    keys.pressAt(122 * kSecond, "\x1b");
}

// Records a game into `file` as the programs do: the status finish() gives.
int recordAGame(KeptRun& run, void (*keys)(MemoryBackend&) = aGame) {
    MemoryBackend memory;
    keys(memory);
    run.play(memory);
    return run.finish(0);
}

// --- Where a recording goes ---

TEST(RecordFile, NeverReplacesAFileUnlessAskedAndGivesAFolderANewName) {
    Scratch scratch;
    fs::path kept = scratch / "kept.replay";
    support::writeFile(kept, "precious\n");

    {  // An existing file is refused, and stays as it was.
        KeptRun run(recordTo(kept), "crawlie");
        EXPECT_FALSE(run.open());
        EXPECT_EQ(readAll(kept), "precious\n");
    }
    {  // Replaced when the player says so.
        KeptRun run(recordTo(kept, true), "crawlie");
        ASSERT_TRUE(run.open());
        EXPECT_EQ(recordAGame(run), 0);
        EXPECT_EQ(readAll(kept).rfind("crawlie-replay 1\n", 0), 0u) << readAll(kept);
    }
    {  // A new file is made.
        KeptRun run(recordTo(scratch / "new.replay"), "crawlie");
        ASSERT_TRUE(run.open());
        EXPECT_EQ(recordAGame(run), 0);
        EXPECT_TRUE(readReplay(readAll(scratch / "new.replay")).replay);
    }
    // A folder, with or without its slash: each run a new name of its own.
    fs::create_directory(scratch / "runs");
    std::set<std::string> names;
    for (std::string folder : {"runs", "runs/", "runs/"}) {
        KeptRun run(recordTo((scratch / folder).string()), "crawlie");
        ASSERT_TRUE(run.open()) << folder;
        EXPECT_EQ(recordAGame(run), 0);
        fs::path made = run.recordedTo();
        EXPECT_EQ(made.parent_path(), scratch / "runs");
        EXPECT_TRUE(std::regex_match(made.filename().string(),
                                     std::regex(R"(crawlie-\d{8}-\d{6}(-\d+)?\.replay)")))
            << made;
        EXPECT_TRUE(readReplay(readAll(made)).replay) << made;
        names.insert(made.string());
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "runs"), fs::directory_iterator()), 3);

    // A folder that is not there is refused, and nothing is made.
    KeptRun nowhere(recordTo((scratch / "missing/").string()), "crawlie");
    EXPECT_FALSE(nowhere.open());
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST(RecordFile, ASecondProgramCannotRecordIntoTheSameFile) {
    Scratch scratch;
    fs::path file = scratch / "run.replay";
    KeptRun first(recordTo(file), "crawlie");
    ASSERT_TRUE(first.open());
    {
        // Even told to replace it: the first run is not emptied or mixed into.
        KeptRun second(recordTo(file, true), "crawlie");
        EXPECT_FALSE(second.open());
    }
    EXPECT_EQ(recordAGame(first), 0);
    ReplayRead read = readReplay(readAll(file));
    ASSERT_TRUE(read.replay) << read.error.reason;
    EXPECT_TRUE(read.replay->outcome);
    // Once the first has ended, the file is free.
    KeptRun third(recordTo(file, true), "crawlie");
    EXPECT_TRUE(third.open());
}

TEST(RecordFile, ADeviceTakesEveryProgramsRecording) {
    // A device is one for the whole machine: locking it would keep a player
    // from recording to /dev/null in two terminals at once.
    KeptRun first(recordTo("/dev/null"), "crawlie");
    ASSERT_TRUE(first.open());
    KeptRun second(recordTo("/dev/null"), "crawlie");
    EXPECT_TRUE(second.open());
}

// --- A run stopped by Ctrl+Break or a signal ---

// What stopped the run as it played (none: it went on to its end).
std::optional<Interruption> stoppedBy(KeptRun& run, MemoryBackend& backend) {
    try {
        run.play(backend);
    } catch (const ProgramInterrupted& stop) {
        return stop.why;
    }
    return std::nullopt;
}

TEST(KeptRunStopped, TheStopGoesOnToTheFrontEndAndTheRecordingIsCutShort) {
    Scratch scratch;
    fs::path file = scratch / "stopped.replay";
    {
        KeptRun run(recordTo(file), "crawlie");
        ASSERT_TRUE(run.open());
        MemoryBackend memory;
        aGame(memory);
        memory.interruptAt(7 * kSecond, Interruption::hangup);
        EXPECT_EQ(stoppedBy(run, memory), Interruption::hangup);
        EXPECT_EQ(run.finish(129), 129);
    }
    ReplayRead read = readReplay(readAll(file));
    ASSERT_TRUE(read.replay) << readAll(file);
    EXPECT_FALSE(read.replay->endedAt);
    EXPECT_GE(read.replay->keys.size(), 2u);

    // Its replay, stopped in turn.
    KeptRun replay(replayFrom(file), "crawlie");
    ASSERT_TRUE(replay.open());
    MemoryBackend viewer;
    viewer.interruptAt(3 * kSecond, Interruption::breakKey);
    viewer.pressAt(1000 * kSecond, "q");
    EXPECT_EQ(stoppedBy(replay, viewer), Interruption::breakKey);
    EXPECT_EQ(replay.finish(130), 130);
    EXPECT_EQ(replay.replayNote(), "");
}

// --- What a replay is read from ---

TEST(ReplayFile, OnlyARegularFileIsRead) {
    Scratch scratch;
    fs::path fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(scratch / "folder");
    for (const fs::path& path : {fifo, scratch / "folder", fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        auto checked = std::async(std::launch::async, [&] {
            return std::pair{checkReplayFile(path.string(), "crawlie"),
                             KeptRun(replayFrom(path), "crawlie").open()};
        });
        if (checked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on it";
            // Lets the waiting reader go, so the test can end.
            for (int i = 0; i < 2; ++i) {
                int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        auto [status, opened] = checked.get();
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(readReplayFile(path.string()).replay);
    }
}

// --- How a replay played, against its recording ---

// Plays `file` as --replay does (on the in-memory back end, a viewer's key
// long after any replay's end) and as --check does.
struct BothWays {
    int replayStatus;
    std::string replayNote;
    int checkStatus;
    std::string checkLine;
};

BothWays playBothWays(const fs::path& file) {
    KeptRun run(replayFrom(file), "crawlie");
    BothWays both{};
    if (!run.open()) return {-1, "unreadable", -1, ""};
    MemoryBackend viewer;
    viewer.pressAt(1000000 * kSecond, "q");
    run.play(viewer);
    both.replayStatus = run.finish(0);
    both.replayNote = run.replayNote();
    ReplayRead read = readReplayFile(file.string());
    ReplayCheck check = checkReplay(*read.replay);
    both.checkStatus = check.playedToItsEnd ? 0 : 1;
    both.checkLine = check.line;
    return both;
}

// The recorded text with `edit` applied to its lines.
std::string edited(const std::string& text,
                   const std::function<void(std::vector<std::string>&)>& edit) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    edit(lines);
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

TEST(ReplayVerdict, ReplayAndCheckAgreeOnHowTheRunEnded) {
    Scratch scratch;
    fs::path original = scratch / "original.replay";
    {
        KeptRun run(recordTo(original), "crawlie");
        ASSERT_TRUE(run.open());
        ASSERT_EQ(recordAGame(run), 0);
    }
    const std::string text = readAll(original);
    ReplayRead read = readReplay(text);
    ASSERT_TRUE(read.replay && read.replay->outcome) << text;
    ASSERT_GE(read.replay->keys.size(), 6u);
    // The end line keeps what the check line shows.
    ReplayCheck whole = checkReplay(*read.replay);
    EXPECT_EQ(whole.line, "score " + std::to_string(read.replay->outcome->score) +
                              " high 10000 worlds " + std::to_string(read.replay->outcome->worlds) +
                              " screen " + read.replay->outcome->screen);

    auto keyLine = [](std::vector<std::string>& lines, std::size_t nth) {
        return lines.begin() + 3 + static_cast<std::ptrdiff_t>(nth);
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        int status;
        std::string note;  // a part of the words both give ("" for none, "*" for any)
    };
    const Case cases[] = {
        {"as recorded", [](auto&) {}, 0, ""},
        {"one key line deleted", [&](auto& lines) { lines.erase(keyLine(lines, 2)); }, 1, "*"},
        {"its outcome edited",
         [](auto& lines) {
             std::string& end = lines.back();
             end.replace(end.find(" score ") + 7, end.find(" worlds") - end.find(" score ") - 7,
                         "900");
         },
         1, "the run was recorded to end with score 900 worlds "},
        {"its first two key lines and its end",
         [&](auto& lines) { lines.erase(keyLine(lines, 2), lines.end() - 1); }, 1,
         "the keys ran out before the game ended where it was recorded to"},
        {"cut short, as Ctrl+C leaves it",
         [&](auto& lines) { lines.erase(keyLine(lines, 2), lines.end()); }, 0,
         "the keys ran out: the game played on without them"},
        {"seed none, one title key",
         [&](auto& lines) {
             lines[2] = "seed none";
             lines.erase(keyLine(lines, 1), lines.end());
         },
         1, "the game chose a seed the replay does not have"},
        {"an older file: no outcome at its end",
         [](auto& lines) { lines.back() = lines.back().substr(0, lines.back().find(" score")); }, 0,
         ""},
        {"another version that plays it alike", [](auto& lines) { lines[1] = "program 0.9.0"; }, 0,
         "recorded by Crawlie 0.9.0, played by " + std::string(gameVersion())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = scratch / "edited.replay";
        support::writeFile(file, edited(text, c.edit));
        BothWays both = playBothWays(file);
        EXPECT_EQ(both.replayStatus, c.status);
        EXPECT_EQ(both.checkStatus, c.status) << both.checkLine;
        if (c.note != "*") {
            EXPECT_NE(both.replayNote.find(c.note), std::string::npos) << both.replayNote;
        }
        if (c.note.empty()) {
            EXPECT_EQ(both.replayNote, "");
            EXPECT_EQ(both.checkLine.find('('), std::string::npos) << both.checkLine;
        } else {
            EXPECT_NE(both.checkLine.find("(" + both.replayNote + ")"), std::string::npos)
                << both.checkLine << " / " << both.replayNote;
        }
    }
}

}  // namespace
}  // namespace crawlie
