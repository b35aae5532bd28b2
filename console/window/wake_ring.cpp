// One eventfd for the process, made at first use.
#include "console/window/wake_ring.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace crawlie::wake_ring {
namespace {

std::atomic<bool> rung{false};

int ringFd() {
    // A local static is made just once even if threads race to it, and non-blocking keeps the read
    // in clear() from ever sleeping.
    static const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return made;
}

}  // namespace

int fd() { return ringFd(); }

void ring() {
    rung = true;
    std::uint64_t one = 1;
    if (ringFd() >= 0) [[maybe_unused]]
        auto n = write(ringFd(), &one, sizeof one);
}

void clear() {
    if (!rung.exchange(false) || ringFd() < 0) return;
    std::uint64_t rings;
    // One read takes the whole count and resets it to 0, so three rings need one clear.
    [[maybe_unused]] auto n = read(ringFd(), &rings, sizeof rings);
}

}  // namespace crawlie::wake_ring
