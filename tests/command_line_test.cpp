// The command line of both programs: what each argument list answers, on
// which stream, with which exit status, and that no argument plays.
#include "programs/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace crawlie {
namespace {

// These tests run answerCommandLine on made-up argument lists, for the terminal and the window
// front end, and check status, standard output and standard error together. An empty status means
// the program goes on to play, and a number is the exit status to end with. Most tests go through
// answer(), which catches both streams in strings. The record and replay table and the
// unwritable-stream test call the function directly, the first to see the play options it fills
// in, the second to hand it a stream that fails.
struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// The list is taken by value so that the program's name can go in front as argv[0]. It is
// "crawlie" even for the window front end, so a "crawlie-window" in an answer can only come from
// frontEnd. Unlike a real argv, the array has no null pointer at its end, so the parser must go by
// the count.
Answer answer(std::vector<const char*> arguments, FrontEnd frontEnd = FrontEnd::terminal) {
    std::ostringstream out, err;
    arguments.insert(arguments.begin(), "crawlie");
    Answer a;
    a.status =
        answerCommandLine(static_cast<int>(arguments.size()), arguments.data(), frontEnd, out, err);
    a.out = out.str();
    a.err = err.str();
    return a;
}

// The exact text, as the tests compare the whole of standard error with it. Only the terminal's
// line offers --check.
std::string usageOf(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::window
               ? "Usage: crawlie-window [--mute] [--record FILE [--overwrite] | --replay FILE]\n"
                 "       crawlie-window --help | --version\n"
               : "Usage: crawlie [--mute] [--record FILE [--overwrite] | --replay FILE [--check]]\n"
                 "       crawlie --help | --version\n";
}

// Counts newline characters, so a last line without one would not count.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, NoArgumentPlaysAndWritesNothing) {
    for (FrontEnd frontEnd : {FrontEnd::terminal, FrontEnd::window}) {
        Answer a = answer({}, frontEnd);
        EXPECT_FALSE(a.status.has_value());
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err, "");
    }
}

// An option is accepted only when spelt exactly, and --help and --version only when they stand
// alone: even "--help --help" is refused. No list here may be empty, since the trace reads
// arguments[0].
TEST(CommandLine, AnyOtherArgumentIsTheUsageOnStandardErrorWithStatusTwo) {
    const std::vector<std::vector<const char*>> cases = {
        {"-h"},
        {"--Help"},
        {"help"},
        {"--version=1"},
        {"--"},
        {"-"},
        {""},
        {"--helpx"},
        {"--help", "x"},
        {"--version", "--help"},
        {"--help", "--help"},
        {"x", "--help"},
    };
    for (const auto& arguments : cases) {
        for (FrontEnd frontEnd : {FrontEnd::terminal, FrontEnd::window}) {
            Answer a = answer(arguments, frontEnd);
            std::string name = frontEnd == FrontEnd::window ? "crawlie-window" : "crawlie";
            SCOPED_TRACE(arguments[0] + std::string(" ...") + std::to_string(arguments.size()));
            // An empty status, which would mean play, does not equal 2, so this also fails if the
            // list is accepted.
            EXPECT_EQ(a.status, 2);
            EXPECT_EQ(a.out, "");
            EXPECT_EQ(a.err, usageOf(frontEnd));
        }
    }
}

struct PlayCase {
    std::vector<const char*> arguments;
    bool plays;  // else a usage line and status 2
    // Filled by position: record file, replay file, check, overwrite, mute. It is compared only
    // where the case plays, so refused cases leave it empty.
    PlayOptions options;
    // False for the lists with --check that the terminal plays, which the window front end must
    // refuse.
    bool inTheWindowToo = true;
};

TEST(CommandLine, RecordReplayAndCheckSayHowTheGamePlays) {
    const PlayCase cases[] = {
        {{"--record", "run.replay"}, true, {"run.replay", "", false}},
        {{"--record", "run.replay", "--overwrite"}, true, {"run.replay", "", false, true}},
        {{"--overwrite", "--record", "runs/"}, true, {"runs/", "", false, true}},
        {{"--overwrite"}, false, {}},
        {{"--replay", "r", "--overwrite"}, false, {}},
        {{"--record", "a", "--overwrite", "--overwrite"}, false, {}},
        {{"--replay", "run.replay"}, true, {"", "run.replay", false}},
        {{"--replay", "r", "--check"}, true, {"", "r", true}, false},
        {{"--check", "--replay", "r"}, true, {"", "r", true}, false},
        {{"--record"}, false, {}},
        {{"--replay"}, false, {}},
        {{"--replay", ""}, false, {}},
        {{"--check"}, false, {}},
        {{"--record", "a", "--check"}, false, {}},
        {{"--record", "a", "--replay", "b"}, false, {}},
        {{"--record", "a", "--record", "b"}, false, {}},
        {{"--replay", "a", "--check", "--check"}, false, {}},
        {{"--replay", "a", "x"}, false, {}},
        {{"--record", "a", "--help"}, false, {}},
        {{"--mute"}, true, {"", "", false, false, true}},
        {{"--mute", "--record", "r", "--overwrite"}, true, {"r", "", false, true, true}},
        {{"--replay", "r", "--mute"}, true, {"", "r", false, false, true}},
        {{"--replay", "r", "--check", "--mute"}, true, {"", "r", true, false, true}, false},
        {{"--mute", "--mute"}, false, {}},
        {{"--mute", "--help"}, false, {}},
        {{"--version", "--mute"}, false, {}},
        {{"--mute=1"}, false, {}},
    };
    for (const PlayCase& c : cases) {
        for (FrontEnd frontEnd : {FrontEnd::terminal, FrontEnd::window}) {
            SCOPED_TRACE(std::string(c.arguments[0]) + " ... " + std::to_string(c.arguments.size()));
            std::vector<const char*> arguments = c.arguments;
            arguments.insert(arguments.begin(), "crawlie");
            std::ostringstream out, err;
            // Each field starts with a wrong value, so an accepted list must set them all, also
            // those it doesn't mention: for "--mute" alone both file names have to come back empty
            // and check and overwrite false.
            PlayOptions options{"stale", "stale", true, true, true};
            auto status = answerCommandLine(static_cast<int>(arguments.size()), arguments.data(),
                                            frontEnd, options, out, err);
            // "--replay r --check" plays in the terminal, but in the window it must give the usage
            // and status 2 like any malformed list.
            bool plays = c.plays && (c.inTheWindowToo || frontEnd == FrontEnd::terminal);
            EXPECT_EQ(out.str(), "");
            if (plays) {
                EXPECT_FALSE(status.has_value());
                EXPECT_EQ(err.str(), "");
                EXPECT_EQ(options.recordTo, c.options.recordTo);
                EXPECT_EQ(options.replayFrom, c.options.replayFrom);
                EXPECT_EQ(options.check, c.options.check);
                EXPECT_EQ(options.overwrite, c.options.overwrite);
                EXPECT_EQ(options.mute, c.options.mute);
            } else {
                EXPECT_EQ(status, 2);
                EXPECT_EQ(err.str(), usageOf(frontEnd));
            }
        }
    }
}

TEST(CommandLine, VersionIsTheNameAndANumberedVersionOnOneLine) {
    Answer a = answer({"--version"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(a.out, "crawlie " + std::string(gameVersion()) + "\n");
    // regex_match has to cover the whole string, so "1.2" or "1.2.3-x" would fail where "1.2.3"
    // passes.
    EXPECT_TRUE(std::regex_match(std::string(gameVersion()), std::regex(R"(\d+\.\d+\.\d+)")))
        << gameVersion();
    // answer() passed "crawlie" as argv[0] here too, so the longer name shows that the front end
    // decides it.
    EXPECT_EQ(answer({"--version"}, FrontEnd::window).out,
              "crawlie-window " + std::string(gameVersion()) + "\n");
}

TEST(CommandLine, HelpNamesEveryKeyOnALineOfItsOwnAndTheExitStatuses) {
    for (FrontEnd frontEnd : {FrontEnd::terminal, FrontEnd::window}) {
        Answer a = answer({"--help"}, frontEnd);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.err, "");
        std::istringstream lines(a.out);
        std::vector<std::string> keyLines;
        std::string line;
        bool fits = true;
        while (std::getline(lines, line)) {
            // getline has dropped the newline, so 79 is the length of the text alone, in bytes. A
            // character of several bytes counts as several.
            if (line.size() > 79) fits = false;
            keyLines.push_back(line);
        }
        EXPECT_TRUE(fits) << a.out;
        auto hasLineStarting = [&](const std::string& start) {
            for (const auto& l : keyLines) {
                // Searching backwards from position 0 can match only at the start of the line,
                // which makes this a prefix test.
                if (l.rfind(start, 0) == 0) return true;
            }
            return false;
        };
        // The blank after a short entry matters: "  1 " isn't satisfied by the line for status
        // 130, as "  1" would be.
        for (const char* key :
             {"  Up, 8 or H", "  Right, 6 or M", "  Down, 2 or P", "  Left, 4 or K",
              "  Ins, 0 or R", "  Del, . or S", "  SPACE", "  ENTER", "  ESC", "  ? or /", "  Ctrl+C",
              "  Ctrl+Z", "  0 ", "  1 ", "  2 ", "  130 ", "  143 ", "  --record FILE", "  --overwrite",
              "  --replay FILE", "  --mute", "  + and -", "  ESC or Ctrl+C"}) {
            EXPECT_TRUE(hasLineStarting(key)) << key << "\n" << a.out;
        }
        // Comparing with the front end checks both ways: the line must be in the window's help and
        // must be missing from the terminal's. The checks below do the same for the gamepad's
        // buttons and, the other way round, for statuses 129 and 131 and for --check.
        EXPECT_EQ(hasLineStarting("  F11 or Alt+Enter"), frontEnd == FrontEnd::window) << a.out;
        for (const char* button : {"  D-pad, left stick", "  LB, RB", "  A ", "  Start ",
                                   "  B or Back ", "  Y "})
            EXPECT_EQ(hasLineStarting(button), frontEnd == FrontEnd::window) << button;
        EXPECT_EQ(hasLineStarting("  129 "), frontEnd == FrontEnd::terminal) << a.out;
        EXPECT_EQ(hasLineStarting("  --replay FILE --check"), frontEnd == FrontEnd::terminal);
        EXPECT_EQ(hasLineStarting("  131 "), frontEnd == FrontEnd::terminal) << a.out;
        EXPECT_NE(a.out.find("Num Lock on or off"), std::string::npos);
        EXPECT_GT(lineCount(a.out), 20);
    }
}

// A stream that takes nothing, like standard output on a full disk.
struct RefusingBuffer : std::streambuf {
    // The buffer sets up no room of its own, so what is written ends up here, and the end-of-file
    // result makes the ostream go into its failed state.
    int overflow(int) override { return traits_type::eof(); }
};

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* argument : {"--help", "--version"}) {
        // Declared before the stream that points to it, so that it is destroyed after it.
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        const char* arguments[] = {"crawlie", argument};
        // The answer itself would have been status 0; the failed write turns it into 1 and puts a
        // message on the other stream, which still works.
        EXPECT_EQ(answerCommandLine(2, arguments, FrontEnd::terminal, out, err), 1) << argument;
        EXPECT_EQ(err.str(), "crawlie: the answer could not be written\n");
    }
}

}  // namespace
}  // namespace crawlie
