// Non-blocking writes to the terminal, with a poll that ends at a deadline.
#include "console/terminal/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/timing.h"

namespace crawlie {

int openWithoutBlocking(int fd) {
    if (!isatty(fd)) return -1;
    // The terminal's device opened afresh: O_NONBLOCK on a copy of `fd`
    // would change the descriptor the shell shares with the game.
    char name[256];
    if (ttyname_r(fd, name, sizeof name) != 0) return -1;
    return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool writeBefore(int fd, std::string_view bytes, std::int64_t deadline) {
    if (fd < 0) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        Micros left = deadline - monotonicMicros();
        if (left <= 0) return false;
        pollfd out{fd, POLLOUT, 0};
        int ready = poll(&out, 1, static_cast<int>(std::min<Micros>((left + 999) / 1000, 60000)));
        if (ready > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    }
    return true;
}

}  // namespace crawlie
