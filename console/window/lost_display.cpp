// The X handlers for a connection that broke and for a window that no
// longer exists.
#include "console/window/lost_display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace crawlie {
namespace {

constexpr const char* kDisplayWentAway = "crawlie-window: the display went away";

std::atomic<ToneOutput*> speakerToClose{nullptr};
std::atomic<bool> watching{false};
std::atomic_flag ending = ATOMIC_FLAG_INIT;
XIOErrorHandler previousIoHandler = nullptr;
XErrorHandler previousHandler = nullptr;

[[noreturn]] void endForTheDisplay() {
    if (ending.test_and_set()) {
        // Another thread is already on its way out.
        for (;;) pause();
    }
    if (ToneOutput* speaker = speakerToClose.load()) speaker->close();
    std::fprintf(stderr, "%s\n", kDisplayWentAway);
    std::fflush(nullptr);
    // Nothing else can be put back: the X library must not be entered again.
    _exit(1);
}

int connectionBroke(Display*) { endForTheDisplay(); }

// A window or picture that no longer exists is the game's own window gone
// (xdotool windowclose, a window manager's kill). SDL's wake-up event sent
// to a window just closed is forgiven elsewhere and passes through here.
int windowGone(Display* display, XErrorEvent* error) {
    bool wakeUp = error->error_code == BadWindow && error->request_code == X_SendEvent;
    if (watching.load() && !wakeUp &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        endForTheDisplay();
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void endWhenTheDisplayGoes(ToneOutput* speaker) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || watching.load()) return;
    speakerToClose.store(speaker);
    previousIoHandler = XSetIOErrorHandler(connectionBroke);
    previousHandler = XSetErrorHandler(windowGone);
    watching.store(true);
}

void stopWatchingTheDisplay() {
    if (!watching.exchange(false)) return;
    XSetIOErrorHandler(previousIoHandler);
    XSetErrorHandler(previousHandler);
    speakerToClose.store(nullptr);
}

}  // namespace crawlie
