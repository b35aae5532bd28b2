// Pads plugged in while the game rests: SDL notices a new device only when
// it looks, and a resting game does not look. A thread of its own sleeps on
// the kernel's word that /dev/input changed, and wakes the window's waits
// with an event, so the game looks then and only then.
#pragma once

#include <SDL.h>

#include <thread>

namespace crawlie {

class DeviceWatch {
  public:
    // Starts watching, if the folder can be watched; `wake` is the SDL
    // event type it pushes for every change.
    explicit DeviceWatch(Uint32 wake);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

  private:
    void watch();

    Uint32 wake_;
    int changes_ = -1;  // inotify on /dev/input
    int stop_ = -1;     // an eventfd that ends the thread
    std::thread watcher_;
};

}  // namespace crawlie
