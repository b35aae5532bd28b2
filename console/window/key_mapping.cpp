// Key presses and typed text as the game's key texts.
#include "console/window/key_mapping.h"

#include "console/key_texts.h"

namespace crawlie {
namespace {

KeyAction keys(std::string text) { return KeyAction{KeyAction::Kind::keys, {std::move(text)}}; }
KeyAction nothing() { return KeyAction{}; }

// The grey keys' codes; 0 for other keys.
int greyScan(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return scan::kUp;
        case SDLK_DOWN:
            return scan::kDown;
        case SDLK_LEFT:
            return scan::kLeft;
        case SDLK_RIGHT:
            return scan::kRight;
        case SDLK_INSERT:
            return scan::kInsert;
        case SDLK_DELETE:
            return scan::kDelete;
        case SDLK_HOME:
            return scan::kHome;
        case SDLK_END:
            return scan::kEnd;
        case SDLK_PAGEUP:
            return scan::kPageUp;
        case SDLK_PAGEDOWN:
            return scan::kPageDown;
        default:
            return 0;
    }
}

// The keypad without Num Lock as the PC's cursor block; keypad 5 gives
// nothing, as the terminal's does.
int keypadScan(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8:
            return scan::kUp;
        case SDLK_KP_2:
            return scan::kDown;
        case SDLK_KP_4:
            return scan::kLeft;
        case SDLK_KP_6:
            return scan::kRight;
        case SDLK_KP_0:
            return scan::kInsert;
        case SDLK_KP_PERIOD:
            return scan::kDelete;
        case SDLK_KP_7:
            return scan::kHome;
        case SDLK_KP_9:
            return scan::kPageUp;
        case SDLK_KP_1:
            return scan::kEnd;
        case SDLK_KP_3:
            return scan::kPageDown;
        default:
            return 0;
    }
}

// Keys that type no text: their key text as the terminal gives it.
std::string controlKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return "\x1b";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "\r";
        case SDLK_BACKSPACE:
            return "\b";
        case SDLK_TAB:
            return "\t";
        default:
            return "";
    }
}

bool isKeypadDigitOrPoint(SDL_Keycode key) {
    return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

}  // namespace

KeyAction KeyMapping::take(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        // Each printable ASCII character typed is a key; characters outside
        // ASCII have no code the game could compare, as on the terminal.
        KeyAction action;
        if (textTaken_) {
            textTaken_ = false;
            return action;
        }
        for (const char* p = event.text.text; *p; ++p) {
            auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c < 0x7F) action.keys.push_back(std::string(1, static_cast<char>(c)));
        }
        if (!action.keys.empty()) action.kind = KeyAction::Kind::keys;
        return action;
    }
    if (event.type != SDL_KEYDOWN) return nothing();

    const SDL_Keysym& pressed = event.key.keysym;
    SDL_Keycode key = pressed.sym;
    bool ctrl = pressed.mod & KMOD_CTRL;
    bool shift = pressed.mod & KMOD_SHIFT;
    // The right Alt is AltGr on many layouts: it types characters.
    bool leftAlt = pressed.mod & KMOD_LALT;
    bool alt = pressed.mod & KMOD_ALT;
    textTaken_ = false;

    if (ctrl && (key == SDLK_c || key == SDLK_PAUSE))
        return KeyAction{KeyAction::Kind::breakKey, {}};
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
        return event.key.repeat ? nothing() : KeyAction{KeyAction::Kind::toggleFullScreen, {}};

    if (int grey = greyScan(key)) {
        // The PC has codes of its own for Alt and for Ctrl with these keys,
        // and gives Shift with them as Ctrl, as the terminal does.
        if (alt) return keys(extendedKey(grey + scan::kAltGreyKey));
        if (ctrl || shift) return keys(extendedKey(ctrlScan(grey)));
        return keys(extendedKey(grey));
    }
    if (isKeypadDigitOrPoint(key)) {
        // Shift turns Num Lock round for the keypad; with it on, the digit
        // or "." arrives as text.
        bool numLock = (pressed.mod & KMOD_NUM) != 0;
        if (numLock != shift) return nothing();
        int code = keypadScan(key);
        if (code == 0) return nothing();
        if (alt) return keys(extendedKey(code + scan::kAltGreyKey));
        if (ctrl) return keys(extendedKey(ctrlScan(code)));
        return keys(extendedKey(code));
    }

    std::string control = controlKey(key);
    if (leftAlt) {
        // Alt with a key: the PC's Alt code, if the key has one.
        std::string held = control;
        if (held.empty() && key >= 0x20 && key < 0x7F)
            held = std::string(1, static_cast<char>(key));
        if (held.empty()) return nothing();
        textTaken_ = control.empty();
        std::string code = withAlt(held);
        return code.empty() ? nothing() : keys(code);
    }
    if (!control.empty()) return keys(control);
    // Ctrl with a letter types its control code, as on the PC and the terminal.
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return keys(std::string(1, char(key - SDLK_a + 1)));
    return nothing();  // printable keys come as text; the rest are no key
}

}  // namespace crawlie
