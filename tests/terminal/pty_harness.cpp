// The pseudo-terminal and emulator behind the back end's tests.
#include "tests/terminal/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "console/pc/cp437.h"

namespace crawlie::testing_pty {
namespace {

using Clock = std::chrono::steady_clock;

// Folds a raw wait status into one number the way a shell does: exit code 3 gives 3, and death by
// SIGTERM (15) gives 128 + 15 = 143. A status that is neither, such as a stop, gives -1.
int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Replaces the current process, so it belongs in a forked child only. The pointers in argv borrow
// from `args`, and execv needs the closing null to find the end of the list. It returns only on
// failure, which becomes status 127, as in a shell.
[[noreturn]] void runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The shell's part for a job: the program in its own foreground process
// group, so that a stop signal from the terminal is not discarded.
[[noreturn]] void runAsJob(const std::vector<std::string>& args) {
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        // The new group is still in the background here, and tcsetpgrp from a background group
        // raises SIGTTOU, which would stop the job before it began. The default comes back before
        // the exec because an ignored signal stays ignored across it.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        runProgram(args);
    }
    for (;;) {
        int raw = 0;
        // WUNTRACED makes a stop visible here as well as an exit. The parent just waits again
        // after a stop, so the job stays stopped until someone sends it SIGCONT.
        if (waitpid(job, &raw, WUNTRACED) < 0) _exit(126);
        if (WIFSTOPPED(raw)) continue;
        // Ended by a signal: so is the job's shell, as the program did.
        if (WIFSIGNALED(raw) && WTERMSIG(raw) != SIGABRT) {
            // The default action must be in place for the raised signal to end this process.
            // waitForExit then sees a real signal death and endingSignal() reports it. SIGABRT is
            // passed on as the plain exit status 134 instead.
            signal(WTERMSIG(raw), SIG_DFL);
            raise(WTERMSIG(raw));
        }
        _exit(statusOf(raw));
    }
}

}  // namespace

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyTerminal::output, this);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table rather than a copy, so the table has to outlive the
    // constructor. One table serves all terminals, since `this` travels separately as the user
    // data.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &PtyTerminal::property;
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    // The size is given at creation, so the program finds the right one from its first query,
    // before any resize.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    // The started program must not inherit the master: while it held a copy, closing ours in
    // hangUp would not hang up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal() {
    // Once `status_` is set the child has been reaped and its pid may belong to another process,
    // so nothing is killed then. With a job, killing the shell alone would leave the program
    // running, hence the second kill. The wait leaves no zombie behind.
    if (child_ > 0 && !status_) {
        kill(child_, SIGKILL);
        if (program_ != child_) kill(program_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vt_);
}

// libvterm calls this from inside vterm_input_write, while pump is feeding it. Answers are queued
// with a due time instead of sleeping here. With `cutAfter` 3, no delay and `cutMilliseconds` 200,
// a first answer of six bytes leaves as three bytes at once and three 200 ms later.
void PtyTerminal::output(const char* bytes, size_t length, void* self) {
    // The emulator's answers to queries go back to the program.
    auto* pty = static_cast<PtyTerminal*>(self);
    std::string answer(bytes, length);
    if (!pty->answers_.given) return;
    if (!pty->answers_.secondaryAttributes && answer.rfind("\x1b[>", 0) == 0 &&
        answer.back() == 'c')
        return;
    auto due = Clock::now() + std::chrono::milliseconds(pty->answers_.delayMilliseconds);
    auto cut = std::chrono::milliseconds(pty->answers_.cutMilliseconds);
    std::size_t at = pty->answers_.cutAfter;
    if (at > 0 && !pty->firstAnswered_ && at < answer.size()) {
        pty->dueAnswers_.push_back({due, answer.substr(0, at)});
        pty->dueAnswers_.push_back({due + cut, answer.substr(at)});
    } else {
        // Later answers get the same extra wait as the cut-off rest. Without it they could
        // overtake that rest, and the queue would no longer be in order of due time, which
        // sendDueAnswers relies on.
        pty->dueAnswers_.push_back({at > 0 ? due + cut : due, answer});
    }
    pty->firstAnswered_ = true;
    pty->sendDueAnswers();
}

void PtyTerminal::sendDueAnswers() {
    // Only the front is looked at, so an answer that is not due holds back those behind it and the
    // program gets them in the order it asked. After hangUp, due answers are dropped unsent.
    while (!dueAnswers_.empty() && dueAnswers_.front().due <= Clock::now()) {
        if (master_ >= 0) [[maybe_unused]]
            auto n =
                write(master_, dueAnswers_.front().bytes.data(), dueAnswers_.front().bytes.size());
        dueAnswers_.erase(dueAnswers_.begin());
    }
}

// libvterm takes the setting when it is reset.
void PtyTerminal::readUtf8(bool utf8) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    vterm_screen_reset(screen_, 1);
}

// Keeps the emulator's cursor and alternate-screen state in fields, for cursorVisible() and
// altScreen() to report. It runs as a side effect of feeding output, so both are only as fresh as
// the last pump.
int PtyTerminal::property(VTermProp prop, VTermValue* value, void* self) {
    auto* pty = static_cast<PtyTerminal*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE) pty->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) pty->altScreen_ = value->boolean;
    return 1;
}

void PtyTerminal::start(const std::vector<std::string>& args, const std::string& term, bool asJob,
                        const std::vector<std::pair<std::string, std::string>>& environment) {
    // dup gives a descriptor without the close-on-exec flag and leaves `slave_` for the parent. In
    // the child, login_tty starts a new session with it as controlling terminal and as standard
    // input, output and error.
    int slaveForChild = dup(slave_);
    child_ = fork();
    if (child_ == 0) {
        close(master_);
        if (login_tty(slaveForChild) != 0) _exit(125);
        setenv("TERM", term.c_str(), 1);
        // Inherited LINES and COLUMNS would describe the terminal the tests run in. They go before
        // `environment` is applied, so a test can still set them on purpose.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        for (const auto& [name, value] : environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (asJob) runAsJob(args);
        runProgram(args);
    }
    close(slaveForChild);
    // pump reads until nothing is left; with a blocking master its last read would hang instead of
    // ending the loop.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    program_ = child_;
    if (asJob) {
        // The job is the terminal's foreground group once it has set itself up.
        waitUntil([&] {
            // At first the shell leads the foreground group, so its own pid does not count. A
            // different group is the job's, and its number is the job's pid because the job made
            // itself group leader. If that never shows up in time, `program_` stays the shell.
            pid_t group = tcgetpgrp(master_);
            if (group > 0 && group != child_) program_ = group;
            return program_ != child_;
        });
    }
}

// One round of the terminal's work: send due answers, wait at most `milliseconds` for output, then
// read all there is. Output goes to `written_` and to the emulator alike, so raw bytes and screen
// agree.
void PtyTerminal::pump(int milliseconds) {
    if (master_ < 0) return;
    sendDueAnswers();
    if (!dueAnswers_.empty()) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(dueAnswers_.front().due -
                                                                          Clock::now());
        // The wait ends early if an answer falls due first. The cast cuts 4.7 ms to 4, and the
        // added 1 makes it 5, so that the next pump finds the answer really due.
        milliseconds = std::clamp(static_cast<int>(wait.count()) + 1, 0, milliseconds);
    }
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, milliseconds) <= 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        written_.append(buffer, static_cast<size_t>(n));
        vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    }
    noteSizeRequests();
}

void PtyTerminal::noteSizeRequests() {
    for (;;) {
        auto at = written_.find("\x1b[8;", scanned_);
        if (at == std::string::npos) {
            // A request cut off at the end starts within its last bytes.
            scanned_ = std::max(scanned_, written_.size() > 16 ? written_.size() - 16 : 0);
            return;
        }
        auto end = written_.find('t', at);
        if (end == std::string::npos) {
            // The request has begun but its end has not arrived; the next pump searches again from
            // its first byte.
            scanned_ = at;
            return;
        }
        scanned_ = end + 1;
        int rows = 0, columns = 0;
        // "\x1b[8;30;100t" gives {30, 100}. Sequences that start alike but lack two numbers are
        // passed over.
        if (std::sscanf(written_.c_str() + at, "\x1b[8;%d;%dt", &rows, &columns) != 2) continue;
        sizeRequests_.push_back({rows, columns});
        if (honourSizeRequests_) resize(rows, columns);
    }
}

std::pair<int, int> PtyTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

// `done` is checked after each read and before the deadline, so it is tried at least once even
// with `seconds` 0. It may run many times and should be cheap to repeat.
bool PtyTerminal::waitUntil(const std::function<bool()>& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        pump(0);
        if (done()) return true;
        if (Clock::now() >= end) return false;
        pump(20);
    }
}

void PtyTerminal::type(const std::string& bytes) {
    [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
}

bool PtyTerminal::typeAndWaitTaken(const std::string& bytes, double seconds) {
    type(bytes);
    // The kernel hands typed bytes to the program's side a moment after the
    // write, so "nothing waiting" counts only once that moment has surely
    // passed, or once the bytes were seen waiting.
    auto typed = Clock::now();
    bool seenWaiting = false;
    return waitUntil(
        [&] {
            int waiting = 0;
            // Asked on the slave side, this counts input the program has not read yet. A program
            // that reads within a millisecond may never be caught with bytes waiting; the 100 ms
            // then decide.
            if (slave_ < 0 || ioctl(slave_, FIONREAD, &waiting) != 0) return false;
            if (waiting > 0) seenWaiting = true;
            return waiting == 0 &&
                   (seenWaiting || Clock::now() - typed >= std::chrono::milliseconds(100));
        },
        seconds);
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The emulator changes size before the program is told, so the redraw that follows lands on a
    // screen of the new size.
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
}

void PtyTerminal::hangUp() {
    close(master_);
    // The -1 marks the side as closed: pump returns at once, waitForExit only sleeps between
    // checks, and the destructor does not close it again.
    master_ = -1;
    // Nothing is left to read back from the slave side either.
    close(slave_);
    slave_ = -1;
}

int PtyTerminal::unread() const {
    int waiting = 0;
    if (master_ < 0 || ioctl(master_, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

std::optional<int> PtyTerminal::waitForExit(double seconds, bool reading) {
    // A child can be reaped only once, so later calls answer from the stored status. After a
    // timeout nothing is stored and the call may be repeated.
    if (status_) return status_;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        if (waitpid(child_, &raw, WNOHANG) == child_) {
            status_ = statusOf(raw);
            signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
            pump(50);  // whatever it wrote last
            pump(0);
            return status_;
        }
        if (Clock::now() >= end) return std::nullopt;
        // Reading keeps a program with much to write from blocking on a full terminal buffer. With
        // `reading` false that blocking is wanted, so this only sleeps.
        if (master_ >= 0 && reading)
            pump(20);
        else
            usleep(20000);
    }
}

bool PtyTerminal::waitForStop(double seconds) {
    return waitUntil(
        [&] {
            std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            // The program's name stands in parentheses and may itself contain spaces or a
            // parenthesis, so the last one is taken. In "812 (demo) T 811" it is at 9 and the
            // state letter at 11.
            auto close = text.rfind(')');
            return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
        },
        seconds);
}

termios PtyTerminal::modes() const {
    termios t{};
    // The settings belong to the terminal, not to a descriptor, so either side can be asked. After
    // hangUp both are closed and the result is all zeros.
    tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
    return t;
}

VTermScreenCell PtyTerminal::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
}

std::string glyphOf(const VTermScreenCell& cell) {
    // An unwritten cell holds 0 and counts as a space, so blank and erased cells read alike. Only
    // the first code point is used; combining marks are left out.
    char32_t ch = cell.chars[0];
    return ch == 0 ? std::string(" ") : encodeUtf8(ch);
}

std::string PtyTerminal::rowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) text += glyphOf(cell(row, column));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Blank rows and leading blanks are dropped, but gaps inside a row stay: rows "  ab", "" and " c"
// give "ab c". Text that wraps therefore has a space at the break.
std::string PtyTerminal::allText() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) {
        std::string line = rowText(row);
        auto start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += line.substr(start);
    }
    return text;
}

bool showsText(const PtyTerminal& pty, const std::string& text) {
    std::string spaced;
    // "Crawlie" also matches as "C r a w l i e", as it looks in two-column cells. The spacing goes
    // byte by byte, so it suits ASCII text; `text` must not be empty, since the last space is then
    // removed.
    for (char c : text) spaced += std::string(1, c) + " ";
    spaced.pop_back();
    return pty.shows(text) || pty.shows(spaced);
}

bool looksSolid(const VTermScreenCell& cell) {
    std::string glyph = glyphOf(cell);
    if (glyph == "█") return true;
    // The default background is ruled out first, as its actual colour is up to the terminal. After
    // that, any indexed colour but 0, or any RGB colour but black, makes a blank solid.
    if (glyph != " " || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return false;
    if (VTERM_COLOR_IS_INDEXED(&cell.bg)) return cell.bg.indexed.idx != 0;
    return cell.bg.rgb.red != 0 || cell.bg.rgb.green != 0 || cell.bg.rgb.blue != 0;
}

int rgbOf(const VTermColor& colour) {
    if (!VTERM_COLOR_IS_RGB(&colour)) return -1;
    return (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

int foregroundIndex(const VTermScreenCell& cell) {
    // Default is a mark of its own beside the colour's kind, so it is tested separately; an RGB
    // colour gives -1 too.
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    return cell.fg.indexed.idx;
}

int backgroundIndex(const VTermScreenCell& cell) {
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return cell.bg.indexed.idx;
}

// Lists only the fields that differ, each as "cc[6] 1 vs 0; ", and covers the same fields as
// sameModes, so the text is empty exactly when that returns true.
std::string modeDifference(const termios& a, const termios& b) {
    std::string out;
    auto flags = [&](const char* name, tcflag_t x, tcflag_t y) {
        if (x != y)
            out += std::string(name) + " " + std::to_string(x) + " vs " + std::to_string(y) + "; ";
    };
    flags("iflag", a.c_iflag, b.c_iflag);
    flags("oflag", a.c_oflag, b.c_oflag);
    flags("cflag", a.c_cflag, b.c_cflag);
    flags("lflag", a.c_lflag, b.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i])
            out += "cc[" + std::to_string(i) + "] " + std::to_string(a.c_cc[i]) + " vs " +
                   std::to_string(b.c_cc[i]) + "; ";
    return out;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

NoTerminalRun runWithoutTerminal(const std::string& program) {
    int errors[2];
    if (pipe(errors) != 0) return {-1, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(errors[1], 2);
        close(errors[0]);
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the pipe.
    close(errors[1]);
    std::string text;
    char buffer[256];
    // The pipe is emptied before the wait: a program that filled it would otherwise block on its
    // write while the parent waited for it to exit.
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(errors[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

}  // namespace crawlie::testing_pty
