// The key and pad tables where no front end's key test reaches them: the
// main block with Shift, the keypad's operators and Enter with Ctrl and
// Alt, keypad 5 with each modifier, names no key has, and the stick's edge.
// The table of PC keys itself is checked through every front end.
#include <gtest/gtest.h>

#include "console/pc/key_texts.h"
#include "game/controls.h"

namespace crawlie {
namespace {

// Keeps the tables below short. The numbers are the PC's scan codes in decimal: 72, 75, 77 and 80
// are the up, left, right and down arrows.
std::string ext(int scanCode) { return extendedKey(scanCode); }

// Runs a table of key, held modifiers and expected text through both lookups. The rows with two
// modifiers fix which one wins: Ctrl over Shift for a letter, Alt over Ctrl.
TEST(KeyTable, KeysAndModifiersNoFrontEndsTableCovers) {
    // An empty `gives` means the key types nothing with those modifiers; `what` just names the row
    // when it fails.
    struct Case {
        const char* what;
        int key;
        Held held;
        std::string gives;
    };
    // Each of these holds one modifier; rows that need two, or Num Lock, build their own Held in
    // place.
    const Held shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};
    const Case cases[] = {
        {"Shift+a", 'a', shift, "A"},
        {"Shift+1", '1', shift, "!"},
        {"Shift+/", '/', shift, "?"},
        {"Shift+Space", ' ', shift, " "},
        {"Ctrl+Shift+a", 'a', {.shift = true, .ctrl = true}, "\x01"},
        {"Ctrl+Alt+a is Alt+a", 'a', {.ctrl = true, .alt = true}, ext(30)},
        {"Ctrl+Esc", 0x1b, ctrl, "\x1b"},
        {"Ctrl+Tab", '\t', ctrl, "\t"},
        {"Alt+Tab", '\t', alt, ext(165)},
        {"Ctrl+Backspace", '\b', ctrl, "\x7f"},
        {"keypad Enter with Ctrl", pc_key::kKeypadEnter, ctrl, "\n"},
        {"keypad Enter with Alt", pc_key::kKeypadEnter, alt, ext(28)},
        {"keypad +", pc_key::kKeypadPlus, {}, "+"},
        {"keypad / with Shift", pc_key::kKeypadSlash, shift, "/"},
        {"keypad * with Ctrl", pc_key::kKeypadTimes, ctrl, ""},
        {"keypad - with Alt", pc_key::kKeypadMinus, alt, ""},
        {"keypad 5, Num Lock on", pc_key::kKeypad0 + 5, {.numLock = true}, "5"},
        {"Ctrl+keypad 5", pc_key::kKeypad0 + 5, ctrl, ext(143)},
        {"Ctrl+keypad 5, Num Lock on",
         pc_key::kKeypad0 + 5,
         {.ctrl = true, .numLock = true},
         ext(143)},
        {"Alt+keypad 5", pc_key::kKeypad0 + 5, alt, ""},
        {"Alt+keypad 8", pc_key::kKeypad0 + 8, alt, ext(152)},
        {"keypad 7, Num Lock off", pc_key::kKeypad0 + 7, {}, ext(71)},
        {"keypad 3 with Shift, Num Lock on",
         pc_key::kKeypad0 + 3,
         {.shift = true, .numLock = true},
         ext(81)},
        {"F12 with Ctrl and Shift", pc_key::kLast, {.shift = true, .ctrl = true}, ext(138)},
        {"no key: 0", 0, {}, ""},
        {"no key: a control code", '\n', {}, ""},
        {"no key: DEL", 0x7f, {}, ""},
        {"no key: past the function keys", pc_key::kLast + 1, {}, ""},
        {"no key: a number below the grey keys", 255, alt, ""},
    };
    // Num Lock turns keypad 5 into the digit, but Ctrl overrides it (143 either way), and Shift
    // undoes it: keypad 3 with both gives 81, as with Num Lock off.
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeyText(c.key, c.held), c.gives) << c.what;
        // The number form must agree with the text form. For the rows that type nothing this
        // demands -1, which is what keyNumber gives for an empty text.
        EXPECT_EQ(pcKeyNumber(c.key, c.held), keyNumber(c.gives)) << c.what;
    }
}

// withAlt starts from a key's finished text instead of its key and modifiers, yet has to land on
// the same results as the table above: 72 becomes 152 like Alt+keypad 8, and 76 becomes empty like
// Alt+keypad 5. A text with no Alt form of its own, such as 74, comes back unchanged.
TEST(KeyTable, AltWithAKeyAlreadyDecoded) {
    EXPECT_EQ(withAlt(ext(76)), "") << "keypad 5: Alt with the keypad types by number";
    EXPECT_EQ(withAlt(ext(72)), ext(152));
    EXPECT_EQ(withAlt(ext(74)), ext(74)) << "keypad - is no grey key";
    EXPECT_EQ(withAlt(ext(59)), ext(104));
}

TEST(KeyTable, KeyNumbersAndTextsBothWays) {
    // The explicit std::string matters: a braced list in a range-for needs elements of one type,
    // and ext() returns a string.
    for (const std::string& text : {std::string("a"), std::string("\x1b"), ext(72), ext(165)})
        EXPECT_EQ(keyTextOf(keyNumber(text)), text);
    // Empty text and -1 stand for "no key" in both directions.
    EXPECT_EQ(keyNumber(""), -1);
    EXPECT_EQ(keyTextOf(-1), "");
    // An extended key's number is 256 plus its scan code, here 332, so it lies above every
    // single-byte value.
    EXPECT_EQ(keyNumber(ext(76)), 256 + 76);
}

// A button without a meaning gives the empty text, whether it is a named one or a number outside
// the enum.
TEST(PadTable, ButtonsOutsideTheLayoutAndTheStickAtItsEdge) {
    const PadMeaning& pad = kPadControls;
    EXPECT_EQ(padKey(pad, PadButton::west), "");
    EXPECT_EQ(padKey(pad, PadButton::home), "");
    EXPECT_EQ(padKey(pad, static_cast<PadButton>(17)), "") << "past the standard layout";
    EXPECT_EQ(padKey(pad, static_cast<PadButton>(1000)), "");
    // The threshold is strict: 0.5 gives nothing, 0.51 already steers right.
    EXPECT_EQ(stickKey(pad, 0.5, 0), "") << "half its travel is not yet past it";
    EXPECT_EQ(stickKey(pad, 0.51, 0), ext(77));
    // With both axes past the edge the larger one decides, and a tie goes to x, so (-0.6, 0.6) is
    // left and not down.
    EXPECT_EQ(stickKey(pad, -0.6, 0.6), ext(75)) << "as far either way: along x";
    EXPECT_EQ(stickKey(pad, 0.2, -0.9), ext(72));
    // Positive y is down, negative y is up.
    EXPECT_EQ(stickKey(pad, 0, 0.9), ext(80));
    EXPECT_EQ(stickKeyNumber(pad, 0, 0), -1);
}

TEST(PadTable, TheHelpAndTheKeysLineSayTheSameButtons) {
    const std::string help = padHelpLines();
    const std::string line = padKeysLine();
    EXPECT_EQ(line,
              "Pad: d-pad or stick steer \u00b7 LB/RB turn \u00b7 A SPACE \u00b7 Start ENTER "
              "\u00b7 B or Back ESC \u00b7 Y ?");
    // The blanks between button and meaning are part of the match, so a change to the help's
    // column width fails here too.
    EXPECT_NE(help.find("  D-pad, left stick  steer, as the arrows\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  Y                  ?\n"), std::string::npos) << help;
}

// While a pad is there, the keys line names the buttons that do something
// at the game's moment, and no others.
TEST(PadTable, TheKeysLineNamesTheButtonsThatWorkAtEachMoment) {
    // The continue prompt and the exit question share one pad text, while the keyboard's line
    // words them differently.
    const std::pair<KeysNow, const char*> cases[] = {
        {KeysNow::title, "Pad: A SPACE \u00b7 B or Back ESC \u00b7 Y ?"},
        {KeysNow::instructions, "Pad: A SPACE \u00b7 B or Back ESC"},
        {KeysNow::play, "Pad: d-pad or stick steer \u00b7 LB/RB turn \u00b7 A SPACE"},
        {KeysNow::paused, "Pad: paused \u00b7 A goes on (the d-pad also steers)"},
        {KeysNow::continuePrompt, "Pad: A SPACE \u00b7 B or Back ESC"},
        {KeysNow::exitQuestion, "Pad: A SPACE \u00b7 B or Back ESC"},
        {KeysNow::gameOver, "Pad: Start ENTER \u00b7 B or Back ESC"},
    };
    for (auto [moment, line] : cases)
        EXPECT_EQ(padKeysLine(moment), line) << static_cast<int>(moment);
}

// Without a pad, the keys line names the keyboard's keys that work at the
// moment, each in brackets.
TEST(KeyboardKeysLine, NamesTheKeysThatWorkAtEachMoment) {
    // These texts are matched whole, so rewording a line or changing its separators means updating
    // its row.
    const std::pair<KeysNow, const char*> cases[] = {
        {KeysNow::title, "[SPACE] play \u00b7 [?] or [/] instructions \u00b7 [ESC] exit"},
        {KeysNow::instructions, "[SPACE] go on \u00b7 [ESC] exit"},
        {KeysNow::play,
         "[\u2191 \u2192 \u2193 \u2190] or keypad steer \u00b7 [Ins]/[Del] turn \u00b7 [SPACE] pause"},
        {KeysNow::paused, "Paused: any key goes on"},
        {KeysNow::continuePrompt, "[SPACE] try the world again \u00b7 [ESC] leave"},
        {KeysNow::exitQuestion, "[SPACE] play \u00b7 [ESC] exit"},
        {KeysNow::gameOver, "[ENTER] new game \u00b7 [ESC] leave"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (auto [moment, line] : cases)
        EXPECT_STREQ(keyboardKeysLine(moment), line) << static_cast<int>(moment);
}

}  // namespace
}  // namespace crawlie
