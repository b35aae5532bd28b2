// Whether the right Alt key types characters (AltGr) in the keyboard
// layout of the moment, or is an Alt key like the left one.
#pragma once

#include <SDL.h>

namespace crawlie {

// Under X11, the layout's own word for the key: ISO_Level3_Shift or
// Mode_switch where it is AltGr. SDL names the key Right Alt in either case.
// Elsewhere, or where the key cannot be found, it counts as AltGr: no
// character the player types is lost.
bool rightAltIsAltGr(SDL_Window* window);

}  // namespace crawlie
