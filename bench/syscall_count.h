// System calls a running program makes, counted by the kernel's tracepoint
// through perf (Debian's linux-perf), which costs the program next to
// nothing, unlike strace.
#pragma once

#include <sys/types.h>

#include <string>

namespace crawlie::bench {

class SyscallCount {
  public:
    // Starts counting the calls of every thread of `pid`.
    explicit SyscallCount(pid_t pid);
    ~SyscallCount();
    SyscallCount(const SyscallCount&) = delete;
    SyscallCount& operator=(const SyscallCount&) = delete;

    // Stops and gives the count; -1 where perf could not count (missing,
    // or the tracepoint is closed to this user).
    long stop();

  private:
    pid_t perf_ = -1;
    std::string output_;
    long count_ = -1;
};

}  // namespace crawlie::bench
