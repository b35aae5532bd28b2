// The rare ways out of the real game, on real time: a terminal that has
// stopped reading (a stalled connection) while a signal ends the game, and
// Ctrl+\ typed in tmux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/scratch.h"
#include "tests/terminal/game_session.h"

namespace crawlie::testing_pty {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether `pid` is blocked in a write to its standard output.
bool blockedWriting(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    in >> number >> fd;
    return number == SYS_write && fd == "0x1";
}

enum class Stop {
    unread,  // nothing reads the terminal while the game redraws a huge window
    ctrlS    // output stopped with Ctrl+S: not even the last words get out
};

struct Stall {
    const char* name;
    Stop stop;
    int signal;
    double readsAgainAfter;  // seconds after the signal; < 0 for never
};

void PrintTo(const Stall& s, std::ostream* out) { *out << s.name; }

class StalledTerminalTest : public ::testing::TestWithParam<Stall> {};

// The game's output blocks on a terminal that takes no more. The signal
// still ends the game by itself within two seconds of being sent, with the
// terminal's settings back; a terminal that reads again meanwhile gets its
// screen and cursor back too.
TEST_P(StalledTerminalTest, SignalEndsTheGameAndTheTerminalIsRestoredIfItReads) {
    const Stall& stall = GetParam();
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.play());
    if (stall.stop == Stop::ctrlS)
        s.pty.type("\x13");
    else
        s.pty.resize(1000, 1000);  // a redraw of a million cells
    bool blocked = false;
    for (auto start = Clock::now(); !blocked && secondsSince(start) < 30;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        blocked = blockedWriting(s.pty.pid());
    }
    ASSERT_TRUE(blocked) << "the game's output never blocked";

    auto sent = Clock::now();
    kill(s.pty.pid(), stall.signal);
    std::optional<int> status;
    if (stall.readsAgainAfter >= 0) {
        // Whatever the game wrote meanwhile waits in the terminal's buffers;
        // then the terminal reads all of it.
        status = s.pty.waitForExit(stall.readsAgainAfter, /*reading=*/false);
        if (stall.stop == Stop::ctrlS) s.pty.type("\x11");
        if (!status) status = s.pty.waitForExit(10);
    } else {
        status = s.pty.waitForExit(10, /*reading=*/false);
    }
    double took = secondsSince(sent);
    ASSERT_TRUE(status) << "still running 10 s after the signal";
    EXPECT_EQ(s.pty.endingSignal(), stall.signal);
    EXPECT_LT(took, 2.0) << "seconds from the signal to the end";
    RecordProperty("secondsToTheEnd", std::to_string(took));
    EXPECT_TRUE(sameModes(s.pty.modes(), s.before)) << modeDifference(s.pty.modes(), s.before);
    if (stall.readsAgainAfter >= 0) {
        s.pty.waitForExit(0);  // reads what is left
        EXPECT_TRUE(s.restored());
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminalTest,
                         ::testing::Values(Stall{"SigTerm", Stop::unread, SIGTERM, -1},
                                           Stall{"SigHup", Stop::unread, SIGHUP, -1},
                                           Stall{"SigInt", Stop::unread, SIGINT, -1},
                                           Stall{"SigTermReadAgain", Stop::unread, SIGTERM, 0.3},
                                           Stall{"SigTermCtrlS", Stop::ctrlS, SIGTERM, -1},
                                           Stall{"SigHupCtrlS", Stop::ctrlS, SIGHUP, -1},
                                           Stall{"SigTermCtrlSThenCtrlQ", Stop::ctrlS, SIGTERM,
                                                 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the player ends a game whose sound device never finishes opening.
struct StuckSoundEnd {
    const char* name;
    int signal;  // 0: ESC on the title
    int status;
};

void PrintTo(const StuckSoundEnd& e, std::ostream* out) { *out << e.name; }

class StuckSoundTest : public ::testing::TestWithParam<StuckSoundEnd> {};

// SDL's disk driver writing into a FIFO nobody reads: its opening blocks
// for ever, on the speaker's own thread. The game plays silently, and every
// way out still ends it within a bounded wait, with the terminal back.
TEST_P(StuckSoundTest, EveryWayOutEndsTheGameAndGivesTheTerminalBack) {
    const StuckSoundEnd& end = GetParam();
    crawlie_tests::ScratchFolder scratch;
    std::string fifo = scratch.file("stuck-sound");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    Session s(25, 40);
    ASSERT_TRUE(s.start(false, "xterm-256color",
                        {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", fifo}}));
    readFor(s.pty, 0.5);  // the speaker's thread is in its opening by now
    auto sent = Clock::now();
    if (end.signal == 0)
        s.pty.type("\x1b");
    else if (end.signal == SIGINT)
        s.pty.type("\x03");
    else
        kill(s.pty.pid(), end.signal);
    std::optional<int> status = s.pty.waitForExit(10);
    double took = secondsSince(sent);
    if (!status) {
        // Lets the stuck opening go, so that the game can end after all.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        status = s.pty.waitForExit(10);
        if (reader >= 0) close(reader);
    }
    unlink(fifo.c_str());
    ASSERT_TRUE(status) << "still running 10 s after " << end.name;
    EXPECT_LT(took, 5.0) << "seconds from " << end.name << " to the end";
    EXPECT_EQ(*status, end.status);
    EXPECT_TRUE(s.restored());
}

INSTANTIATE_TEST_SUITE_P(Ways, StuckSoundTest,
                         ::testing::Values(StuckSoundEnd{"CtrlC", SIGINT, 128 + SIGINT},
                                           StuckSoundEnd{"SigTerm", SIGTERM, 128 + SIGTERM},
                                           StuckSoundEnd{"SigHup", SIGHUP, 128 + SIGHUP},
                                           StuckSoundEnd{"EscOnTheTitle", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Output stopped with Ctrl+S holds the game, asleep in its write, and
// Ctrl+Q lets it go on from where it was (had the worm run on unseen, it
// would have crashed into the top wall meanwhile).
TEST(StoppedOutput, CtrlSHoldsTheGameAndCtrlQLetsItGoOn) {
    Session s(25, 40);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.play());
    s.pty.type("\x13");
    bool blocked = false;
    for (auto start = Clock::now(); !blocked && secondsSince(start) < 30;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        blocked = blockedWriting(s.pty.pid());
    }
    ASSERT_TRUE(blocked) << "the game's output never stopped";
    readFor(s.pty, 0.3);  // what it wrote before
    int row = headRow(s.pty);
    ASSERT_GT(row, 2) << gameScreen(s.pty);
    readFor(s.pty, 3);  // longer than the rest of the worm's run
    EXPECT_EQ(headRow(s.pty), row) << "the screen moved while output was stopped";
    EXPECT_TRUE(blockedWriting(s.pty.pid()));
    s.pty.type("\x11");
    EXPECT_TRUE(s.pty.waitUntil([&] {
        int now = headRow(s.pty);
        return !atPrompt(s.pty) && now > 0 && now < row;
    })) << "the worm did not go on: "
        << gameScreen(s.pty);
    EXPECT_TRUE(s.leaveFromPrompt());
}

// A tmux of its own (its own server socket), with the game in its only pane.
class Tmux {
  public:
    explicit Tmux(const std::string& command)
        : socket_("crawlie-test-" + std::to_string(getpid())) {
        run("new-session -d -x 80 -y 25 " + quoted(command));
    }
    ~Tmux() { run("kill-server"); }

    std::string run(const std::string& arguments) const {
        std::string line = "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(line.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
            pclose(p);
        }
        return out;
    }
    // The pane's text without its blanks: at 80 columns the game's cells
    // are two columns wide.
    std::string screen() const {
        std::string text = run("capture-pane -p");
        std::erase(text, ' ');
        return text;
    }
    std::string pane(const char* format) const {
        std::string value = run(std::string("display-message -p '") + format + "'");
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    bool waitFor(const std::function<bool()>& done, double seconds = 30) const {
        for (auto start = Clock::now(); secondsSince(start) < seconds;) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

  private:
    std::string socket_;
};

std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ctrl+\ in play: the pane is back on its normal screen with the cursor
// shown, and the shell sees the game end by SIGQUIT (no core is kept here).
TEST(CtrlBackslash, InTmuxEndsBySigquitWithThePaneRestored) {
    std::string statusFile = ::testing::TempDir() + "crawlie-quit-" + std::to_string(getpid());
    std::remove(statusFile.c_str());
    Tmux tmux("ulimit -c 0; SDL_AUDIODRIVER=dummy " + Tmux::quoted(kGame) + "; echo $? > " +
              Tmux::quoted(statusFile) + "; exec sleep 120");
    ASSERT_TRUE(tmux.waitFor([&] {
        return tmux.screen().find("Press<SPACE>toplay") != std::string::npos;
    })) << tmux.screen();
    tmux.run("send-keys Space");
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.screen().find("SCORE") != std::string::npos; }))
        << tmux.screen();
    EXPECT_EQ(tmux.pane("#{alternate_on} #{cursor_flag}"), "1 0") << "not in game mode";
    tmux.run("send-keys 'C-\\'");
    ASSERT_TRUE(tmux.waitFor([&] { return !contentsOf(statusFile).empty(); }))
        << "the game did not end: " << tmux.screen();
    EXPECT_EQ(contentsOf(statusFile), "131\n");
    EXPECT_EQ(tmux.pane("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.pane("#{cursor_flag}"), "1");
    std::remove(statusFile.c_str());
}

}  // namespace
}  // namespace crawlie::testing_pty
