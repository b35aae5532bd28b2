// Signal handlers that only set flags, write a byte to a self-pipe and, for
// the signals that end the game, point its output at /dev/null.
#include "console/terminal/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace crawlie::signals {
namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> noted[kCount];
std::atomic<bool> anyNoted{false};
int pipeFds[2] = {-1, -1};
int nullFd = -1;
std::atomic<int> silenced{-1};
std::atomic<std::int64_t> endingAt{0};
struct sigaction previous[kCount];
bool installed = false;

bool endsTheGame(int sig) {
    return sig == SIGINT || sig == SIGHUP || sig == SIGTERM || sig == SIGQUIT;
}

void onSignal(int sig) {
    int saved = errno;
    if (endsTheGame(sig)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::int64_t micros = std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
        std::int64_t none = 0;
        endingAt.compare_exchange_strong(none, micros > 0 ? micros : 1);
        // A write blocked on the terminal is restarted after this handler,
        // and the restarted one finds /dev/null in its place.
        int fd = silenced.load();
        if (fd >= 0 && nullFd >= 0) dup2(nullFd, fd);
    }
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
    nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    endingAt.store(0);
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
    silenced.store(-1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    if (nullFd >= 0) close(nullFd);
    nullFd = -1;
    installed = false;
}

int wakeFd() { return pipeFds[0]; }

void clearWake() {
    char sink[64];
    while (read(pipeFds[0], sink, sizeof sink) > 0) {
    }
}

Pending take() {
    // With nothing noted the pipe is not read: the handler notes before it
    // writes, and a wait that finds a byte left over clears it. Otherwise
    // the pipe is emptied first: a byte written after this stays for the
    // next call, whose flags it belongs to.
    Pending p;
    if (!anyNoted.load()) return p;
    clearWake();
    if (!anyNoted.exchange(false)) return p;
    bool* fields[kCount] = {&p.interrupted, &p.hungUp,    &p.terminated, &p.quit,
                            &p.stopped,     &p.continued, &p.resized};
    for (int i = 0; i < kCount; ++i) *fields[i] = noted[i].exchange(false);
    return p;
}

bool arrived() { return anyNoted.load(std::memory_order_relaxed); }

void silenceOnEnding(int fd) {
    silenced.store(fd);
    if (fd >= 0 && endingAt.load() != 0 && nullFd >= 0) dup2(nullFd, fd);
}

std::int64_t endingSince() { return endingAt.load(); }

void stopNow() {
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // The whole job stops, as Ctrl+Z stops it: a shell that started the
    // game without exec stops with it, and fg continues both.
    kill(0, SIGTSTP);  // stops here until SIGCONT
    for (int i = 0; i < kCount; ++i)
        if (kSignals[i] == SIGTSTP) handle(i);
}

}  // namespace crawlie::signals
