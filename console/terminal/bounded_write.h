// Writing to a terminal that may have stopped reading (a stalled ssh
// connection, output stopped with Ctrl+S) without waiting on it for ever:
// the last words of a game that a signal ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace crawlie {

// A descriptor of its own for the terminal that `fd` writes to, whose
// writes never block (and leave `fd`'s own mode alone); -1 when `fd` is no
// terminal or the terminal cannot be opened again.
int openWithoutBlocking(int fd);

// Writes `bytes` to `fd` (one that never blocks), sleeping while the
// terminal takes no more. False if it has not taken them all by
// `deadline`, in microseconds on the monotonic clock, or is gone.
bool writeBefore(int fd, std::string_view bytes, std::int64_t deadline);

}  // namespace crawlie
