// Ctrl+C in the terminal that started the window, hang-ups and requests to
// stop: a thread of its own waits for these signals and wakes the window's
// waits with an event, so they end the game the way Ctrl+C does in the
// terminal.
#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

#include "console/backend.h"

namespace crawlie {

class SignalWatch {
  public:
    // Blocks the signals in this thread and every thread it starts later.
    SignalWatch();
    // Stops watching and gives the signals back.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Starts the watching thread; SDL's events must be ready for it.
    void start();
    // The first signal caught, as the interruption it means.
    Interruption caught() const { return caught_.load(); }

  private:
    sigset_t watched_;
    sigset_t previous_;
    std::thread watcher_;
    std::atomic<bool> stopping_{false};
    std::atomic<Interruption> caught_{Interruption::none};
};

}  // namespace crawlie
