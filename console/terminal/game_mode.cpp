// Entering and leaving game mode, with the saved terminal settings and the
// safety net that restores them when the program ends any other way.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/game_mode.h"

#include <curses.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "console/outside_text.h"
#include "console/terminal/bounded_write.h"
#include "console/terminal/signal_pipe.h"

namespace crawlie::game_mode {
namespace {

// After a signal that ends the game, the terminal gets this long to take
// back its own settings; then the game ends, restored or not.
constexpr std::int64_t kRestoreTime = 1000000;

bool inGameMode = false;
bool suspended = false;
termios savedTermios{};
int savedStderr = -1;
int ownTerminal = -1;  // the terminal opened afresh, never blocking: for the last words
SCREEN* screen = nullptr;
std::terminate_handler previousTerminate = nullptr;
std::string terminalType;  // TERM, or the family's entry that stands in for it
bool glyphsInUtf8 = true;
bool localeSilent = false;   // the locale said nothing of a character set
WindowSize entrySize{0, 0};  // the entry's own size, for a terminal that reports none
struct {
    bool wanted = false;
    int height = 0, width = 0, grownHeight = 0, grownWidth = 0;
} oldSize;

void hideStderr() {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

void showStderr() {
    if (savedStderr >= 0) dup2(savedStderr, STDERR_FILENO);
}

void putCapability(const char* name) {
    char* value = tigetstr(name);
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) putp(value);
}

bool hasCapability(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value;
}

std::string capabilityText(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : "";
}

// The request for the size the terminal had before it was asked to grow,
// if it grew and nobody has changed it since; "" for none.
std::string sizeBack() {
    winsize size{};
    int terminal = ownTerminal >= 0 ? ownTerminal : STDOUT_FILENO;
    if (!oldSize.wanted || ioctl(terminal, TIOCGWINSZ, &size) != 0) return "";
    if (size.ws_row != oldSize.grownHeight || size.ws_col != oldSize.grownWidth) return "";
    return "\x1b[8;" + std::to_string(oldSize.height) + ";" + std::to_string(oldSize.width) + "t";
}

void giveSizeBack() { std::fputs(sizeBack().c_str(), stdout); }

// Once a signal that ends the game has silenced its output (curses wrote
// its farewell to /dev/null), the same farewell straight to the terminal:
// the game's colours and line drawing off, the keypad in its normal mode,
// the player's screen and cursor back, and the old size.
void sayFarewellBefore(std::int64_t deadline) {
    std::string farewell = capabilityText("sgr0") + capabilityText("rmacs") +
                           capabilityText("rmkx") + capabilityText("cnorm") +
                           capabilityText("rmcup") + capabilityText("cnorm");
    if (!hasCapability("smcup")) farewell += capabilityText("clear");
    farewell += sizeBack();
    writeBefore(ownTerminal, farewell, deadline);
}

// While the terminal is given back, the game may already be in the
// background: started through a shell that stopped with it, the player's
// shell has taken the terminal at once. A write or a change of settings
// from there must not stop the game halfway, so SIGTTOU waits meanwhile.
class TerminalWritesFromAnywhere {
  public:
    TerminalWritesFromAnywhere() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        pthread_sigmask(SIG_BLOCK, &ttou, &saved_);
    }
    ~TerminalWritesFromAnywhere() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    TerminalWritesFromAnywhere(const TerminalWritesFromAnywhere&) = delete;
    TerminalWritesFromAnywhere& operator=(const TerminalWritesFromAnywhere&) = delete;

  private:
    sigset_t saved_;
};

// Continued in the background (bg), the game leaves the terminal to the
// shell and stops as any program that wants its terminal does, until it is
// brought to the foreground; a terminal that has gone, or a signal that
// ends the game, ends the wait.
void waitForForeground() {
    for (;;) {
        pid_t foreground = tcgetpgrp(STDIN_FILENO);
        if (foreground < 0 || foreground == getpgrp() || signals::endingSince() != 0) return;
        struct sigaction byDefault {};
        struct sigaction saved {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(SIGTTOU, &byDefault, &saved);
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        pthread_sigmask(SIG_UNBLOCK, &ttou, nullptr);
        kill(0, SIGTTOU);  // the whole job stops here until it is continued
        sigaction(SIGTTOU, &saved, nullptr);
    }
}

// Back to the player's terminal: curses out of the way, then the settings
// exactly as they were found.
void giveBack() {
    TerminalWritesFromAnywhere anywhere;
    curs_set(1);
    attrset(A_NORMAL);
    putCapability("sgr0");  // the game's own colours may still be in force
    putCapability("rmkx");  // the keypad back in its normal mode
    endwin();
    // Without a screen of its own for the game, the last picture would
    // stay under the shell's prompt.
    if (!hasCapability("smcup")) putCapability("clear");
    // Some terminals keep the cursor's visibility with its saved position and
    // bring back the game screen's hidden cursor as they leave it (curses
    // saves the position there when it scrolls a region): shown once more.
    char* show = tigetstr("cnorm");
    if (show != nullptr && show != reinterpret_cast<char*>(-1))
        tputs(show, 1, [](int c) { return std::putchar(c); });
    std::fflush(stdout);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    showStderr();
}

// A locale name that says nothing of a character set: C, POSIX or none.
bool saysNothing(const char* name) {
    return name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 ||
           std::strcmp(name, "POSIX") == 0;
}

// The glyphs go out as UTF-8 where the locale says so or says nothing
// (plain C: containers and bare ssh sessions, whose terminals nearly all
// show UTF-8; the game then asks the terminal). A locale that names
// another character set gets ASCII.
void chooseGlyphs() {
    // The locale asked for, in the order the C library takes the variables.
    const char* wanted = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        wanted = std::getenv(variable);
        if (wanted != nullptr && *wanted != '\0') break;
    }
    const char* found = std::setlocale(LC_CTYPE, "");
    if (found != nullptr && !saysNothing(found)) {
        glyphsInUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    } else {
        // Unset or not installed: only a name that carries a character set
        // other than UTF-8 counts ("en_US.ISO-8859-1", not "en_US" or "C").
        std::string name = saysNothing(wanted) ? "" : wanted;
        std::string charset =
            name.find('.') == std::string::npos ? "" : name.substr(name.find('.') + 1);
        for (auto& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        glyphsInUtf8 =
            charset.empty() || charset.rfind("utf-8", 0) == 0 || charset.rfind("utf8", 0) == 0;
        localeSilent = charset.empty();
    }
    if (glyphsInUtf8 && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The common entry of a terminal family, for a TERM whose own entry is not
// installed (kitty's and foot's over ssh, say).
std::string familyEntry(const std::string& term) {
    struct Family {
        const char* prefix;
        const char* entries[3];
    };
    static const Family kFamilies[] = {
        {"xterm-", {"xterm-256color", "xterm", nullptr}},
        {"screen-", {"screen-256color", "screen", nullptr}},
        {"tmux-", {"tmux-256color", "screen-256color", "screen"}},
        {"rxvt-", {"rxvt-unicode-256color", "rxvt-unicode", "rxvt"}}};
    for (const auto& family : kFamilies) {
        if (term.rfind(family.prefix, 0) != 0) continue;
        for (const char* entry : family.entries) {
            int error = 0;
            if (entry && setupterm(entry, STDOUT_FILENO, &error) == OK) {
                del_curterm(cur_term);
                return entry;
            }
        }
    }
    return "";
}

// Curses starts at the window's real size: its start-up sets the scroll
// region over the rows it believes the terminal has, and cursor moves down
// stop at that region's bottom, so an entry's 24 rows would leave every row
// below them out of reach. Curses reads the size from LINES and COLUMNS,
// set here to the terminal's own report for the start (a shell leaves
// them stale after a resize, and they could ask for any size at all) and
// put back as they were after. A terminal that reports no size gets its
// entry's, or 80 x 24 where the entry has none (the Linux console's, PuTTY's).
SCREEN* startCurses() {
    WindowSize size = windowSize();
    if (size.height <= 0 || size.width <= 0)
        size = {entrySize.height > 0 ? std::min(entrySize.height, kMostLines) : 24,
                entrySize.width > 0 ? std::min(entrySize.width, kMostColumns) : 80};
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    } saved[] = {{"LINES", false, ""}, {"COLUMNS", false, ""}};
    for (Saved& variable : saved)
        if (const char* value = std::getenv(variable.name)) variable = {variable.name, true, value};
    setenv("LINES", std::to_string(size.height).c_str(), 1);
    setenv("COLUMNS", std::to_string(size.width).c_str(), 1);
    use_env(TRUE);
    SCREEN* started = newterm(terminalType.empty() ? nullptr : terminalType.c_str(), stdout, stdin);
    for (const Saved& variable : saved) {
        if (variable.set)
            setenv(variable.name, variable.value.c_str(), 1);
        else
            unsetenv(variable.name);
    }
    return started;
}

void restoreAtExit() { leave(); }

[[noreturn]] void restoreOnTerminate() {
    leave();
    if (previousTerminate) previousTerminate();
    std::abort();
}

void installSafetyNet() {
    static bool once = false;
    if (once) return;
    once = true;
    std::atexit(restoreAtExit);
    previousTerminate = std::set_terminate(restoreOnTerminate);
}

}  // namespace

std::string unusableReason() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "needs a colour terminal (standard input and output must be a terminal)";
    const char* term = std::getenv("TERM");
    std::string name = term && *term ? visibleText(term, 64) : "(unset)";
    terminalType = term && *term ? term : "";
    int error = 0;
    if (terminalType.empty() || setupterm(terminalType.c_str(), STDOUT_FILENO, &error) != OK) {
        terminalType = familyEntry(terminalType);
        if (terminalType.empty() || setupterm(terminalType.c_str(), STDOUT_FILENO, &error) != OK)
            return "the terminal type TERM=" + name + " is unknown";
    }
    int colours = tigetnum("colors");
    int pairs = tigetnum("pairs");
    entrySize = {tigetnum("lines"), tigetnum("cols")};
    del_curterm(cur_term);
    if (colours < 8 || pairs < 64)
        return "needs a colour terminal (TERM=" + name + " has no colours)";
    return "";
}

WindowSize windowSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return {0, 0};
    return {std::min<int>(size.ws_row, kMostLines), std::min<int>(size.ws_col, kMostColumns)};
}

bool utf8() { return glyphsInUtf8; }

bool localeSaysNothing() { return localeSilent; }

void restoreSizeOnLeave(int height, int width, int grownHeight, int grownWidth) {
    oldSize = {true, height, width, grownHeight, grownWidth};
}

bool enter(std::string& whyNot) {
    if (inGameMode) return true;
    if (tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
        whyNot = "cannot read the terminal's settings";
        return false;
    }
    chooseGlyphs();
    savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    hideStderr();
    screen = startCurses();
    if (screen == nullptr) {
        showStderr();
        close(savedStderr);
        savedStderr = -1;
        whyNot = "needs a colour terminal (curses cannot use this terminal)";
        return false;
    }
    set_term(screen);
    // Everything the game draws (its own cells and curses' output) goes out
    // on standard output, which a signal that ends the game silences, once
    // there is another way to the terminal for the farewell.
    ownTerminal = openWithoutBlocking(STDOUT_FILENO);
    if (ownTerminal >= 0) signals::silenceOnEnding(STDOUT_FILENO);
    installSafetyNet();
    inGameMode = true;
    start_color();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    curs_set(0);
    return true;
}

void leave() {
    if (!inGameMode) return;
    inGameMode = false;
    if (!suspended) {
        giveBack();
        giveSizeBack();
        std::fflush(stdout);
        if (std::int64_t since = signals::endingSince()) sayFarewellBefore(since + kRestoreTime);
    }
    signals::silenceOnEnding(-1);
    if (screen) {
        delscreen(screen);
        screen = nullptr;
    }
    if (savedStderr >= 0) {
        close(savedStderr);
        savedStderr = -1;
    }
    if (ownTerminal >= 0) {
        close(ownTerminal);
        ownTerminal = -1;
    }
}

void tellPlayer(const std::string& line) {
    std::string text = line + "\n";
    std::int64_t since = signals::endingSince();
    int terminal = since ? openWithoutBlocking(STDERR_FILENO) : -1;
    if (terminal < 0) {
        std::fputs(text.c_str(), stderr);
        return;
    }
    writeBefore(terminal, text, since + kRestoreTime);
    close(terminal);
}

void suspend() {
    if (!inGameMode) return;
    giveBack();
    suspended = true;
    signals::stopNow();
    suspended = false;
    resume();
}

void resume() {
    if (!inGameMode) return;
    waitForForeground();
    hideStderr();
    reset_prog_mode();
    curs_set(0);
    clearok(curscr, TRUE);
    refresh();  // curses takes the terminal back before the game redraws it
}

bool active() { return inGameMode; }

}  // namespace crawlie::game_mode
