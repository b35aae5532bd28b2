// SDL's video and pads started in the test's own process, on a virtual
// display, with the hints the game starts them with.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "support/xvfb_harness.h"

namespace crawlie::testing_window {

// Nothing when SDL started, else what failed.
inline std::string startSdlOn(const VirtualDisplay& display) {
    setenv("DISPLAY", display.name().c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");  // as the game has it
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return SDL_GetError();
    return {};
}

}  // namespace crawlie::testing_window
