// Signal handlers that only set flags and write a byte to a self-pipe.
#include "console/terminal/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace crawlie::signals {
namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> noted[kCount];
std::atomic<bool> anyNoted{false};
int pipeFds[2] = {-1, -1};
struct sigaction previous[kCount];
bool installed = false;

void onSignal(int sig) {
    int saved = errno;
    for (int i = 0; i < kCount; ++i)
        if (kSignals[i] == sig) noted[i].store(true);
    anyNoted.store(true);
    char byte = 1;
    [[maybe_unused]] auto n = write(pipeFds[1], &byte, 1);  // a full pipe already wakes
    errno = saved;
}

void handle(int index) {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(kSignals[index], &sa, nullptr);
}

}  // namespace

bool install() {
    if (installed) return true;
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    for (int i = 0; i < kCount; ++i) {
        noted[i].store(false);
        sigaction(kSignals[i], nullptr, &previous[i]);
        handle(i);
    }
    installed = true;
    return true;
}

void uninstall() {
    if (!installed) return;
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    close(pipeFds[0]);
    close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    installed = false;
}

int wakeFd() { return pipeFds[0]; }

Pending take() {
    Pending p;
    if (!anyNoted.exchange(false)) return p;
    char sink[64];
    while (read(pipeFds[0], sink, sizeof sink) > 0) {
    }
    bool* fields[kCount] = {&p.interrupted, &p.hungUp,    &p.terminated,
                            &p.stopped,     &p.continued, &p.resized};
    for (int i = 0; i < kCount; ++i) *fields[i] = noted[i].exchange(false);
    return p;
}

void stopNow() {
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    for (int i = 0; i < kCount; ++i)
        if (kSignals[i] == SIGTSTP) handle(i);
}

}  // namespace crawlie::signals
