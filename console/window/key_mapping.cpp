// Key presses and typed text as the game's key texts, with Shift, Ctrl and
// Alt as the PC gives them.
#include "console/window/key_mapping.h"

#include "console/pc/key_texts.h"

namespace crawlie {
namespace {

KeyAction keys(std::string text) { return KeyAction{KeyAction::Kind::keys, {std::move(text)}}; }
KeyAction nothing() { return KeyAction{}; }

// The key SDL names, as the PC's key table names it: the grey keys, the
// keypad and the function keys; the main block's keys (Esc, Enter,
// Backspace and Tab among them) are named by their characters, as SDL's are.
int pcKeyOf(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return pc_key::kF1 + static_cast<int>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return pc_key::kKeypad0 + 1 + static_cast<int>(key - SDLK_KP_1);
    switch (key) {
        case SDLK_UP:
            return pc_key::kUp;
        case SDLK_DOWN:
            return pc_key::kDown;
        case SDLK_LEFT:
            return pc_key::kLeft;
        case SDLK_RIGHT:
            return pc_key::kRight;
        case SDLK_INSERT:
            return pc_key::kInsert;
        case SDLK_DELETE:
            return pc_key::kDelete;
        case SDLK_HOME:
            return pc_key::kHome;
        case SDLK_END:
            return pc_key::kEnd;
        case SDLK_PAGEUP:
            return pc_key::kPageUp;
        case SDLK_PAGEDOWN:
            return pc_key::kPageDown;
        case SDLK_KP_0:
            return pc_key::kKeypad0;
        case SDLK_KP_PERIOD:
            return pc_key::kKeypadPoint;
        case SDLK_KP_ENTER:
            return pc_key::kKeypadEnter;
        case SDLK_ESCAPE:
        case SDLK_RETURN:
        case SDLK_BACKSPACE:
        case SDLK_TAB:
            return static_cast<int>(key);
        default:
            return key >= 0x20 && key < 0x7F ? static_cast<int>(key) : 0;
    }
}

bool isKeypadDigitOrPoint(SDL_Keycode key) {
    return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

// Keys that type no text but have a key text of their own.
bool isControlKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER ||
           key == SDLK_BACKSPACE || key == SDLK_TAB;
}

KeyAction keysOrNothing(std::string text) {
    return text.empty() ? nothing() : keys(std::move(text));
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
    // The right Alt is AltGr on many layouts: there it types characters.
    bool leftAlt = (pressed.mod & KMOD_LALT) || ((pressed.mod & KMOD_RALT) && !rightAltIsAltGr_);
    bool alt = pressed.mod & KMOD_ALT;
    bool numLock = (pressed.mod & KMOD_NUM) != 0;
    Held held{.shift = shift, .ctrl = ctrl, .alt = alt, .numLock = numLock};
    textTaken_ = false;

    if (ctrl && (key == SDLK_c || key == SDLK_PAUSE))
        return KeyAction{KeyAction::Kind::breakKey, {}};
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
        return event.key.repeat ? nothing() : KeyAction{KeyAction::Kind::toggleFullScreen, {}};

    int pc = pcKeyOf(key);
    if ((pc >= pc_key::kF1 && pc <= pc_key::kLast) ||
        (pc >= pc_key::kUp && pc <= pc_key::kPageDown))
        return keys(pcKeyText(pc, held));
    if (isKeypadDigitOrPoint(key)) {
        // Shift turns Num Lock round for the keypad, as on the PC. A digit
        // or "." with Num Lock on arrives as text; with Shift and Num Lock
        // off X sends no text (its key is KP_Up), so the press gives it.
        // Ctrl gives the cursor block's Ctrl codes whatever Num Lock says.
        textTaken_ = ctrl;
        if (numLock && !shift && !ctrl) return nothing();
        if (!numLock && shift && !ctrl && !alt) textTaken_ = true;
        return keysOrNothing(pcKeyText(pc, held));
    }

    bool types = key >= 0x20 && key < 0x7F;  // its character comes as text input
    if (!types && !isControlKey(key)) return nothing();
    if (!leftAlt && !ctrl) return types ? nothing() : keys(pcKeyText(pc, held));
    // Alt with a key gives the PC's Alt code, if the key has one; Ctrl the
    // PC's control code, or nothing (Ctrl+0): never the text the key would
    // type alone.
    textTaken_ = leftAlt ? types : true;
    return keysOrNothing(pcKeyText(pc, Held{.shift = shift, .ctrl = ctrl, .alt = leftAlt}));
}

}  // namespace crawlie
