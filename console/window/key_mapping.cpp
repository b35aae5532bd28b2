// Key presses and typed text as the game's key texts.
#include "console/window/key_mapping.h"

#include "console/key_texts.h"

namespace crawlie {
namespace {

KeyAction keys(std::string text) { return KeyAction{KeyAction::Kind::keys, {std::move(text)}}; }
KeyAction nothing() { return KeyAction{}; }

// The keypad with Num Lock off is the PC's cursor block; keypad 5 gives
// nothing, as the terminal's does.
KeyAction keypadWithoutNumLock(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8:
            return keys(extendedKey(scan::kUp));
        case SDLK_KP_2:
            return keys(extendedKey(scan::kDown));
        case SDLK_KP_4:
            return keys(extendedKey(scan::kLeft));
        case SDLK_KP_6:
            return keys(extendedKey(scan::kRight));
        case SDLK_KP_0:
            return keys(extendedKey(scan::kInsert));
        case SDLK_KP_PERIOD:
            return keys(extendedKey(scan::kDelete));
        case SDLK_KP_7:
            return keys(extendedKey(scan::kHome));
        case SDLK_KP_9:
            return keys(extendedKey(scan::kPageUp));
        case SDLK_KP_1:
            return keys(extendedKey(scan::kEnd));
        case SDLK_KP_3:
            return keys(extendedKey(scan::kPageDown));
        default:
            return nothing();
    }
}

bool isKeypadDigitOrPoint(SDL_Keycode key) {
    return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

KeyAction keyPress(const SDL_KeyboardEvent& press) {
    SDL_Keycode key = press.keysym.sym;
    Uint16 mod = press.keysym.mod;
    bool ctrl = mod & KMOD_CTRL;
    bool alt = mod & KMOD_ALT;

    if (ctrl && (key == SDLK_c || key == SDLK_PAUSE))
        return KeyAction{KeyAction::Kind::breakKey, {}};
    bool fullScreenKey = key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
    if (fullScreenKey) {
        return press.repeat ? nothing() : KeyAction{KeyAction::Kind::toggleFullScreen, {}};
    }
    // Ctrl with a letter types its control code, as on the PC and the terminal.
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return keys(std::string(1, char(key - SDLK_a + 1)));

    if (isKeypadDigitOrPoint(key)) {
        // With Num Lock on the digit or "." arrives as text.
        return (mod & KMOD_NUM) ? nothing() : keypadWithoutNumLock(key);
    }
    switch (key) {
        case SDLK_ESCAPE:
            return keys("\x1b");
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return keys("\r");
        case SDLK_BACKSPACE:
            return keys("\b");
        case SDLK_TAB:
            return keys("\t");
        case SDLK_UP:
            return keys(extendedKey(scan::kUp));
        case SDLK_DOWN:
            return keys(extendedKey(scan::kDown));
        case SDLK_LEFT:
            return keys(extendedKey(scan::kLeft));
        case SDLK_RIGHT:
            return keys(extendedKey(scan::kRight));
        case SDLK_INSERT:
            return keys(extendedKey(scan::kInsert));
        case SDLK_DELETE:
            return keys(extendedKey(scan::kDelete));
        case SDLK_HOME:
            return keys(extendedKey(scan::kHome));
        case SDLK_END:
            return keys(extendedKey(scan::kEnd));
        case SDLK_PAGEUP:
            return keys(extendedKey(scan::kPageUp));
        case SDLK_PAGEDOWN:
            return keys(extendedKey(scan::kPageDown));
        default:
            return nothing();  // printable keys come as text; the rest are no key
    }
}

// Each printable ASCII character typed is a key; characters outside ASCII
// have no code the game could compare, as on the terminal.
KeyAction typedText(const char* text) {
    KeyAction action;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) action.keys.push_back(std::string(1, static_cast<char>(c)));
    }
    if (!action.keys.empty()) action.kind = KeyAction::Kind::keys;
    return action;
}

}  // namespace

KeyAction keyActionOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return keyPress(event.key);
        case SDL_TEXTINPUT:
            return typedText(event.text.text);
        default:
            return nothing();
    }
}

}  // namespace crawlie
