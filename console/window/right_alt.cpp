// The right Alt key's meaning, looked up in the X server's keyboard layout.
#include "console/window/right_alt.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace crawlie {

bool rightAltIsAltGr(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct, and refuses the call if it is not
    // filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A mask of 0 asks for no key maps, just the description with its keycode range, which
    // XkbGetNames then fills with names.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) return true;
    bool altGr = true;
    XkbStateRec state{};
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys && XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            // Key names are four bytes with no terminator when full, as "RALT" is, so the
            // comparison must be bounded.
            if (std::strncmp(keyboard->names->keys[code].name, "RALT", XkbKeyNameLength) != 0)
                continue;
            // Looked up in the group active now, without Shift, so the answer can change when the
            // player switches layouts.
            KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), state.group, 0);
            altGr = sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch;
            break;
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return altGr;
}

}  // namespace crawlie
