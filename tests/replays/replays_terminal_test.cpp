// Replays in the real crawlie on a pseudo-terminal: each recorded game shows
// its stored screens at the start of every world and at game over and gives
// its stored line; a recording survives the ways a run is cut short; a bad
// file is one line and leaves the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "console/pc/key_texts.h"
#include "tests/replays/replay_screens.h"
#include "tests/scratch.h"
#include "tests/terminal/game_session.h"

namespace crawlie::testing_pty {
namespace {

using replays::Checkpoint;

const std::string kFolder = REPLAYS_DIR;

std::vector<std::string> shownRows(const PtyTerminal& pty) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(gameRow(pty, row));
    return rows;
}

// What the program prints on standard output, and its status.
std::pair<std::string, int> output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    int status = pclose(pipe);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Every stored screen shows, in order, each within its time.
void showsEveryCheckpoint(Session& s, const std::vector<Checkpoint>& checkpoints) {
    for (std::size_t i = 0; i < checkpoints.size(); ++i) {
        ASSERT_TRUE(s.pty.waitUntil(
            [&] { return replays::showsCheckpoint(shownRows(s.pty), checkpoints[i]); }, 90))
            << "checkpoint " << i << " (" << checkpoints[i].name
            << ") never showed; the screen:" << gameScreen(s.pty);
    }
}

struct TerminalReplay : ::testing::TestWithParam<const char*> {};

TEST_P(TerminalReplay, ShowsTheStoredScreensAndGivesTheStoredLine) {
    std::string base = kFolder + "/" + GetParam();
    auto [line, status] = output(kGame + " --replay " + base + ".replay --check");
    EXPECT_EQ(line, replays::readFile(base + ".check"));
    EXPECT_EQ(status, 0);

    std::vector<Checkpoint> checkpoints =
        replays::readScreens(replays::readFile(base + ".screens"));
    ASSERT_FALSE(checkpoints.empty());
    Session s(30, 80);
    s.pty.start({kGame, "--replay", base + ".replay"});
    // Four times the pace: the start pause still shows for over half a second.
    s.pty.type("++");
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("Replay 4x"); }))
        << "the line under the screen: " << s.pty.rowText(s.pty.rows() - 3);
    showsEveryCheckpoint(s, checkpoints);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(s.pty.waitForExit(60), 0);
    EXPECT_TRUE(s.restored());
}

INSTANTIATE_TEST_SUITE_P(Replays, TerminalReplay,
                         ::testing::Values("worlds", "every_worm", "prompts", "low_crashes"));

// SDL's disk driver stands in for the sound card: what reaches the speaker
// lands in `file`.
std::vector<std::pair<std::string, std::string>> speakerInto(const std::string& file) {
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}};
}

// Muted, a recorded game shows every one of its stored screens, to its end,
// and the sound device is never opened; unmuted, the same driver takes its
// tones, so the test would see them.
TEST(TerminalReplayFile, MutedItPlaysTheSameScreensWithoutOneTone) {
    std::string base = kFolder + "/every_worm";
    crawlie_tests::ScratchFolder scratch;
    std::string sound = scratch.file("muted-speaker.raw");
    ASSERT_FALSE(sound.empty());
    {
        Session s(30, 80);
        s.pty.start({kGame, "--replay", base + ".replay"}, "xterm-256color", false,
                    speakerInto(sound));
        ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("Replay 1x"); }));
        ASSERT_TRUE(s.pty.waitUntil(
            [&] {
                std::error_code error;
                return std::filesystem::file_size(sound, error) > 0 && !error;
            },
            20))
            << "the tones of an unmuted game never reached the disk driver";
        s.pty.type("\x1b");
        EXPECT_EQ(s.pty.waitForExit(20), 0);
    }
    std::filesystem::remove(sound);
    std::vector<Checkpoint> checkpoints =
        replays::readScreens(replays::readFile(base + ".screens"));
    ASSERT_FALSE(checkpoints.empty());
    Session s(30, 80);
    s.pty.start({kGame, "--mute", "--replay", base + ".replay"}, "xterm-256color", false,
                speakerInto(sound));
    s.pty.type("++");
    showsEveryCheckpoint(s, checkpoints);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(s.pty.waitForExit(60), 0);
    EXPECT_TRUE(s.restored());
    EXPECT_FALSE(std::filesystem::exists(sound)) << "a muted game opened the sound device";
}

// How a recorded run is cut short, and the status the program ends with.
struct Cut {
    const char* name;
    int status;
    std::function<void(Session&)> cut;
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

struct RecordingCut : ::testing::TestWithParam<Cut> {};

TEST_P(RecordingCut, KeepsEverythingUpToThatMoment) {
    crawlie_tests::ScratchFolder scratch;
    std::string file = scratch.file(std::string("cut-") + GetParam().name + ".replay");
    ASSERT_NE(file, "");
    Session s(30, 80);
    s.pty.start({kGame, "--record", file});
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }));
    ASSERT_TRUE(s.play());
    ASSERT_TRUE(s.pty.typeAndWaitTaken("\x1b[D"));  // west
    readFor(s.pty, 0.3);
    GetParam().cut(s);
    EXPECT_EQ(s.pty.waitForExit(20), GetParam().status);

    EXPECT_EQ(replays::faultOfACutRecording(file, extendedKey(scan::kLeft)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RecordingCut,
    ::testing::Values(Cut{"CtrlC", 130, [](Session& s) { s.pty.type("\x03"); }},
                      Cut{"Terminate", 128 + SIGTERM,
                          [](Session& s) { kill(s.pty.pid(), SIGTERM); }},
                      Cut{"HangUp", 128 + SIGHUP, [](Session& s) { s.pty.hangUp(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A run cut short by Ctrl+C, played back: the worm runs on without its
// keys, the last screen stays with the caption saying so until a key, and
// the program says so once the terminal is back.
TEST(TerminalReplayFile, ARunCutShortPlaysOnThenSaysItsKeysRanOut) {
    crawlie_tests::ScratchFolder scratch;
    std::string file = scratch.file("ran-out.replay");
    ASSERT_NE(file, "");
    {
        Session s(30, 80);
        s.pty.start({kGame, "--record", file});
        ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }));
        ASSERT_TRUE(s.play());
        s.pty.type("\x03");
        ASSERT_EQ(s.pty.waitForExit(20), 130);
    }
    Session s(30, 80);
    s.pty.start({kGame, "--replay", file});
    s.pty.type("++++");  // sixteen times: the worm soon crashes
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("Replay over"); }, 60))
        << gameScreen(s.pty);
    EXPECT_TRUE(atPrompt(s.pty)) << gameScreen(s.pty);
    readFor(s.pty, 0.5);
    EXPECT_FALSE(s.pty.waitForExit(0.5));  // the last screen stays
    s.pty.type("q");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_TRUE(s.restored());
    // In the words of --check, which gives 0 for it too (read without the
    // spaces, as the line may wrap anywhere).
    std::string said = s.pty.allText();
    std::erase(said, ' ');
    EXPECT_NE(said.find("thekeysranout:thegameplayedonwithoutthem"), std::string::npos)
        << s.pty.allText();
}

// A full disk: the line under the screen says so as soon as the first line
// of the run fails (the header, once the title is left), the game plays on,
// and the program says again at the end that the recording is not whole.
TEST(TerminalReplayFile, ARecordingThatCannotBeWrittenSaysSoAtOnceAndEndsWithOne) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Session s(30, 80);
    s.pty.start({kGame, "--record", "/dev/full"});
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }));
    EXPECT_FALSE(s.pty.shows("The recording stopped"));
    s.pty.type(" ");
    int underTheScreen = fitOf(s.pty).top + 25;
    ASSERT_TRUE(s.pty.waitUntil([&] {
        return s.pty.rowText(underTheScreen).find("The recording stopped") != std::string::npos;
    })) << s.pty.allText();
    // Still playing: the worm comes in and crashes into the top wall.
    ASSERT_TRUE(s.reachPrompt());
    s.pty.type("\x1b");
    ASSERT_TRUE(
        s.pty.waitUntil([&] { return rowHas(s.pty, 25, "<SPACE> TO PLAY, <ESC> TO EXIT"); }));
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 1);
    EXPECT_TRUE(s.restored());
    EXPECT_TRUE(s.pty.shows("crawlie: /dev/full: the recording could not be written in full"))
        << s.pty.allText();
}

TEST(TerminalReplayFile, EscEndsAReplayAtOnce) {
    Session s(30, 80);
    s.pty.start({kGame, "--replay", kFolder + "/worlds.replay"});
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("Replay 1x"); }));
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_TRUE(s.restored());
    EXPECT_EQ(s.pty.allText(), "");
}

TEST(TerminalReplayFile, ABadOneIsOneLineNamingItAndTheTerminalIsLeftAlone) {
    crawlie_tests::ScratchFolder scratch;
    std::string file = scratch.file("bad.replay");
    ASSERT_NE(file, "");
    {
        std::ofstream out(file);
        out << "crawlie-replay 1\nprogram 1.0.0\nseed 4711\n5 \" \" 100\n4 \"x\" 200\n";
    }
    // Wide enough that the line stays on one row, however long the
    // temporary folder's path.
    Session s(30, 240);
    s.pty.start({kGame, "--replay", file});
    EXPECT_EQ(s.pty.waitForExit(20), 1);
    EXPECT_TRUE(s.restored());
    EXPECT_TRUE(
        s.pty.shows("crawlie: " + file + ", line 5: the poll count goes backwards (4 after 5)"))
        << s.pty.allText();
}

}  // namespace
}  // namespace crawlie::testing_pty
