// The watch on /dev/input: inotify and an eventfd to stop it, in one poll.
#include "console/window/device_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/window/wake_ring.h"

namespace crawlie {

DeviceWatch::DeviceWatch(Uint32 wake) : wake_(wake) {
    if (wake_ == static_cast<Uint32>(-1)) return;
    changes_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (changes_ < 0) return;
    // A node appears, goes, or gets the permissions that let it be opened.
    if (inotify_add_watch(changes_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) <
        0) {
        close(changes_);
        changes_ = -1;
        return;
    }
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (stop_ < 0) {
        close(changes_);
        changes_ = -1;
        return;
    }
    watcher_ = std::thread([this] { watch(); });
}

DeviceWatch::~DeviceWatch() {
    if (watcher_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(stop_, &one, sizeof one);
        watcher_.join();
    }
    if (changes_ >= 0) close(changes_);
    if (stop_ >= 0) close(stop_);
}

void DeviceWatch::watch() {
    for (;;) {
        pollfd fds[2] = {{changes_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        char buffer[4096];
        while (read(changes_, buffer, sizeof buffer) > 0) {
        }
        SDL_Event event{};
        event.type = wake_;
        SDL_PushEvent(&event);
        wake_ring::ring();  // for a wait beside SDL's, on the X server's connection
    }
}

}  // namespace crawlie
