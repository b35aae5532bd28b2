// Replays in the real crawlie-window under a virtual X server: each
// recorded game shows, pixel for pixel, the screens the in-memory game
// shows at the start of every world and at game over, with its keys in the
// window's title; a recording cut by closing the window keeps its keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/replays/replay_screens.h"
#include "tests/scratch.h"
#include "tests/window/window_game_suite.h"

namespace crawlie::testing_window {
namespace {

const std::string kFolder = REPLAYS_DIR;

struct WindowReplay : WindowGameSuite, ::testing::WithParamInterface<const char*> {};

bool everyCell(int, int) { return true; }

TEST_P(WindowReplay, ShowsTheScreensOfTheInMemoryGame) {
    std::string file = kFolder + "/" + GetParam() + ".replay";
    ReplayRead read = readReplayFile(file);
    ASSERT_TRUE(read.replay) << describe(read.error, file);
    std::vector<replays::Checkpoint> checkpoints = replays::checkpointsOf(*read.replay);
    // The same screens as stored for every front end.
    ASSERT_EQ(replays::screensText(checkpoints),
              replays::readFile(kFolder + "/" + GetParam() + ".screens"));

    auto game = start({"--replay", file});
    ASSERT_NE(game->window(), 0ul);
    // Twice the pace: the start pause, when each world's first screen shows,
    // lasts a second, long enough to be caught by screenshots on a busy
    // machine (at four times, fifteen tests on two busy cores missed one).
    ASSERT_TRUE(game->press({"plus"}));
    // The window's title names the keys and the speed.
    std::string title;
    for (int i = 0; i < 50 && title.find("Replay 2x") == std::string::npos; ++i) {
        title =
            runTool(display_->name(), {"xdotool", "getwindowname", std::to_string(game->window())})
                .value_or("");
        usleep(100000);
    }
    EXPECT_EQ(title, "Crawlie - Replay 2x: SPACE holds, + and - speed, ESC ends\n");
    for (std::size_t i = 0; i < checkpoints.size(); ++i) {
        std::vector<std::pair<int, int>> differ;
        bool seen = game->waitFor(
            [&](const Screenshot& shot) {
                differ =
                    cellsThatDiffer(pictureInShot(shot), checkpoints[i].screen, *font_, everyCell);
                return differ.empty();
            },
            90);
        ASSERT_TRUE(seen) << "checkpoint " << i << " (" << checkpoints[i].name << ") never showed; "
                          << differ.size() << " cells differ";
    }
    auto ended = game->waitForExit(60);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->errors;
}

INSTANTIATE_TEST_SUITE_P(Replays, WindowReplay,
                         ::testing::Values("worlds", "every_worm", "prompts"));

// Muted, a recorded game shows every one of its screens, to its end, and
// the sound device is never opened: SDL's disk driver, standing in for the
// sound card, takes the tones of the same game unmuted.
TEST_F(WindowGameSuite, MutedItPlaysTheSameScreensWithoutOneTone) {
    std::string file = kFolder + "/every_worm.replay";
    crawlie_tests::ScratchFolder scratch;
    std::string sound = scratch.file("muted-speaker.raw");
    ASSERT_NE(sound, "");
    const std::vector<std::string> speaker = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound};
    {
        std::filesystem::remove(sound);
        auto game = start({"--replay", file}, speaker);
        ASSERT_NE(game->window(), 0ul);
        bool heard = false;
        for (int i = 0; i < 200 && !heard; ++i) {
            std::error_code error;
            heard = std::filesystem::file_size(sound, error) > 0 && !error;
            usleep(100000);
        }
        ASSERT_TRUE(heard) << "the tones of an unmuted game never reached the disk driver";
        ASSERT_TRUE(game->press({"Escape"}));
        auto ended = game->waitForExit(30);
        ASSERT_TRUE(ended);
    }
    std::filesystem::remove(sound);
    ReplayRead read = readReplayFile(file);
    ASSERT_TRUE(read.replay) << describe(read.error, file);
    std::vector<replays::Checkpoint> checkpoints = replays::checkpointsOf(*read.replay);
    auto game = start({"--mute", "--replay", file}, speaker);
    ASSERT_NE(game->window(), 0ul);
    ASSERT_TRUE(game->press({"plus"}));  // twice the pace, as above
    for (std::size_t i = 0; i < checkpoints.size(); ++i) {
        bool seen = game->waitFor(
            [&](const Screenshot& shot) {
                return cellsThatDiffer(pictureInShot(shot), checkpoints[i].screen, *font_,
                                       everyCell)
                    .empty();
            },
            90);
        ASSERT_TRUE(seen) << "checkpoint " << i << " (" << checkpoints[i].name << ") never showed";
    }
    auto ended = game->waitForExit(60);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->errors;
    EXPECT_FALSE(std::filesystem::exists(sound)) << "a muted game opened the sound device";
    std::filesystem::remove(sound);
}

// A recorded run cut short by closing the window keeps its keys, and
// plays on from them.
TEST_F(WindowGameSuite, ARecordingCutByClosingTheWindowKeepsItsKeys) {
    crawlie_tests::ScratchFolder scratch;
    std::string file = scratch.file("window-cut.replay");
    ASSERT_NE(file, "");
    auto game = start({"--record", file});
    ASSERT_NE(game->window(), 0ul);
    ASSERT_TRUE(game->press({"space"}));
    usleep(3000000);  // into the world, past the start pause
    ASSERT_TRUE(game->press({"Left"}));
    usleep(300000);
    ASSERT_TRUE(game->askToClose());
    auto ended = game->waitForExit(30);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->errors;

    EXPECT_EQ(replays::faultOfACutRecording(file, std::string("\0K", 2)), "");
}

// A full disk: the window's title says so as soon as the first line of the
// run fails (the header, once the title is left), and the game ends with
// status 1, saying again that the recording is not whole.
TEST_F(WindowGameSuite, ARecordingThatCannotBeWrittenSaysSoInTheTitleAtOnce) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    auto game = start({"--record", "/dev/full"});
    ASSERT_NE(game->window(), 0ul);
    auto title = [&] {
        return runTool(display_->name(),
                       {"xdotool", "getwindowname", std::to_string(game->window())})
            .value_or("");
    };
    EXPECT_EQ(title(), "Crawlie\n");
    ASSERT_TRUE(game->press({"space"}));
    std::string seen;
    for (int i = 0; i < 50 && seen.find("recording") == std::string::npos; ++i) {
        usleep(100000);
        seen = title();
    }
    EXPECT_EQ(seen, "Crawlie - The recording stopped: its file cannot be written\n");
    ASSERT_TRUE(game->askToClose());
    auto ended = game->waitForExit(30);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 1) << ended->errors;
    EXPECT_NE(
        ended->errors.find("crawlie-window: /dev/full: the recording could not be written in full"),
        std::string::npos)
        << ended->errors;
}

}  // namespace
}  // namespace crawlie::testing_window
