// The environment SDL starts in, and standard error while it does.
#include "console/window/quiet_start.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace crawlie {
namespace {

bool setAndNotEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool chooseVideoDrivers() {
    // An empty SDL_VIDEODRIVER counts as unset here, but a hint that is present counts as a choice
    // even if empty.
    if (setAndNotEmpty("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr)
        return false;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    bool wayland = setAndNotEmpty("WAYLAND_DISPLAY") ||
                   (session != nullptr && std::strcmp(session, "wayland") == 0);
    if (wayland) return false;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland" || name == "offscreen" || name == "dummy" || name == "evdev")
            continue;
        // The comma goes in only before a second or later name: "x11" and then "KMSDRM" give
        // "x11,KMSDRM".
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    return !drivers.empty() && SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

QuietStderr::QuietStderr() {
    // Text already buffered must reach the real standard error before the descriptor is turned
    // away.
    std::fflush(stderr);
    // The 3 keeps the copy clear of descriptors 0 to 2, even if one of them is closed.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy there would be no way back, so standard error then stays as it is.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
    // What was buffered in the meantime is flushed into /dev/null; after the dup2 it would reach
    // the terminal.
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

}  // namespace crawlie
