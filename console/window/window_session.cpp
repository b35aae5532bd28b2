// One game session in a window, from the font to the exit status.
#include "console/window/window_session.h"

#include <SDL.h>

#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/outside_text.h"
#include "console/owed_waits.h"
#include "console/program_end.h"
#include "console/session_bus.h"
#include "console/window/late_wake_ups.h"
#include "console/window/lost_display.h"
#include "console/window/quiet_start.h"
#include "console/window/signal_watch.h"
#include "console/window/unseen_driver.h"
#include "console/window/window_backend.h"

namespace crawlie {
namespace {

int refuse(const std::string& why) {
    // The reason may carry a library's error or a path: shown, never sent.
    std::fprintf(stderr, "crawlie-window: %s\n", visibleText(why, 400).c_str());
    return 1;
}

// With no part of SDL left in use, SDL lets go of what it keeps.
void quitVideo() {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

int runInWindow(ToneOutput* speaker, const std::function<void(ConsoleBackend&)>& play,
                const PadMeaning& pad, const std::string& fontPath) {
    FontLoad font = loadFont(fontPath);
    if (!font.font) return refuse(font.error);

    // The game keeps its own handling of Ctrl+C and the other signals, a
    // player who leaves it at its title still gets a screen saver, and a
    // full-screen game stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The picture goes out as the few rectangles that changed, straight to
    // the window system: no graphics driver, and its threads, for that.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool driversChosen = chooseVideoDrivers();
    startNoSessionBus();
    SignalWatch signals;
    bool opened;
    {
        QuietStderr quiet;
        opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!opened) {
        // Of the drivers chosen, none found its display: SDL's words name
        // only the list.
        std::string why = driversChosen ? "no display to show it on" : SDL_GetError();
        quitVideo();
        return refuse("the window could not be opened (" + why + ")");
    }
    if (unseenUnasked(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        quitVideo();
        return refuse("the window could not be opened (no display to show it on)");
    }
    forgiveLateWakeUps();
    endWhenTheDisplayGoes(speaker);
    // Gamepads are welcome but not needed: without them the keyboard plays.
    // The window looks at them itself, so that SDL does not wake a resting
    // game every few seconds to look for new ones.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    {
        QuietStderr quiet;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    signals.start();

    int status = 0;
    std::string notice;
    try {
        WindowBackend window(*font.font, speaker, &signals, pad);
        OwedWaits backend(window);
        play(backend);
        backend.settle();
    } catch (const WindowClosed&) {
        status = 0;
    } catch (const WindowUnavailable& failure) {
        status = 1;
        notice =
            "crawlie-window: the window could not be opened (" + visibleText(failure.why) + ")";
    } catch (...) {
        Ending ending = endingOfCaught("crawlie-window");
        status = ending.status;
        notice = ending.notice;
    }
    stopWatchingTheDisplay();
    quitVideo();
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
    return status;
}

}  // namespace crawlie
