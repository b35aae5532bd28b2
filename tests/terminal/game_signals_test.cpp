// The real game in a pseudo-terminal, read back through the emulator: the
// signals a terminal and its shell send during play and at the continue
// prompt, stops and resumes, windows resized under the game, the normal way
// out, and standard input that is no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace crawlie::testing_pty {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

const std::string kGame = CRAWLIE_PATH;
const std::string kContinue = "PRESS <SPACE> TO CONTINUE";
// Level 1 unsteered: about 2.5 s of start pause and 20 steps to the top wall.
constexpr double kToPrompt = 30;

// Where the game's 40 x 25 screen lands on the terminal: centred, two
// terminal columns per cell from 80 columns on.
struct Fit {
    int top, left, width;
};

Fit fitOf(const PtyTerminal& pty) {
    int width = pty.columns() >= 80 ? 2 : 1;
    return {(pty.rows() - 25) / 2, (pty.columns() - 40 * width) / 2, width};
}

// The glyph the game shows at screen cell (row, column), 1-based.
std::string glyphAt(const PtyTerminal& pty, int row, int column) {
    Fit f = fitOf(pty);
    return glyphOf(pty.cell(f.top + row - 1, f.left + (column - 1) * f.width));
}

std::string gameRow(const PtyTerminal& pty, int row) {
    std::string text;
    for (int column = 1; column <= 40; ++column) text += glyphAt(pty, row, column);
    return text;
}

std::string gameScreen(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return "(too small) " + pty.allText();
    std::string text = "\n";
    for (int row = 1; row <= 25; ++row) text += gameRow(pty, row) + "|\n";
    return text;
}

bool rowHas(const PtyTerminal& pty, int row, const std::string& text) {
    return pty.rows() >= 25 && pty.columns() >= 40 &&
           gameRow(pty, row).find(text) != std::string::npos;
}

bool atPrompt(const PtyTerminal& pty) { return rowHas(pty, 25, kContinue); }

// SPACE has been taken at the prompt: the world is drawn again, panel and
// all, with the prompt gone (a screen caught mid-redraw is neither).
bool restarted(const PtyTerminal& pty) { return !atPrompt(pty) && rowHas(pty, 23, "LEVEL:"); }

// The worm's head (╥ ╡ ╨ ╞) in the world, or nullopt.
std::optional<std::pair<int, int>> head(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return std::nullopt;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column) {
            std::string g = glyphAt(pty, row, column);
            if (g == "╥" || g == "╡" || g == "╨" || g == "╞") return std::pair{row, column};
        }
    return std::nullopt;
}

int headRow(const PtyTerminal& pty) {
    auto h = head(pty);
    return h ? h->first : -1;
}

// All of level 1 on the terminal: the walls, the status panel with its
// labels, the worm, and nothing outside the game's own cells.
AssertionResult screenWhole(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return AssertionFailure() << "terminal too small";
    if (pty.shows("40 x 25")) return AssertionFailure() << "still the size notice";
    for (int column = 1; column <= 39; ++column) {
        std::string top = glyphAt(pty, 1, column);
        if (top != "█" && top != "╥") return AssertionFailure() << "top wall at " << column;
    }
    for (int row = 1; row <= 21; ++row)
        if (glyphAt(pty, row, 1) != "█" || glyphAt(pty, row, 39) != "█")
            return AssertionFailure() << "side wall at row " << row;
    const std::pair<int, const char*> panel[] = {{22, "■ TO GO:"},   {22, "■ VALUE: 100"},
                                                 {23, "══╡ TO GO:"}, {23, "LEVEL: 1"},
                                                 {24, "SCORE:"},     {24, "HIGH SCORE:"}};
    for (auto [row, text] : panel)
        if (!rowHas(pty, row, text)) return AssertionFailure() << "panel lacks " << text;
    if (!head(pty)) return AssertionFailure() << "no worm";
    Fit f = fitOf(pty);
    for (int row = 0; row < pty.rows(); ++row)
        for (int column = 0; column < pty.columns(); ++column) {
            bool inside = row >= f.top && row < f.top + 25 && column >= f.left &&
                          column < f.left + 40 * f.width;
            if (!inside && glyphOf(pty.cell(row, column)) != " ")
                return AssertionFailure() << "left over at " << row << "," << column;
        }
    return AssertionSuccess();
}

// One run of the game on its own terminal, silent.
struct Session {
    PtyTerminal pty;
    termios before;

    Session(int rows, int columns) : pty(rows, columns), before(pty.modes()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    AssertionResult start(bool asJob = false) {
        pty.start({kGame}, "xterm-256color", asJob);
        if (!pty.waitUntil([&] { return rowHas(pty, 24, "Press <SPACE> to play"); }))
            return AssertionFailure() << "no title: " << gameScreen(pty);
        return AssertionSuccess();
    }

    // SPACE on the title, until the worm has come into its world and moved
    // (the title's picture has a worm's head of its own).
    AssertionResult play() {
        pty.type(" ");
        if (!pty.waitUntil([&] { return screenWhole(pty) && headRow(pty) <= 19; }))
            return AssertionFailure() << "the worm never came in: " << gameScreen(pty);
        return AssertionSuccess();
    }

    AssertionResult reachPrompt() {
        if (!pty.waitUntil([&] { return atPrompt(pty); }, kToPrompt))
            return AssertionFailure() << "no continue prompt: " << gameScreen(pty);
        return AssertionSuccess();
    }

    // The player's terminal as it was before the game.
    AssertionResult restored() const {
        if (!sameModes(pty.modes(), before))
            return AssertionFailure() << "modes: " << modeDifference(pty.modes(), before);
        if (!pty.cursorVisible()) return AssertionFailure() << "cursor hidden";
        if (pty.altScreen()) return AssertionFailure() << "still on the game's screen";
        return AssertionSuccess();
    }

    AssertionResult inGameMode() const {
        if (pty.modes().c_lflag & (ICANON | ECHO)) return AssertionFailure() << "line mode";
        if (pty.cursorVisible()) return AssertionFailure() << "cursor shown";
        if (!pty.altScreen()) return AssertionFailure() << "normal screen";
        return AssertionSuccess();
    }

    // ESC at the continue prompt, ESC again to confirm: the normal end.
    AssertionResult leaveFromPrompt() {
        if (auto r = reachPrompt(); !r) return r;
        pty.type("\x1b");
        if (!pty.waitUntil([&] { return rowHas(pty, 25, "<SPACE> TO PLAY, <ESC> TO EXIT"); }))
            return AssertionFailure() << "no exit question: " << gameScreen(pty);
        pty.type("\x1b");
        auto status = pty.waitForExit(20);
        if (status != 0) return AssertionFailure() << "status " << status.value_or(-1);
        if (auto r = restored(); !r) return r;
        if (pty.allText() != "") return AssertionFailure() << "left on screen: " << pty.allText();
        return AssertionSuccess();
    }
};

// Keeps reading what the game writes for the whole time (pump returns at
// the first output).
void readFor(PtyTerminal& pty, double seconds) {
    pty.waitUntil([] { return false; }, seconds);
}

enum class Moment { playing, prompt };

// The whole screen back after a stop or a new window, and the game where it
// was: still at its prompt, or with the worm going on at its pace (had the
// worm run on unseen, or made up the lost time at once, it would have
// crashed by now).
AssertionResult cameBack(PtyTerminal& pty, Moment m) {
    bool playing = m == Moment::playing;
    if (!pty.waitUntil([&] { return screenWhole(pty) && (playing || atPrompt(pty)); }))
        return AssertionFailure() << "not whole again: " << gameScreen(pty);
    if (!playing) return AssertionSuccess();
    readFor(pty, 0.3);  // the rest of the redraw, if any
    if (atPrompt(pty)) return AssertionFailure() << "crashed meanwhile: " << gameScreen(pty);
    int row = headRow(pty);
    if (row < 0) return AssertionFailure() << "no worm: " << gameScreen(pty);
    if (!pty.waitUntil([&] { return headRow(pty) > 0 && headRow(pty) < row; }))
        return AssertionFailure() << "the worm stays put: " << gameScreen(pty);
    return AssertionSuccess();
}

const char* nameOf(Moment m) { return m == Moment::playing ? "Playing" : "AtPrompt"; }
void PrintTo(Moment m, std::ostream* out) { *out << nameOf(m); }

AssertionResult reach(Session& s, Moment m) {
    if (auto r = s.play(); !r) return r;
    return m == Moment::prompt ? s.reachPrompt() : AssertionSuccess();
}

TEST(GameInTerminal, EscTwiceAtTheContinuePromptEndsNormally) {
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(s.inGameMode());
    EXPECT_TRUE(s.leaveFromPrompt());
}

TEST(GameInTerminal, EscOnTheTitleEndsNormally) {
    Session s(25, 80);
    ASSERT_TRUE(s.start());
    s.pty.type("\x1b");
    EXPECT_EQ(s.pty.waitForExit(20), 0);
    EXPECT_TRUE(s.restored());
    EXPECT_EQ(s.pty.allText(), "");
}

struct Ending {
    const char* name;
    Moment moment;
    int signal;          // sent to the game; 0 for Ctrl+C typed on the terminal
    int endsBy;          // the signal the game ends by, once the terminal is back
    const char* notice;  // on the restored terminal, or "" for a clean one
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name << nameOf(e.moment); }

class EndingTest : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingTest, StatusAndTheTerminalRestored) {
    const Ending& e = GetParam();
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(reach(s, e.moment));
    ASSERT_TRUE(s.inGameMode());
    if (e.signal)
        kill(s.pty.pid(), e.signal);
    else
        s.pty.type("\x03");
    EXPECT_EQ(s.pty.waitForExit(20), 128 + e.endsBy);
    EXPECT_EQ(s.pty.endingSignal(), e.endsBy) << "exited with the number instead";
    EXPECT_TRUE(s.restored());
    if (*e.notice)
        EXPECT_EQ(s.pty.allText(), e.notice);
    else
        EXPECT_EQ(s.pty.allText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingTest,
    ::testing::Values(Ending{"SigInt", Moment::playing, SIGINT, SIGINT, "Break"},
                      Ending{"SigInt", Moment::prompt, SIGINT, SIGINT, "Break"},
                      Ending{"CtrlC", Moment::playing, 0, SIGINT, "Break"},
                      Ending{"CtrlC", Moment::prompt, 0, SIGINT, "Break"},
                      Ending{"SigTerm", Moment::playing, SIGTERM, SIGTERM, ""},
                      Ending{"SigTerm", Moment::prompt, SIGTERM, SIGTERM, ""},
                      Ending{"SigHup", Moment::playing, SIGHUP, SIGHUP, ""},
                      Ending{"SigHup", Moment::prompt, SIGHUP, SIGHUP, ""}),
    [](const auto& info) { return std::string(info.param.name) + nameOf(info.param.moment); });

TEST(GameInTerminal, ClosedTerminalDuringPlayEndsAsAHangup) {
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.play());
    s.pty.hangUp();
    EXPECT_EQ(s.pty.waitForExit(20), 129);
    EXPECT_EQ(s.pty.endingSignal(), SIGHUP);
}

// A script that plays two games in a row, as players write them: Ctrl+C in
// the first one stops the script too, because the game ends by the signal.
TEST(GameInTerminal, CtrlCStopsAScriptThatPlaysTwice) {
    Session s(25, 40);
    const std::string script =
        "for game in first second; do echo \"game: $game\"; \"$0\"; done; echo 'script: done'";
    s.pty.start({"/bin/bash", "-c", script, kGame});
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
        << gameScreen(s.pty);
    ASSERT_TRUE(s.play());
    s.pty.type("\x03");
    ASSERT_TRUE(s.pty.waitForExit(20).has_value()) << "the script went on: " << s.pty.allText();
    EXPECT_EQ(s.pty.endingSignal(), SIGINT);
    EXPECT_TRUE(s.restored());
    EXPECT_TRUE(s.pty.shows("Break")) << s.pty.allText();
    EXPECT_FALSE(s.pty.shows("game: second")) << s.pty.allText();
    EXPECT_FALSE(s.pty.shows("script: done")) << s.pty.allText();
}

class StopTest : public ::testing::TestWithParam<Moment> {};

// Stopped by the shell (Ctrl+Z or kill -TSTP) and continued with fg: the
// terminal is the player's meanwhile, and the game comes back whole and
// goes on from where it stopped.
TEST_P(StopTest, TerminalRestoredWhileStoppedAndTheGameGoesOn) {
    Session s(25, 40);
    ASSERT_TRUE(s.start(/*asJob=*/true));
    ASSERT_TRUE(reach(s, GetParam()));
    bool playing = GetParam() == Moment::playing;
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "Ctrl+Z typed" : "SIGTSTP sent");
        if (typed)
            s.pty.type("\x1a");
        else
            kill(s.pty.pid(), SIGTSTP);
        ASSERT_TRUE(s.pty.waitForStop());
        readFor(s.pty, 0.2);
        EXPECT_TRUE(s.restored());
        EXPECT_FALSE(s.pty.shows("SCORE")) << s.pty.allText();
        readFor(s.pty, 3);  // a stop longer than the rest of the worm's run

        kill(s.pty.pid(), SIGCONT);
        ASSERT_TRUE(cameBack(s.pty, GetParam()));
        EXPECT_TRUE(s.inGameMode());
    }
    if (!playing) {
        // The prompt still takes its key: the level starts again.
        s.pty.type(" ");
        ASSERT_TRUE(s.pty.waitUntil([&] { return restarted(s.pty); })) << gameScreen(s.pty);
    }
    EXPECT_TRUE(s.leaveFromPrompt());
}

INSTANTIATE_TEST_SUITE_P(Moments, StopTest, ::testing::Values(Moment::playing, Moment::prompt),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

struct Resize {
    const char* name;
    Moment moment;
    int rows, columns;  // at the start
    bool viaSmall;      // through a 30 x 20 window on the way
    int toRows, toColumns;
};

void PrintTo(const Resize& r, std::ostream* out) { *out << r.name << nameOf(r.moment); }

class ResizeTest : public ::testing::TestWithParam<Resize> {};

// A window too small holds the game behind a notice (keys typed at it are
// not kept); one that fits gets the whole screen again in its own layout.
TEST_P(ResizeTest, HeldWhileTooSmallAndWholeOnceItFits) {
    const Resize& r = GetParam();
    Session s(r.rows, r.columns);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(reach(s, r.moment));
    bool playing = r.moment == Moment::playing;
    if (r.viaSmall) {
        s.pty.resize(20, 30);
        ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("40 x 25 terminal; this one"); }))
            << s.pty.allText();
        EXPECT_TRUE(s.pty.shows("30 x 20")) << s.pty.allText();
        // Nobody can see the prompt: not an answer.
        ASSERT_TRUE(s.pty.typeAndWaitTaken(" ")) << "the game never read the key";
        readFor(s.pty, 3.5);  // longer than the rest of the worm's run
        EXPECT_FALSE(s.pty.shows("CONTINUE")) << s.pty.allText();
    }
    s.pty.resize(r.toRows, r.toColumns);
    ASSERT_TRUE(cameBack(s.pty, r.moment));
    EXPECT_TRUE(s.inGameMode());
    if (!playing) {
        readFor(s.pty, 0.5);
        EXPECT_TRUE(atPrompt(s.pty)) << "the space typed at the notice was kept";
        s.pty.type(" ");
        ASSERT_TRUE(s.pty.waitUntil([&] { return restarted(s.pty); })) << gameScreen(s.pty);
    }
    EXPECT_TRUE(s.leaveFromPrompt());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ResizeTest,
    ::testing::Values(Resize{"SmallThenBack", Moment::playing, 25, 40, true, 25, 40},
                      Resize{"SmallThenWide", Moment::playing, 25, 40, true, 25, 80},
                      Resize{"SmallThenBack", Moment::prompt, 25, 40, true, 25, 40},
                      Resize{"SmallThenWide", Moment::prompt, 25, 80, true, 25, 80},
                      Resize{"WideToNarrow", Moment::playing, 25, 80, false, 25, 40},
                      Resize{"NarrowToLargeCentred", Moment::playing, 25, 40, false, 30, 100},
                      Resize{"NarrowToWide", Moment::prompt, 25, 40, false, 25, 80}),
    [](const auto& info) { return std::string(info.param.name) + nameOf(info.param.moment); });

// Standard input or output that is no terminal: one line on stderr, status 1.
TEST(GameInTerminal, RefusesWhenNotATerminal) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    NoTerminalRun run = runWithoutTerminal(kGame);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("crawlie: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("terminal"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
}

}  // namespace
}  // namespace crawlie::testing_pty
