// The recorded games in the real crawlie as tmux and GNU screen show them
// (at four and two times their pace): every stored screen, at the start of
// each world and at game over, and the first screen of every continue
// prompt, cell for cell, glyph and colours, at the sizes players' terminals
// have. Each prints how many screens it compared.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <thread>

#include "tests/needs.h"
#include "tests/replays/replay_screens.h"
#include "tests/terminal/real_terminals.h"
#include "tests/terminal/shown_screen.h"

namespace crawlie::judges {
namespace {

using replays::Checkpoint;

const std::string kFolder = REPLAYS_DIR;
const std::string kGame = CRAWLIE_PATH;

struct Judge {
    const char* emulator;  // "tmux" or "screen"
    int rows, columns;
};

// tmux, or screen inside tmux, behind one reading.
class Emulator {
  public:
    Emulator(const Judge& judge) {
        if (std::string(judge.emulator) == "tmux")
            tmux_ = std::make_unique<Tmux>(judge.rows, judge.columns);
        else
            screen_ = std::make_unique<GnuScreen>(judge.rows, judge.columns);
    }
    void start(const std::vector<std::string>& args) {
        // Stale LINES and COLUMNS, as a shell leaves them: the game takes the window's.
        std::vector<std::pair<std::string, std::string>> environment{
            {"LANG", "C.UTF-8"},         {"LC_ALL", ""},  {"COLORTERM", ""},
            {"XTERM_VERSION", ""},       {"LINES", "24"}, {"COLUMNS", "80"},
            {"SDL_AUDIODRIVER", "dummy"}};
        if (tmux_) {
            environment.push_back({"TERM", "tmux-256color"});
            tmux_->start(args, environment);
        } else {
            screen_->start(args, environment);
        }
    }
    std::optional<TerminalScreen> read() const {
        if (tmux_) return tmux_->read();
        return screen_->read();
    }
    void type(const std::string& bytes) const { tmux_ ? tmux_->type(bytes) : screen_->type(bytes); }
    std::optional<int> status() const { return tmux_ ? tmux_->status() : screen_->status(); }

  private:
    std::unique_ptr<Tmux> tmux_;
    std::unique_ptr<GnuScreen> screen_;
};

// Test names and messages show the emulator and its size, not the bytes.
void PrintTo(const Judge& judge, std::ostream* out) {
    *out << judge.emulator << " " << judge.columns << "x" << judge.rows;
}

using Case = std::tuple<Judge, std::string>;

struct JudgedReplay : ::testing::TestWithParam<Case> {};

TEST_P(JudgedReplay, ShowsEveryStoredScreenCellForCell) {
    auto [judge, name] = GetParam();
    if (std::string(judge.emulator) == "tmux")
        CRAWLIE_NEEDS_PROGRAMS("tmux");
    else
        CRAWLIE_NEEDS_PROGRAMS("tmux", "screen");  // screen runs in a tmux window
    std::string base = kFolder + "/" + name;
    ReplayRead read = readReplayFile(base + ".replay");
    ASSERT_TRUE(read.replay);
    // The stored glyphs, with the colours the in-memory game gave them.
    std::vector<Checkpoint> stored = replays::readScreens(replays::readFile(base + ".screens"));
    // The prompts after each crash besides, drawn from wherever the crash left
    // the cursor.
    std::vector<Checkpoint> played = replays::checkpointsOf(*read.replay, true);
    std::vector<Checkpoint> storedOnes;
    for (const Checkpoint& checkpoint : played)
        if (checkpoint.name != "prompt") storedOnes.push_back(checkpoint);
    ASSERT_EQ(storedOnes.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(storedOnes[i].rows, stored[i].rows) << stored[i].name;

    Emulator emulator(judge);
    emulator.start({kGame, "--replay", base + ".replay"});
    // Four times the pace in tmux: the start pause still shows for over half a
    // second. Twice in screen, whose every reading takes two looks.
    bool tmux = std::string(judge.emulator) == "tmux";
    emulator.type(tmux ? "++" : "+");
    bool caption = judge.rows > 25;
    int compared = 0;
    for (const Checkpoint& checkpoint : played) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::string lastDifference, lastSeen;
        bool seenGlyphs = false, matched = false;
        while (!matched && std::chrono::steady_clock::now() < end) {
            std::optional<TerminalScreen> shown = emulator.read();
            if (shown) {
                lastSeen = gameText(*shown);
                if (!seenGlyphs) lastDifference = differences(*shown, checkpoint.screen, caption);
                if (showsGlyphs(*shown, checkpoint.screen)) {
                    seenGlyphs = true;
                    lastDifference = differences(*shown, checkpoint.screen, caption);
                    matched = lastDifference.empty();
                } else if (seenGlyphs) {
                    break;  // the screen has moved on
                }
            }
            if (!matched) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_TRUE(matched) << checkpoint.name << " in " << judge.emulator << " at "
                             << judge.columns << "x" << judge.rows << ": "
                             << (seenGlyphs ? "shown in other colours:\n" + lastDifference
                                            : "never shown; the terminal showed:" + lastSeen +
                                                  lastDifference);
        ++compared;
    }
    std::printf("%s at %dx%d, %s: %d screens compared\n", judge.emulator, judge.columns, judge.rows,
                name.c_str(), compared);
    RecordProperty("screens_compared", compared);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!emulator.status() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(emulator.status(), 0);
}

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    auto [judge, name] = info.param;
    return std::string(judge.emulator) + "_" + std::to_string(judge.columns) + "x" +
           std::to_string(judge.rows) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(
    Judges, JudgedReplay,
    ::testing::Combine(::testing::Values(Judge{"tmux", 25, 40}, Judge{"tmux", 25, 80},
                                         Judge{"tmux", 50, 80}, Judge{"tmux", 40, 100},
                                         Judge{"tmux", 43, 132}, Judge{"screen", 25, 40},
                                         Judge{"screen", 25, 80}),
                       ::testing::ValuesIn(std::vector<std::string>{"worlds", "every_worm",
                                                                    "prompts", "low_crashes"})),
    nameOf);

}  // namespace
}  // namespace crawlie::judges
