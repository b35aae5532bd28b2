// One game session on the terminal, from the checks to the exit status.
#include "console/terminal/terminal_session.h"

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/owed_waits.h"
#include "console/program_end.h"
#include "console/terminal/game_mode.h"
#include "console/terminal/signal_pipe.h"
#include "console/terminal/terminal_backend.h"

namespace crawlie {
namespace {

int refuse(const std::string& why) {
    std::fprintf(stderr, "crawlie: %s\n", why.c_str());
    return 1;
}

}  // namespace

// Set-up is undone in reverse: signal watching goes in before game mode and comes out after it, on
// the failure path as well.
int runInTerminal(ToneOutput* speaker, const std::function<void(ConsoleBackend&)>& play) {
    std::string why = game_mode::unusableReason();
    if (!why.empty()) return refuse(why);
    // Before curses starts, so that it leaves these signals to the game.
    if (!signals::install()) {
        std::fprintf(stderr, "crawlie: cannot watch for signals\n");
        return 1;
    }
    // A failed entry puts its reason in `why`, which was empty until here.
    if (!game_mode::enter(why)) {
        signals::uninstall();
        return refuse(why);
    }

    int status = 0;
    std::string notice;
    // Both back ends live only inside this block, so they are destroyed, the wrapper first, before
    // a handler runs and before game mode is left.
    try {
        TerminalBackend terminal(speaker);
        OwedWaits backend(terminal);
        play(backend);
        // Still inside the try, so anything thrown here ends the session as a throw from `play`
        // would.
        backend.settle();
    } catch (const LeftAtSizeNotice& left) {
        status = 1;
        notice = "crawlie: " + left.notice;
    } catch (...) {
        Ending ending = endingOfCaught("crawlie");
        status = ending.status;
        notice = ending.notice;
    }

    game_mode::leave();
    // Held back until game mode is left; a plain return leaves it empty and prints nothing.
    if (!notice.empty()) game_mode::tellPlayer(notice);
    signals::uninstall();
    return status;
}

}  // namespace crawlie
