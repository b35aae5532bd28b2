// How a stopped or failed game ends: the exit status for each signal, and
// the notices, which each program starts with its own name.
#include "console/program_end.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <stdexcept>

#include "console/console.h"

namespace crawlie {
namespace {

// Throws each kind of failure and checks the exit status and notice it turns into. The case's
// callback runs inside endingOfThrown, which calls endingOfCaught from within its catch-all, while
// the exception is still the current one; that call passes just the program's name, so it has to
// stay inside the handler. A callback that throws nothing fails the test and gives a default
// Ending.
Ending endingOfThrown(const std::function<void()>& fail, std::string_view program) {
    try {
        fail();
    } catch (...) {
        return endingOfCaught(program);
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

TEST(ProgramEnd, StatusAndNoticeOfEachEnding) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* program;
        int status;
        const char* notice;
    };
    // A signal ends with 128 plus its number, so SIGINT gives 130; other failures end with 1. The
    // break notice carries no program name, and the other signals have no notice. The same
    // runtime_error under two names shows that the prefix comes from the argument, and the thrown
    // int stands for failures without a message of their own.
    const Case cases[] = {
        {"Ctrl+C", [] { throw ProgramInterrupted{Interruption::breakKey}; }, "crawlie",
         128 + SIGINT, "Break"},
        {"hang-up", [] { throw ProgramInterrupted{Interruption::hangup}; }, "crawlie", 128 + SIGHUP,
         ""},
        {"Ctrl+\\", [] { throw ProgramInterrupted{Interruption::quit}; }, "crawlie", 128 + SIGQUIT,
         ""},
        {"terminate", [] { throw ProgramInterrupted{Interruption::terminate}; }, "crawlie",
         128 + SIGTERM, ""},
        {"a failure in the window", [] { throw std::runtime_error("out of memory"); },
         "crawlie-window", 1, "crawlie-window: out of memory"},
        {"a failure in the terminal", [] { throw std::runtime_error("out of memory"); }, "crawlie",
         1, "crawlie: out of memory"},
        {"something else", [] { throw 7; }, "crawlie-window", 1,
         "crawlie-window: unexpected failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ending ending = endingOfThrown(c.fail, c.program);
        EXPECT_EQ(ending.status, c.status);
        EXPECT_EQ(ending.notice, c.notice);
    }
}

}  // namespace
}  // namespace crawlie
