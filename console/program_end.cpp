// How the program ends: the status and notice of a game stopped or failed,
// and the end by the signal that stopped it (the default action back in
// place, the signal unblocked and raised again).
#include "console/program_end.h"

#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/outside_text.h"

namespace crawlie {

Ending endingOf(Interruption why, std::string_view program) {
    switch (why) {
        case Interruption::breakKey:
            return {128 + SIGINT, "Break"};
        case Interruption::hangup:
            return {128 + SIGHUP, ""};
        case Interruption::quit:
            return {128 + SIGQUIT, ""};
        case Interruption::terminate:
            return {128 + SIGTERM, ""};
        case Interruption::none:
            break;
    }
    return {1, std::string(program) + ": interrupted"};
}

Ending endingOfCaught(std::string_view program) {
    std::string named(program);
    try {
        throw;
    } catch (const ProgramInterrupted& stop) {
        return endingOf(stop.why, program);
    } catch (const std::exception& failure) {
        return {1, named + ": " + visibleText(failure.what(), 400)};  // may quote outside text
    } catch (...) {
        return {1, named + ": unexpected failure"};
    }
}

int endProgram(int status) {
    int sig = status - 128;
    if (sig != SIGINT && sig != SIGHUP && sig != SIGTERM && sig != SIGQUIT) return status;
    std::fflush(nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // SIGQUIT leaves a core where the player has asked for one.
    raise(sig);
    return status;  // the signal is ignored where it came from: end as before
}

}  // namespace crawlie
