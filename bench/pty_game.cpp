// Running the game on a pseudo-terminal for the benchmark: bursts of output
// with their times, the emulated screen, and /proc's view of the program.
#include "bench/pty_game.h"
#include "support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>

namespace crawlie::bench {
namespace {

// Silence this long ends a burst. A step's output is written at once; the
// steps themselves are more than 70 ms apart.
constexpr double kQuietGap = 0.003;
// Checked before a read is appended, so `data` can end up longer than this by nearly one read
// buffer. `bytes` counts everything regardless.
constexpr std::size_t kKeptBurstBytes = 4096;

using support::readFile;
using support::statusField;

// Follows the shell's convention, so a program ended by SIGKILL (9) gives 137.
int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// A time already past becomes zero, which makes ppoll look once and return. 1.25 becomes 1 s and
// 250000000 ns.
timespec spanOf(double seconds) {
    if (seconds < 0) seconds = 0;
    timespec span{};
    span.tv_sec = static_cast<time_t>(seconds);
    span.tv_nsec = static_cast<long>((seconds - static_cast<double>(span.tv_sec)) * 1e9);
    return span;
}

}  // namespace

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each branch puts the high bits in the lead byte and six bits in each byte after it: U+2588
// becomes E2 96 88.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

PtyGame::PtyGame(int rows, int columns) : rows_(rows), columns_(columns) {
    // Where the game puts its 40 x 25 cells on this terminal.
    cellWidth_ = columns >= 80 ? 2 : 1;
    // The spare rows and columns are halved to centre the picture: 30 x 100 gives cells two
    // columns wide, top_ 2 and left_ 10.
    top_ = (rows - 25) / 2;
    left_ = (columns - 40 * cellWidth_) / 2;
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyGame::answer, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    // The hard reset sets up the emulator's state and must come before the first feed().
    vterm_screen_reset(screen_, 1);
}

PtyGame::~PtyGame() {
    // Once finish() has reaped the program its pid may belong to another process, so exited_
    // guards the kill. The waitpid keeps a killed child from staying a zombie.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    // This frees screen_ too, which belongs to vt_.
    vterm_free(vt_);
}

bool PtyGame::start(const std::string& program, const std::vector<std::string>& environment,
                    const std::vector<std::string>& arguments) {
    // Checked before the fork, because a failed execv shows only later, as exit status 127.
    if (access(program.c_str(), X_OK) != 0) return false;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    // Taken before the fork, so times since start include the launch itself.
    started_ = monotonicSeconds();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        setenv("TERM", "xterm-256color", 1);
        // Programs that use curses would believe these two over the size given to the terminal.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        // putenv keeps the pointer, which is good here as the child's copy of the strings lasts
        // until execv. Coming after TERM, a setting can override it.
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        execv(program.c_str(), argv.data());
        // Plain exit would run the parent's exit handlers and flush its buffered output a second
        // time.
        _exit(127);
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // With O_NONBLOCK a read that finds nothing returns EAGAIN, and nextBurst goes back to its
    // timed wait.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

double PtyGame::now() const { return monotonicSeconds() - started_; }

// The emulator's answers to the program's queries go back to it.
void PtyGame::answer(const char* bytes, std::size_t length, void* self) {
    // libvterm calls this from inside feed(), so a query is answered while its burst is still
    // being read.
    auto* game = static_cast<PtyGame*>(self);
    if (game->master_ >= 0) [[maybe_unused]]
        auto n = write(game->master_, bytes, length);
}

void PtyGame::feed(const char* bytes, std::size_t length) { vterm_input_write(vt_, bytes, length); }

// Waits until `deadline` for a first read, then only for the quiet gap after the latest one. Reads
// at 1.000 and 1.002 with silence after them give a burst from 1.000 to 1.002, returned at about
// 1.005. Once begun, a burst is followed to its end even past the deadline.
std::optional<Burst> PtyGame::nextBurst(double deadline) {
    Burst burst;
    bool any = false;
    for (;;) {
        // Output read before the close is still handed over; calls after that return nothing at
        // once.
        if (closed_) return any ? std::optional<Burst>(burst) : std::nullopt;
        double limit = any ? burst.end + kQuietGap : deadline;
        timespec wait = spanOf(limit - now());
        pollfd in{master_, POLLIN, 0};
        int ready = ppoll(&in, 1, &wait, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (any) return burst;
            if (now() >= deadline) return std::nullopt;
            continue;
        }
        char buffer[8192];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            // Taken before feed(), so the emulator's own work does not delay the burst's times.
            double t = now();
            if (!any) burst.start = t;
            any = true;
            burst.end = t;
            burst.bytes += static_cast<std::size_t>(n);
            if (burst.data.size() < kKeptBurstBytes)
                burst.data.append(buffer, static_cast<std::size_t>(n));
            feed(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            closed_ = true;  // the program is gone (EIO on the master)
        }
    }
}

// The bursts are dropped but have already reached the emulator, so the screen is up to date
// afterwards. It returns early if the program closes the terminal.
void PtyGame::drainUntil(double deadline) {
    while (now() < deadline && !closed_) nextBurst(deadline);
}

void PtyGame::type(std::string_view bytes) {
    if (master_ >= 0) [[maybe_unused]]
        auto n = write(master_, bytes.data(), bytes.size());
}

char32_t PtyGame::glyph(int row, int column) const {
    // Cells count from 1 and the emulator from 0. With top_ 2, left_ 10 and double width, row 2,
    // column 3 is read at terminal row 3, column 14.
    VTermPos pos{top_ + row - 1, left_ + (column - 1) * cellWidth_};
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, pos, &cell);
    char32_t shown = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    // The terminal shows a full block as a blank in the block's colour.
    if (shown == U' ' && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        // Black, whether palette entry 0 or RGB 0,0,0, counts as empty background; otherwise blank
        // cells on black would read as full blocks.
        bool black = VTERM_COLOR_IS_INDEXED(&cell.bg)
                         ? cell.bg.indexed.idx == 0
                         : (cell.bg.rgb.red | cell.bg.rgb.green | cell.bg.rgb.blue) == 0;
        if (!black) return U'█';
    }
    return shown;
}

// Neither the centring nor the colour rule of glyph() applies here, so a coloured blank is a plain
// space.
char32_t PtyGame::terminalGlyph(int y, int x) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtyGame::screenRow(int row) const {
    std::string text;
    for (int column = 1; column <= 40; ++column) text += utf8(glyph(row, column));
    return text;
}

// Rows are searched one by one, so text that runs on to the next row is not found.
bool PtyGame::shows(std::string_view text) const {
    for (int row = 1; row <= 25; ++row)
        if (screenRow(row).find(text) != std::string::npos) return true;
    return false;
}

// Summed over every thread seen so far (the speaker's come and go).
ProcessFigures PtyGame::figures() {
    // Living threads overwrite their entries in threadsSeen_, and the sums then run over the whole
    // map. A thread last seen with 2 ms of CPU goes on adding 2 ms after it ends, which keeps the
    // totals from falling between two readings.
    ProcessFigures f;
    std::string base = "/proc/" + std::to_string(pid_) + "/task";
    if (DIR* tasks = opendir(base.c_str())) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::string task = base + "/" + entry->d_name;
            ThreadFigures t;
            // schedstat's first field is the run time in nanoseconds.
            std::string schedstat = readFile(task + "/schedstat");
            if (!schedstat.empty()) {
                t.cpuSeconds = std::strtod(schedstat.c_str(), nullptr) * 1e-9;
            } else {
                std::string stat = readFile(task + "/stat");
                // The thread's name stands in parentheses and may hold spaces, so counting starts
                // after the last one, at field 3. Fields 14 and 15 are user and system ticks: 7
                // and 3 at 100 ticks a second make 0.1 s.
                std::istringstream fields(stat.substr(stat.rfind(')') + 2));
                std::string field;
                double ticks = 0;
                for (int i = 3; fields >> field && i <= 15; ++i)
                    if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
                t.cpuSeconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
            }
            std::string status = readFile(task + "/status");
            if (status.empty()) continue;  // it ended meanwhile: keep what was seen
            t.voluntarySwitches = statusField(status, "voluntary_ctxt_switches");
            t.involuntarySwitches = statusField(status, "nonvoluntary_ctxt_switches");
            threadsSeen_[std::strtol(entry->d_name, nullptr, 10)] = t;
            ++f.threads;
        }
        closedir(tasks);
    }
    for (const auto& [id, t] : threadsSeen_) {
        f.cpuSeconds += t.cpuSeconds;
        // On Linux the main thread's id equals the process id.
        if (id == pid_) f.mainCpuSeconds = t.cpuSeconds;
        f.voluntarySwitches += t.voluntarySwitches;
        f.involuntarySwitches += t.involuntarySwitches;
    }
    return f;
}

// Ask before finish(), which reaps the program and so removes its /proc entry.
long PtyGame::peakResidentKb() const {
    return statusField(readFile("/proc/" + std::to_string(pid_) + "/status"), "VmHWM");
}

long PtyGame::privateResidentKb() const {
    return statusField(readFile("/proc/" + std::to_string(pid_) + "/status"), "RssAnon");
}

// Polls for the exit and reads output in between, since a program blocked on a full terminal could
// never leave. The report is given once: a second call, or one without a started program, returns
// the default with status -1.
ExitReport PtyGame::finish(double seconds) {
    ExitReport report;
    if (pid_ <= 0 || exited_) return report;
    double deadline = now() + seconds;
    for (;;) {
        int raw = 0;
        // The same call reaps the program and fills in its resource usage.
        pid_t got = wait4(pid_, &raw, WNOHANG, &report.usage);
        if (got == pid_) {
            exited_ = true;
            report.status = statusOf(raw);
            return report;
        }
        if (now() >= deadline) break;
        // After the close nextBurst returns at once, so without this sleep the loop would spin
        // until the program ends.
        if (closed_)
            usleep(10000);
        else
            nextBurst(now() + 0.02);
    }
    kill(pid_, SIGKILL);
    int raw = 0;
    // This wait may block, as SIGKILL cannot be caught or ignored.
    wait4(pid_, &raw, 0, &report.usage);
    exited_ = true;
    report.status = statusOf(raw);
    report.killed = true;
    return report;
}

}  // namespace crawlie::bench
