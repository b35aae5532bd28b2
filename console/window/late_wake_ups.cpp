// The X error handler that forgives a wake-up sent to a window just gone.
#include "console/window/late_wake_ups.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>

namespace crawlie {
namespace {

XErrorHandler sdlHandler = nullptr;

int forgiving(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return sdlHandler ? sdlHandler(display, error) : 0;
}

}  // namespace

void forgiveLateWakeUps() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || sdlHandler) return;
    sdlHandler = XSetErrorHandler(forgiving);
}

}  // namespace crawlie
