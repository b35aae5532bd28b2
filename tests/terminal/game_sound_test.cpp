// The real game in a pseudo-terminal with the sound systems SDL may find:
// where none can be opened the game says so once, on the line under the
// screen and in one line after it ends; a device chosen to play nowhere
// needs no word.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/game_session.h"

namespace crawlie::testing_pty {
namespace {

struct Sound {
    const char* name;
    const char* driver;  // SDL_AUDIODRIVER
    bool told;
};

void PrintTo(const Sound& sound, std::ostream* out) { *out << sound.name; }

class SoundTest : public ::testing::TestWithParam<Sound> {};

TEST_P(SoundTest, NoSoundIsToldOnceWhereThereIsRoom) {
    const Sound& sound = GetParam();
    Session s(30, 80);
    ASSERT_TRUE(s.start(false, "xterm-256color", {{"SDL_AUDIODRIVER", sound.driver}}));
    int underTheScreen = fitOf(s.pty).top + 25;
    auto captionSays = [&] {
        return s.pty.rowText(underTheScreen).find("No sound") != std::string::npos;
    };
    // The opening has long finished once the worm comes in.
    s.pty.type(" ");
    ASSERT_TRUE(s.pty.waitUntil([&] { return headRow(s.pty) > 0 && headRow(s.pty) <= 19; }))
        << gameScreen(s.pty);
    if (sound.told) {
        EXPECT_TRUE(s.pty.waitUntil(captionSays)) << s.pty.allText();
        EXPECT_NE(s.pty.rowText(underTheScreen).find("No sound: no sound device could be opened"),
                  std::string::npos);
    } else {
        readFor(s.pty, 0.5);
        EXPECT_FALSE(captionSays()) << s.pty.allText();
    }
    ASSERT_TRUE(s.reachPrompt());
    s.pty.type("\x1b");
    ASSERT_TRUE(
        s.pty.waitUntil([&] { return rowHas(s.pty, 25, "<SPACE> TO PLAY, <ESC> TO EXIT"); }));
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_TRUE(s.restored());
    std::string said = s.pty.allText();
    std::string line = "crawlie: the game played without sound: no sound device could be opened";
    std::size_t first = said.find(line);
    EXPECT_EQ(first != std::string::npos, sound.told) << said;
    if (first != std::string::npos) {
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said twice: " << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SoundTest,
                         ::testing::Values(Sound{"NoSuchDriver", "no-such-driver", true},
                                           Sound{"ChosenToPlayNowhere", "dummy", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crawlie::testing_pty
