// A game controller that exists only in SDL, for the tests of the window's
// pads: every axis and button of the standard layout, plugged in at once.
#pragma once

#include <SDL.h>

namespace crawlie::testing_window {

// The index of the attached pad, or -1 (SDL_GetError says why).
inline int attachVirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace crawlie::testing_window
