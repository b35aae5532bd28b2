// The game under measurement: the real program on a pseudo-terminal, its
// output timed in bursts and fed to a terminal emulator so that the screen
// can be read back, and the kernel's accounting of its CPU, memory and sleeps.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crawlie::bench {

// Output that arrived together: reads closer than the quiet gap apart.
struct Burst {
    double start = 0;  // seconds since the program started, first byte read
    double end = 0;    // last byte read
    std::size_t bytes = 0;
    std::string data;  // the bytes themselves, for small bursts only
};

// What the kernel has counted for the program so far, over all its threads,
// those that have ended included (as last seen).
struct ProcessFigures {
    double cpuSeconds = 0;      // user + system
    double mainCpuSeconds = 0;  // of the main thread alone
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    int threads = 0;  // alive now
    long wakeUps() const { return voluntarySwitches + involuntarySwitches; }
};

struct ExitReport {
    int status = -1;  // exit code, or 128 + signal
    rusage usage{};
    bool killed = false;  // it had to be killed
};

class PtyGame {
  public:
    PtyGame(int rows, int columns);
    ~PtyGame();  // a program still running is killed
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    // Starts `program` with TERM=xterm-256color on the terminal, and the
    // given NAME=value settings on top, with `arguments`; false if it cannot.
    bool start(const std::string& program, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {});
    double now() const;  // seconds since start

    // The next burst, or nothing when `deadline` (seconds since start) passes first.
    std::optional<Burst> nextBurst(double deadline);
    void drainUntil(double deadline);  // reads (and shows) whatever comes meanwhile
    void type(std::string_view bytes);
    bool closed() const { return closed_; }

    // The game's screen as shown: row 1-25, column 1-40, the glyph in the
    // cell's first terminal column (U+0020 for an empty one, █ for a blank
    // on a coloured background).
    char32_t glyph(int row, int column) const;
    std::string screenRow(int row) const;  // UTF-8
    // What terminal row y, column x (0-based) shows, for another game's screen.
    char32_t terminalGlyph(int y, int x) const;
    bool shows(std::string_view text) const;

    // Reading often (every tenth of a second) keeps what a thread did
    // before it ended.
    ProcessFigures figures();
    long peakResidentKb() const;     // VmHWM
    long privateResidentKb() const;  // RssAnon: what is not shared library pages
    int columns() const { return columns_; }
    pid_t pid() const { return pid_; }

    // Waits for the program to end (reading its output meanwhile), killing it
    // after `seconds`.
    ExitReport finish(double seconds);

  private:
    static void answer(const char* bytes, std::size_t length, void* self);
    void feed(const char* bytes, std::size_t length);

    int rows_, columns_;
    int cellWidth_, top_, left_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    bool closed_ = false;
    double started_ = 0;  // monotonic seconds
    struct ThreadFigures {
        double cpuSeconds = 0;
        long voluntarySwitches = 0, involuntarySwitches = 0;
    };
    std::map<long, ThreadFigures> threadsSeen_;  // by thread id
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// Monotonic seconds.
double monotonicSeconds();

std::string utf8(char32_t c);

}  // namespace crawlie::bench
