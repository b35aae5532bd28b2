// perf stat on the raw_syscalls:sys_enter tracepoint, stopped with SIGINT.
#include "bench/syscall_count.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace crawlie::bench {

// Runs perf stat in a child process attached to `pid`, lets it count while the caller works, then
// interrupts it and reads the total from a temporary file. The count stays at -1 unless a number
// is read, and the destructor stops a count still running before it removes the file.
SyscallCount::SyscallCount(pid_t pid) {
    char name[] = "/tmp/crawlie-syscalls-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    output_ = name;
    std::string target = std::to_string(pid);
    perf_ = fork();
    if (perf_ == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("perf", "perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-o",
               output_.c_str(), "-p", target.c_str(), static_cast<char*>(nullptr));
        // Reached when the exec fails: the copied child must not go on as a second bench.
        _exit(127);
    }
}

long SyscallCount::stop() {
    if (perf_ <= 0) return count_;
    kill(perf_, SIGINT);
    int status = 0;
    // perf writes its total while ending, so the file is read after this wait.
    waitpid(perf_, &status, 0);
    perf_ = -1;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line))
        if (line.find("raw_syscalls:sys_enter") != std::string::npos) {
            char* end = nullptr;
            long n = std::strtol(line.c_str(), &end, 10);
            // A line without a leading number leaves `end` at its start, and -1 stands.
            if (end != line.c_str()) count_ = n;
        }
    return count_;
}

SyscallCount::~SyscallCount() {
    stop();
    if (!output_.empty()) unlink(output_.c_str());
}

}  // namespace crawlie::bench
