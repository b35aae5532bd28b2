// The window's keys from a table of SDL events, pushed through SDL's own
// event queue (the dummy video driver) as the window would receive them:
// the cursor block, the keypad with Num Lock on and off, typed text with
// and without Shift, Alt and Ctrl with keys as the terminal gives them,
// Ctrl+C, Ctrl+Break and the full-screen toggle; and every key of the PC's
// table.
#include "console/window/key_mapping.h"

#include <gtest/gtest.h>

#include "console/pc/key_texts.h"
#include "tests/keys/pc_keys.h"

namespace crawlie {
namespace {

using Kind = KeyAction::Kind;

// Runs rows of events through a KeyMapping. SDL's video subsystem is started once for the suite,
// and its event queue is global to the process, so each test reaches it only through through(),
// which empties it before use and drains it afterwards. The KeyMapping is made anew for each call,
// so what one row leaves behind cannot change the next.
struct SdlEvents : ::testing::Test {
    static void SetUpTestSuite() {
        // Both hints have to be set before the subsystem starts, since SDL reads them while it
        // starts. The dummy driver needs no display, so these tests run without an X server.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Without this SDL takes over SIGINT and SIGTERM and turns them into quit events, and an
        // interrupted test run would not stop as usual.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        // Matches the SDL_InitSubSystem of SetUpTestSuite; SDL_Quit then clears up whatever else
        // SDL still holds.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }

    // Pushes the events, takes them back from the queue, and gathers what
    // they mean in order.
    KeyAction through(std::vector<SDL_Event> events, bool rightAltIsAltGr = true) {
        // Starting the video driver can queue events of its own, and a row that failed may have
        // left some; either would mix with the events pushed here.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // SDL copies the event into its queue and stamps the time on the one it is given, so the
        // loop needs events it may write to; they are this call's own copies. SDL_PushEvent
        // returns 1 for queued, 0 for filtered out and a negative number for an error.
        for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        // One mapping takes all of a row's events, because the meaning of a text can depend on the
        // press before it: the text "h" is a key after a plain H press and none after Alt+H.
        KeyMapping mapping;
        // Set before the first event, as it decides whether a character pressed with the right Alt
        // counts as typed text or as an Alt code.
        mapping.rightAltTypes(rightAltIsAltGr);
        KeyAction all;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            KeyAction one = mapping.take(e);
            if (one.kind == Kind::nothing) continue;
            // A kind other than keys replaces keys and then stays, whatever follows: keys and then
            // breakKey gives breakKey, and so does breakKey and then keys. A shortcut is thus not
            // hidden by plain keys in the same row.
            if (all.kind == Kind::nothing || all.kind == Kind::keys) all.kind = one.kind;
            // The texts are gathered in the order of the events, so a row checks the order of its
            // keys as well as their number.
            all.keys.insert(all.keys.end(), one.keys.begin(), one.keys.end());
        }
        // If no event meant anything, this is still a default KeyAction, which is what the rows
        // expecting KeyAction{} compare with.
        return all;
    }
};

// Builds a key press by hand. A pushed event does not change SDL's own modifier state, so pressing
// Shift in one event has no effect on the next: each press has to carry the modifiers held with it
// in mod. A repeat other than 0 marks the press as coming from a key held down.
SDL_Event press(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    // Looks the key up in SDL's current keymap, which starting the video subsystem fills in.
    // Events therefore have to be built after SetUpTestSuite, as the tables inside the tests are,
    // and not in constants of the file.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

// The same key as press() gives, with no modifiers; both the type and the state have to change for
// the event to be a consistent release.
SDL_Event release(SDL_Keycode key) {
    SDL_Event e = press(key);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

// The text X or another driver sends for a key, as UTF-8. SDL_strlcpy cuts what does not fit the
// event's fixed buffer and always ends it with a null, so a text has to stay short to arrive
// whole.
SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

KeyAction keys(std::vector<std::string> texts) { return KeyAction{Kind::keys, std::move(texts)}; }

// The numbers are the PC's scan codes for the keypad block: 71 72 73 for its top row, 75 and 77
// left and right of the middle, 79 80 81 below and 82 83 for 0 and the point. That is why the
// keypad with Num Lock off is expected to give the same texts as the grey keys; its 5 is the 76 in
// between.
const std::string kUp = extendedKey(72), kDown = extendedKey(80), kLeft = extendedKey(75),
                  kRight = extendedKey(77), kIns = extendedKey(82), kDel = extendedKey(83),
                  kHome = extendedKey(71), kEnd = extendedKey(79), kPgUp = extendedKey(73),
                  kPgDn = extendedKey(81);
// The PC's codes for Ctrl and Alt with the grey keys, and Alt with others.
const std::string kCtrlUp = extendedKey(141), kCtrlLeft = extendedKey(115),
                  kCtrlDel = extendedKey(147), kAltUp = extendedKey(152),
                  kAltRight = extendedKey(157), kAltEsc = extendedKey(1), kAltH = extendedKey(35),
                  kAlt1 = extendedKey(120);

struct Case {
    const char* what;
    // In the order they arrive: a press comes before the text it types.
    std::vector<SDL_Event> events;
    // What the whole row comes to, not one action for each event.
    KeyAction expected;
};

// These rows run with the right Alt as AltGr. A key must count once whichever event carries it:
// plain characters come from the text, while Alt codes come from the press and their text is
// dropped. With Shift and Num Lock off, the keypad's 4 has no text at all, so its digit has to
// come from the press, and the text after the 8 must not add a second one. Control codes are the
// letter's place in the alphabet: S is the 19th, hence 0x13, and X the 24th, 0x18.
TEST_F(SdlEvents, KeyTextsAsTheTerminalGivesThem) {
    // A key that types a character sends its press and then its text; the
    // press alone means nothing, so each key counts once.
    const Case cases[] = {
        {"arrows",
         {press(SDLK_UP), press(SDLK_DOWN), press(SDLK_LEFT), press(SDLK_RIGHT)},
         keys({kUp, kDown, kLeft, kRight})},
        {"Insert and Delete", {press(SDLK_INSERT), press(SDLK_DELETE)}, keys({kIns, kDel})},
        {"Home, End, Page Up, Page Down",
         {press(SDLK_HOME), press(SDLK_END), press(SDLK_PAGEUP), press(SDLK_PAGEDOWN)},
         keys({kHome, kEnd, kPgUp, kPgDn})},
        {"Esc, Enter, keypad Enter, Backspace, Tab",
         {press(SDLK_ESCAPE), press(SDLK_RETURN), press(SDLK_KP_ENTER), press(SDLK_BACKSPACE),
          press(SDLK_TAB)},
         keys({"\x1b", "\r", "\r", "\b", "\t"})},
        {"space from its text", {press(SDLK_SPACE), typed(" "), release(SDLK_SPACE)}, keys({" "})},
        {"letters and digits of the main keys",
         {press(SDLK_h), typed("h"), press(SDLK_8), typed("8"), press(SDLK_PERIOD), typed(".")},
         keys({"h", "8", "."})},
        {"Shift makes the capitals and the question mark",
         {press(SDLK_LSHIFT, KMOD_LSHIFT), press(SDLK_h, KMOD_LSHIFT), typed("H"),
          press(SDLK_SLASH, KMOD_LSHIFT), typed("?"), press(SDLK_SLASH), typed("/")},
         keys({"H", "?", "/"})},
        {"Caps Lock's capitals come as typed",
         {press(SDLK_m, KMOD_CAPS), typed("M"), press(SDLK_r, KMOD_CAPS), typed("R")},
         keys({"M", "R"})},
        {"keypad with Num Lock on: digits and the point",
         {press(SDLK_KP_8, KMOD_NUM), typed("8"), press(SDLK_KP_2, KMOD_NUM), typed("2"),
          press(SDLK_KP_4, KMOD_NUM), typed("4"), press(SDLK_KP_6, KMOD_NUM), typed("6"),
          press(SDLK_KP_0, KMOD_NUM), typed("0"), press(SDLK_KP_PERIOD, KMOD_NUM), typed("."),
          press(SDLK_KP_5, KMOD_NUM), typed("5")},
         keys({"8", "2", "4", "6", "0", ".", "5"})},
        {"keypad with Num Lock off: the cursor block",
         {press(SDLK_KP_8), press(SDLK_KP_2), press(SDLK_KP_4), press(SDLK_KP_6), press(SDLK_KP_0),
          press(SDLK_KP_PERIOD), press(SDLK_KP_7), press(SDLK_KP_9), press(SDLK_KP_1),
          press(SDLK_KP_3)},
         keys({kUp, kDown, kLeft, kRight, kIns, kDel, kHome, kPgUp, kEnd, kPgDn})},
        {"keypad 5 with Num Lock off: the cursor block's middle",
         {press(SDLK_KP_5)},
         keys({extendedKey(76)})},
        {"Ctrl with keypad 5, Alt with it none",
         {press(SDLK_KP_5, KMOD_LCTRL), press(SDLK_KP_5, KMOD_LALT)},
         keys({extendedKey(143)})},
        {"keypad operators come as text", {press(SDLK_KP_PLUS), typed("+")}, keys({"+"})},
        {"a held arrow repeats",
         {press(SDLK_LEFT), press(SDLK_LEFT, 0, 1), press(SDLK_LEFT, 0, 1)},
         keys({kLeft, kLeft, kLeft})},
        {"Ctrl with a letter types its control code", {press(SDLK_s, KMOD_LCTRL)}, keys({"\x13"})},
        {"Shift with the keypad and Num Lock off: the digits, once, whether text follows or not",
         {press(SDLK_KP_8, KMOD_LSHIFT), typed("8"), press(SDLK_KP_4, KMOD_LSHIFT)},
         keys({"8", "4"})},
        {"Shift with the keypad and Num Lock on: the cursor block",
         {press(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT), press(SDLK_KP_6, KMOD_NUM | KMOD_RSHIFT)},
         keys({kUp, kRight})},
        {"Ctrl with grey keys: the PC's Ctrl codes; Shift changes nothing",
         {press(SDLK_UP, KMOD_LCTRL), press(SDLK_LEFT, KMOD_LSHIFT), press(SDLK_DELETE, KMOD_RCTRL),
          press(SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT)},
         keys({kCtrlUp, kLeft, kCtrlDel, kCtrlLeft})},
        {"Alt with grey keys",
         {press(SDLK_UP, KMOD_LALT), press(SDLK_RIGHT, KMOD_RALT)},
         keys({kAltUp, kAltRight})},
        {"left Alt with keys: the PC's Alt codes, and their text is no key",
         {press(SDLK_h, KMOD_LALT), typed("h"), press(SDLK_h, KMOD_LALT | KMOD_LSHIFT), typed("H"),
          press(SDLK_1, KMOD_LALT), typed("1"), press(SDLK_SPACE, KMOD_LALT), typed(" "),
          press(SDLK_ESCAPE, KMOD_LALT), press(SDLK_F1, KMOD_LALT)},
         keys({kAltH, kAltH, kAlt1, " ", kAltEsc, extendedKey(104)})},
        {"a letter after an Alt key is typed again",
         {press(SDLK_h, KMOD_LALT), typed("h"), press(SDLK_m), typed("m")},
         keys({kAltH, "m"})},
        {"right Alt (AltGr) types characters",
         {press(SDLK_q, KMOD_RALT), typed("@"), press(SDLK_SLASH, KMOD_RALT), typed("?")},
         keys({"@", "?"})},
        {"characters outside ASCII are no key", {typed("é"), typed("£x")}, keys({"x"})},
        {"releases and modifiers are no key",
         {release(SDLK_UP), press(SDLK_LSHIFT, KMOD_LSHIFT), press(SDLK_NUMLOCKCLEAR),
          press(SDLK_CAPSLOCK), press(SDLK_F13)},
         KeyAction{}},
        {"Ctrl with a key types no text of its own; with the keypad it is the cursor block's",
         {press(SDLK_0, KMOD_LCTRL), typed("0"), press(SDLK_KP_8, KMOD_LCTRL | KMOD_NUM),
          typed("8"), press(SDLK_x, KMOD_RCTRL), typed("x")},
         keys({kCtrlUp, "\x18"})},
    };
    // EXPECT lets the remaining rows run after one fails, and the row's label tells which it was.
    for (const Case& c : cases) EXPECT_EQ(through(c.events), c.expected) << c.what;
}

// Where the layout has no AltGr (US), the right Alt is Alt as the left one
// is: the PC's Alt codes, which do not steer, not the plain characters.
TEST_F(SdlEvents, RightAltWhereTheLayoutHasNoAltGr) {
    // The Alt codes of the digits run on from 120 for Alt+1, so Alt+8 is 120 + 7 = 127. Shift
    // makes no difference to Alt+H.
    const Case cases[] = {
        {"right Alt+8 and right Alt+Shift+H",
         {press(SDLK_8, KMOD_RALT), typed("8"), press(SDLK_h, KMOD_RALT | KMOD_LSHIFT), typed("H")},
         keys({extendedKey(127), kAltH})},
        {"right Alt+Space is a space, once",
         {press(SDLK_SPACE, KMOD_RALT), typed(" ")},
         keys({" "})},
        {"right Alt+Esc", {press(SDLK_ESCAPE, KMOD_RALT)}, keys({kAltEsc})},
    };
    // The false is what sets these rows apart: with the default, the right Alt's characters would
    // count as typed.
    for (const Case& c : cases) EXPECT_EQ(through(c.events, false), c.expected) << c.what;
}

// The shortcuts are expected with an empty list of keys: Ctrl+C must not also hand the game a
// control code, nor Alt+Enter a carriage return. The right Alt counts for Alt+keypad Enter even
// though these rows treat it as AltGr, as Enter types no character.
TEST_F(SdlEvents, BreakAndFullScreenKeys) {
    const Case cases[] = {
        {"Ctrl+C", {press(SDLK_c, KMOD_LCTRL)}, KeyAction{Kind::breakKey, {}}},
        {"right Ctrl+C", {press(SDLK_c, KMOD_RCTRL)}, KeyAction{Kind::breakKey, {}}},
        {"Ctrl+Break", {press(SDLK_PAUSE, KMOD_LCTRL)}, KeyAction{Kind::breakKey, {}}},
        {"Pause alone is no key", {press(SDLK_PAUSE)}, KeyAction{}},
        {"c alone is a letter", {press(SDLK_c), typed("c")}, keys({"c"})},
        {"F11", {press(SDLK_F11)}, KeyAction{Kind::toggleFullScreen, {}}},
        {"Alt+Enter", {press(SDLK_RETURN, KMOD_LALT)}, KeyAction{Kind::toggleFullScreen, {}}},
        {"Alt+keypad Enter",
         {press(SDLK_KP_ENTER, KMOD_RALT)},
         KeyAction{Kind::toggleFullScreen, {}}},
        {"a held F11 toggles once",
         {press(SDLK_F11), press(SDLK_F11, 0, 1)},
         KeyAction{Kind::toggleFullScreen, {}}},
    };
    for (const Case& c : cases) EXPECT_EQ(through(c.events), c.expected) << c.what;
}

// What an action is in the table of PC keys.
std::string notation(const KeyAction& action) {
    // Shortcuts carry no key texts, so their kind is put into words instead.
    switch (action.kind) {
        case Kind::breakKey:
            return "break";
        case Kind::toggleFullScreen:
            return "full screen";
        // Takes both keys and nothing; for nothing the list handed on is empty.
        default:
            return pc_keys::notation(action.keys);
    }
}

// Every key of the PC's table as X reports it through SDL: the press, and
// the text that X types for it, if any (none with Ctrl held for letters,
// Space, [ and Enter, none for the keypad with Shift and Num Lock off).
TEST_F(SdlEvents, ThePcsKeysAsXSendsThem) {
    // Hides the Case above. It has no expected action, since the expectation is the PC table's row
    // of the same name.
    struct Case {
        // A string of its own rather than a pointer, because the function keys' names are put
        // together at run time below.
        std::string row;
        std::vector<SDL_Event> events;
    };
    std::vector<Case> cases = {
        {"Up", {press(SDLK_UP)}},
        {"Down", {press(SDLK_DOWN)}},
        {"Left", {press(SDLK_LEFT)}},
        {"Right", {press(SDLK_RIGHT)}},
        {"Ins", {press(SDLK_INSERT)}},
        {"Del", {press(SDLK_DELETE)}},
        {"Home", {press(SDLK_HOME)}},
        {"End", {press(SDLK_END)}},
        {"PgUp", {press(SDLK_PAGEUP)}},
        {"PgDn", {press(SDLK_PAGEDOWN)}},
        {"Shift+Up", {press(SDLK_UP, KMOD_LSHIFT)}},
        {"Shift+Down", {press(SDLK_DOWN, KMOD_RSHIFT)}},
        {"Shift+Left", {press(SDLK_LEFT, KMOD_LSHIFT)}},
        {"Shift+Right", {press(SDLK_RIGHT, KMOD_LSHIFT)}},
        {"Shift+Ins", {press(SDLK_INSERT, KMOD_LSHIFT)}},
        {"Shift+Del", {press(SDLK_DELETE, KMOD_LSHIFT)}},
        {"Ctrl+Up", {press(SDLK_UP, KMOD_LCTRL)}},
        {"Ctrl+Down", {press(SDLK_DOWN, KMOD_RCTRL)}},
        {"Ctrl+Left", {press(SDLK_LEFT, KMOD_LCTRL)}},
        {"Ctrl+Right", {press(SDLK_RIGHT, KMOD_LCTRL)}},
        {"Ctrl+Ins", {press(SDLK_INSERT, KMOD_LCTRL)}},
        {"Ctrl+Del", {press(SDLK_DELETE, KMOD_LCTRL)}},
        {"Ctrl+Home", {press(SDLK_HOME, KMOD_LCTRL)}},
        {"Ctrl+PgUp", {press(SDLK_PAGEUP, KMOD_LCTRL)}},
        {"Ctrl+Shift+Up", {press(SDLK_UP, KMOD_LCTRL | KMOD_LSHIFT)}},
        {"Alt+Up", {press(SDLK_UP, KMOD_LALT)}},
        {"Alt+Right", {press(SDLK_RIGHT, KMOD_RALT)}},
        {"Alt+Del", {press(SDLK_DELETE, KMOD_LALT)}},
        {"keypad 8, Num Lock on", {press(SDLK_KP_8, KMOD_NUM), typed("8")}},
        {"keypad 2, Num Lock on", {press(SDLK_KP_2, KMOD_NUM), typed("2")}},
        {"keypad 0, Num Lock on", {press(SDLK_KP_0, KMOD_NUM), typed("0")}},
        {"keypad ., Num Lock on", {press(SDLK_KP_PERIOD, KMOD_NUM), typed(".")}},
        {"keypad 8, Num Lock off", {press(SDLK_KP_8)}},
        {"keypad 2, Num Lock off", {press(SDLK_KP_2)}},
        {"keypad 0, Num Lock off", {press(SDLK_KP_0)}},
        {"keypad ., Num Lock off", {press(SDLK_KP_PERIOD)}},
        {"keypad 5, Num Lock off", {press(SDLK_KP_5)}},
        {"Shift+keypad 8, Num Lock off", {press(SDLK_KP_8, KMOD_LSHIFT)}},
        {"Shift+keypad 0, Num Lock off", {press(SDLK_KP_0, KMOD_LSHIFT)}},
        {"Shift+keypad ., Num Lock off", {press(SDLK_KP_PERIOD, KMOD_LSHIFT)}},
        {"Shift+keypad 8, Num Lock on", {press(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT)}},
        {"Shift+keypad 0, Num Lock on", {press(SDLK_KP_0, KMOD_NUM | KMOD_LSHIFT)}},
        {"Esc", {press(SDLK_ESCAPE)}},
        {"Enter", {press(SDLK_RETURN)}},
        {"keypad Enter", {press(SDLK_KP_ENTER)}},
        {"Space", {press(SDLK_SPACE), typed(" ")}},
        {"Backspace", {press(SDLK_BACKSPACE)}},
        {"Tab", {press(SDLK_TAB)}},
        {"8", {press(SDLK_8), typed("8")}},
        {"H", {press(SDLK_h, KMOD_LSHIFT), typed("H")}},
        {"h", {press(SDLK_h), typed("h")}},
        {"?", {press(SDLK_SLASH, KMOD_LSHIFT), typed("?")}},
        {"Alt+Space", {press(SDLK_SPACE, KMOD_LALT), typed(" ")}},
        {"Ctrl+Space", {press(SDLK_SPACE, KMOD_LCTRL)}},
        {"Ctrl+J", {press(SDLK_j, KMOD_LCTRL)}},
        {"Ctrl+Enter", {press(SDLK_RETURN, KMOD_LCTRL)}},
        {"Ctrl+[", {press(SDLK_LEFTBRACKET, KMOD_LCTRL)}},
        {"Ctrl+0", {press(SDLK_0, KMOD_LCTRL), typed("0")}},
        {"Ctrl+.", {press(SDLK_PERIOD, KMOD_LCTRL), typed(".")}},
        {"Ctrl+S", {press(SDLK_s, KMOD_LCTRL)}},
        {"Ctrl+C", {press(SDLK_c, KMOD_LCTRL)}},
        {"Ctrl+Break", {press(SDLK_PAUSE, KMOD_LCTRL)}},
        {"Alt+H", {press(SDLK_h, KMOD_LALT), typed("h")}},
        {"Alt+8", {press(SDLK_8, KMOD_LALT), typed("8")}},
        {"Alt+Esc", {press(SDLK_ESCAPE, KMOD_LALT)}},
        {"Alt+Enter", {press(SDLK_RETURN, KMOD_LALT)}},
        {"Alt+Backspace", {press(SDLK_BACKSPACE, KMOD_LALT)}},
    };
    // The prefixes have to spell the table's row names, as in "Shift+F11"; the empty one gives the
    // plain key.
    const std::pair<const char*, Uint16> modifiers[] = {
        {"", KMOD_NONE}, {"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}, {"Alt+", KMOD_LALT}};
    // Adds 4 x 12 = 48 rows. SDL's codes for F1 to F12 follow one another, so n = 11 gives SDLK_F1
    // + 10, which is SDLK_F11. F13 does not continue the run, so the loop cannot simply be made
    // longer.
    for (auto [name, mod] : modifiers)
        for (int n = 1; n <= 12; ++n)
            cases.push_back({name + ("F" + std::to_string(n)), {press(SDLK_F1 + n - 1, mod)}});

    std::vector<pc_keys::Result> results;
    // Uses the default of the right Alt as AltGr; Alt+Right is the one row here pressed with the
    // right Alt, and as an arrow it types no character.
    for (const Case& c : cases)
        results.push_back({c.row, "SDL events", notation(through(c.events))});
    // The first text has to be the very words notation() returns for toggleFullScreen.
    const pc_keys::Difference fullScreen{"full screen", "the window's full-screen key"};
    // The rows where the window departs from the PC: Alt+Enter, and F11 plain or with each of the
    // three modifiers from the loop above. A new full-screen key needs its row added here.
    pc_keys::expectRows(results, {{"Alt+Enter", fullScreen},
                                  {"F11", fullScreen},
                                  {"Shift+F11", fullScreen},
                                  {"Ctrl+F11", fullScreen},
                                  {"Alt+F11", fullScreen}});
}

}  // namespace
}  // namespace crawlie
