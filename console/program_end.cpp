// Ending the program by the signal that stopped it: the default action
// back in place, the signal unblocked and raised again.
#include "console/program_end.h"

#include <signal.h>

#include <cstdio>

namespace crawlie {

int endProgram(int status) {
    int sig = status - 128;
    if (sig != SIGINT && sig != SIGHUP && sig != SIGTERM) return status;
    std::fflush(nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    return status;  // the signal is ignored where it came from: end as before
}

}  // namespace crawlie
