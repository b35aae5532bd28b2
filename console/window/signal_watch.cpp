// The signal watcher's thread.
#include "console/window/signal_watch.h"

#include <SDL.h>
#include <pthread.h>

#include "console/window/wake_ring.h"

namespace crawlie {

SignalWatch::SignalWatch() {
    sigemptyset(&watched_);
    sigaddset(&watched_, SIGINT);
    sigaddset(&watched_, SIGTERM);
    sigaddset(&watched_, SIGHUP);
    // Threads inherit the mask of the thread that starts them, so this must come before the others
    // start. In a thread that left these signals unblocked, one could take its default action and
    // end the process instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &watched_, &previous_);
}

SignalWatch::~SignalWatch() {
    if (watcher_.joinable()) {
        // Set before the SIGHUP that wakes sigwait, so that the watcher returns instead of noting
        // a hang-up.
        stopping_ = true;
        pthread_kill(watcher_.native_handle(), SIGHUP);
        watcher_.join();
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalWatch::start() {
    watcher_ = std::thread([this] {
        // SDL keeps error texts for each thread that calls it.
        struct ThreadCleanup {
            ~ThreadCleanup() { SDL_TLSCleanup(); }
        } cleanup;
        for (;;) {
            int signal = 0;
            if (sigwait(&watched_, &signal) != 0) continue;
            if (stopping_) return;
            Interruption why = signal == SIGINT   ? Interruption::breakKey
                               : signal == SIGHUP ? Interruption::hangup
                                                  : Interruption::terminate;
            Interruption none = Interruption::none;
            // Succeeds only while nothing is noted: SIGINT and then SIGTERM stays breakKey. It
            // comes before the push, so whoever the event wakes already finds the reason.
            caught_.compare_exchange_strong(none, why);
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
            wake_ring::ring();  // for a wait beside SDL's, on the X server's connection
        }
    });
}

}  // namespace crawlie
