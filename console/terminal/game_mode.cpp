// Entering and leaving game mode, with the saved terminal settings and the
// safety net that restores them when the program ends any other way.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/game_mode.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/terminal/signal_pipe.h"

namespace crawlie::game_mode {
namespace {

bool inGameMode = false;
bool suspended = false;
termios savedTermios{};
int savedStderr = -1;
SCREEN* screen = nullptr;
std::terminate_handler previousTerminate = nullptr;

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

// Back to the player's terminal: curses out of the way, then the settings
// exactly as they were found.
void giveBack() {
    curs_set(1);
    attrset(A_NORMAL);
    putCapability("sgr0");  // the game's own colours may still be in force
    putCapability("rmkx");  // the keypad back in its normal mode
    endwin();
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

// The glyphs go out as UTF-8. A player whose locale says nothing of
// UTF-8 (plain C) still has a terminal that shows it, like nearly all do.
void useUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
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
        return "standard input and output must be a terminal";
    const char* term = std::getenv("TERM");
    std::string name = term && *term ? term : "(unset)";
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return "the terminal type TERM=" + name + " is not known";
    int colours = tigetnum("colors");
    int pairs = tigetnum("pairs");
    del_curterm(cur_term);
    if (colours < 8 || pairs < 64) return "TERM=" + name + " has no colours";
    return "";
}

bool enter(std::string& whyNot) {
    if (inGameMode) return true;
    if (tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
        whyNot = "cannot read the terminal's settings";
        return false;
    }
    useUtf8();
    savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    hideStderr();
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        showStderr();
        close(savedStderr);
        savedStderr = -1;
        whyNot = "curses cannot use this terminal";
        return false;
    }
    set_term(screen);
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
    if (!suspended) giveBack();
    if (screen) {
        delscreen(screen);
        screen = nullptr;
    }
    if (savedStderr >= 0) {
        close(savedStderr);
        savedStderr = -1;
    }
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
    hideStderr();
    reset_prog_mode();
    curs_set(0);
    clearok(curscr, TRUE);
    refresh();  // curses takes the terminal back before the game redraws it
}

bool active() { return inGameMode; }

}  // namespace crawlie::game_mode
