// The real game in a pseudo-terminal, read back through the emulator: the
// signals a terminal and its shell send during play and at the continue
// prompt, stops and resumes, windows resized under the game, the normal way
// out, and standard input that is no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/terminal/game_session.h"

namespace crawlie::testing_pty {
namespace {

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
    rlimit noCore{0, 0};  // SIGQUIT would leave one
    setrlimit(RLIMIT_CORE, &noCore);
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
                      Ending{"SigHup", Moment::prompt, SIGHUP, SIGHUP, ""},
                      Ending{"SigQuit", Moment::playing, SIGQUIT, SIGQUIT, ""},
                      Ending{"SigQuit", Moment::prompt, SIGQUIT, SIGQUIT, ""}),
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

// SPACE pauses the worm for as long as it takes; any key ends the pause,
// F1 as well as the rest.
TEST(GameInTerminal, FunctionKeyEndsAPause) {
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.play());
    s.pty.type(" ");
    readFor(s.pty, 0.3);  // the step under way when SPACE came
    int row = headRow(s.pty);
    readFor(s.pty, 3);  // longer than the rest of the worm's run
    ASSERT_FALSE(atPrompt(s.pty)) << "SPACE did not pause: " << gameScreen(s.pty);
    ASSERT_EQ(headRow(s.pty), row) << gameScreen(s.pty);
    s.pty.type("\x1bOP");
    EXPECT_TRUE(s.pty.waitUntil([&] { return headRow(s.pty) > 0 && headRow(s.pty) < row; }))
        << "F1 did not end the pause: " << gameScreen(s.pty);
    EXPECT_TRUE(s.leaveFromPrompt());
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

// The state letter of the game started in session `session` (R, S, T ...),
// or 0 while there is none.
char gameStateIn(pid_t session) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != kGame) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        char state = 0;
        long parent = 0, group = 0, itsSession = 0;
        fields >> state >> parent >> group >> itsSession;
        if (itsSession == session) return state;
    }
    return 0;
}

// Ctrl+Z and fg from an interactive shell, with the game started through a
// shell that does not exec it (`sh -c 'crawlie; true'`): that shell stops
// with the game and the interactive one takes the terminal back at once,
// while the game still gives it back. The game stops whole, the player's
// terminal is theirs meanwhile, and fg brings the game back, still playable.
TEST(GameInAShell, CtrlZAndFgThroughAShellThatDoesNotExecTheGame) {
    Session s(25, 80);
    s.pty.start({"/bin/bash", "--norc", "--noprofile", "-i"}, "xterm-256color", false,
                {{"PS1", "ready$ "}, {"HISTFILE", "/dev/null"}});
    ASSERT_TRUE(s.pty.waitUntil([&] { return s.pty.shows("ready$"); })) << s.pty.allText();
    s.pty.type("sh -c '" + kGame + "; true'\r");
    ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
        << gameScreen(s.pty);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        s.pty.type("\x1a");
        // (The shell's "Stopped" may land on the game's screen before the
        // game has left it, so the job's state tells.)
        auto stoppedAndGivenBack = [&] {
            return gameStateIn(s.pty.pid()) == 'T' && !s.pty.altScreen() && s.pty.cursorVisible();
        };
        ASSERT_TRUE(s.pty.waitUntil(stoppedAndGivenBack))
            << "state " << gameStateIn(s.pty.pid()) << ": " << s.pty.allText();
        s.pty.type("fg\r");
        ASSERT_TRUE(s.pty.waitUntil([&] { return rowHas(s.pty, 24, "Press <SPACE> to play"); }))
            << "not back after fg (state " << gameStateIn(s.pty.pid()) << "): " << s.pty.allText();
        EXPECT_TRUE(s.inGameMode());
    }
    // Still the player's game: Ctrl+C ends it, and the shell goes on.
    s.pty.type("\x03");
    ASSERT_TRUE(s.pty.waitUntil([&] { return gameStateIn(s.pty.pid()) == 0; }));
    EXPECT_TRUE(s.pty.waitUntil([&] { return !s.pty.altScreen() && s.pty.cursorVisible(); }));
    s.pty.type("exit\r");
    EXPECT_TRUE(s.pty.waitForExit(20));
}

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
