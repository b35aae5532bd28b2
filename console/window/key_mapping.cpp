// Key presses and typed text as the game's key texts, with Shift, Ctrl and
// Alt as the PC gives them.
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

// The character on a keypad key with Num Lock on.
std::string keypadCharacter(SDL_Keycode key) {
    if (key == SDLK_KP_PERIOD) return ".";
    if (key == SDLK_KP_0) return "0";
    return std::string(1, static_cast<char>('1' + (key - SDLK_KP_1)));
}

// F1-F12 as 1-12; 0 for other keys.
int functionKeyOf(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<int>(key - SDLK_F1) + 1;
    return 0;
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
    Held held{.shift = shift, .ctrl = ctrl, .alt = alt};
    textTaken_ = false;

    if (ctrl && (key == SDLK_c || key == SDLK_PAUSE))
        return KeyAction{KeyAction::Kind::breakKey, {}};
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
        return event.key.repeat ? nothing() : KeyAction{KeyAction::Kind::toggleFullScreen, {}};

    if (int f = functionKeyOf(key)) return keys(functionKey(f, held));
    if (int grey = greyScan(key)) return keys(greyKey(grey, held));
    if (isKeypadDigitOrPoint(key)) {
        // Shift turns Num Lock round for the keypad, as on the PC. A digit
        // or "." with Num Lock on arrives as text; with Shift and Num Lock
        // off X sends no text (its key is KP_Up), so the press gives it.
        // Ctrl gives the cursor block's Ctrl codes whatever Num Lock says.
        bool numLock = (pressed.mod & KMOD_NUM) != 0;
        textTaken_ = ctrl;
        if (numLock && !shift && !ctrl) return nothing();
        if (!numLock && shift && !ctrl && !alt) {
            textTaken_ = true;
            return keys(keypadCharacter(key));
        }
        int code = keypadScan(key);
        if (code == 0) return nothing();
        return keys(greyKey(code, held));
    }

    std::string control = controlKey(key);
    if (leftAlt) {
        // Alt with a key: the PC's Alt code, if the key has one.
        std::string plain = control;
        if (plain.empty() && key >= 0x20 && key < 0x7F)
            plain = std::string(1, static_cast<char>(key));
        if (plain.empty()) return nothing();
        textTaken_ = control.empty();
        std::string code = withAlt(plain);
        return code.empty() ? nothing() : keys(code);
    }
    if (ctrl) {
        // Ctrl with a key types the PC's control code, or nothing (Ctrl+0):
        // never the text the key would type alone.
        textTaken_ = true;
        char named = key == SDLK_RETURN || key == SDLK_KP_ENTER ? '\r'
                     : key == SDLK_BACKSPACE                    ? '\b'
                     : key >= 0x20 && key < 0x7F                ? static_cast<char>(key)
                                                                : '\0';
        if (key == SDLK_ESCAPE || key == SDLK_TAB) return keys(control);
        std::string code = named ? withCtrl(named) : "";
        return code.empty() ? nothing() : keys(code);
    }
    if (!control.empty()) return keys(control);
    return nothing();  // printable keys come as text; the rest are no key
}

}  // namespace crawlie
