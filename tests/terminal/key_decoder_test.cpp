// The key decoder fed the byte sequences real terminals send: cursor keys
// in both modes, the keypad with Num Lock off and on (application mode too),
// modified keys of xterm, rxvt and st, Alt as ESC before a key, Esc once it
// has waited for the rest of a sequence, unknown sequences swallowed whole,
// and every sequence split at every byte.
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "tests/keys/pc_keys.h"

namespace crawlie {
namespace {

using Keys = std::vector<std::string>;

const std::string kUp = extendedKey(72), kDown = extendedKey(80), kRight = extendedKey(77),
                  kLeft = extendedKey(75), kIns = extendedKey(82), kDel = extendedKey(83),
                  kHome = extendedKey(71), kEnd = extendedKey(79), kPgUp = extendedKey(73),
                  kPgDn = extendedKey(81), kEsc = "\x1b";
// The PC's codes for Ctrl and Alt with the grey keys, and Alt with others.
const std::string kCtrlUp = extendedKey(141), kCtrlDown = extendedKey(145),
                  kCtrlLeft = extendedKey(115), kCtrlRight = extendedKey(116),
                  kCtrlIns = extendedKey(146), kCtrlDel = extendedKey(147),
                  kCtrlHome = extendedKey(119), kCtrlPgUp = extendedKey(132),
                  kAltUp = extendedKey(152), kAltDown = extendedKey(160),
                  kAltRight = extendedKey(157), kAltIns = extendedKey(162),
                  kAltDel = extendedKey(163), kAltEsc = extendedKey(1);
std::string alt(int scanCode) { return extendedKey(scanCode); }

// Each chunk is one read, the next coming before the Esc wait is over;
// after the last, the wait runs out.
Keys decodeReads(std::initializer_list<std::string_view> chunks,
                 const std::vector<KeyString>& entry = {}) {
    KeyDecoder decoder(entry);
    Keys keys;
    for (auto chunk : chunks) decoder.feed(chunk, keys);
    decoder.elapsed(KeyDecoder::kEscapeWait, keys);
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
    // When the first ESC comes in a read of its own: other keys (Alt is
    // only an ESC and a key that come together).
    std::optional<Keys> escAlone = std::nullopt;
};

std::string printable(const Keys& keys) {
    std::string out;
    for (const auto& key : keys) {
        out += "[";
        for (unsigned char c : key)
            out += c >= 32 && c < 127 ? std::string(1, c) : "\\" + std::to_string(c);
        out += "]";
    }
    return out;
}

// Whole in one read, then split in two at every byte.
void expectCases(const std::vector<Case>& cases, const std::vector<KeyString>& entry = {}) {
    for (const auto& c : cases) {
        Keys got = decodeReads({c.bytes}, entry);
        EXPECT_EQ(got, c.keys) << c.name << ": got " << printable(got) << ", wanted "
                               << printable(c.keys);
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            std::string_view bytes = c.bytes;
            Keys split = decodeReads({bytes.substr(0, at), bytes.substr(at)}, entry);
            const Keys& want = at == 1 && c.bytes[0] == '\x1b' && c.escAlone ? *c.escAlone : c.keys;
            EXPECT_EQ(split, want) << c.name << " split after byte " << at << ": got "
                                   << printable(split) << ", wanted " << printable(want);
        }
    }
}

TEST(KeyDecoder, CursorKeysInNormalAndApplicationMode) {
    expectCases({
        {"CSI up", "\x1b[A", {kUp}},
        {"CSI down", "\x1b[B", {kDown}},
        {"CSI right", "\x1b[C", {kRight}},
        {"CSI left", "\x1b[D", {kLeft}},
        {"SS3 up", "\x1bOA", {kUp}},
        {"SS3 down", "\x1bOB", {kDown}},
        {"SS3 right", "\x1bOC", {kRight}},
        {"SS3 left", "\x1bOD", {kLeft}},
        {"held key, several in one read", "\x1b[A\x1b[A\x1b[C", {kUp, kUp, kRight}},
    });
}

// Shift leaves a grey key as it is; Ctrl and Alt make keys of their own,
// which the game does not steer by.
TEST(KeyDecoder, ModifiedKeysOfXtermRxvtAndSt) {
    expectCases({
        {"xterm Shift+up", "\x1b[1;2A", {kUp}},
        {"xterm Ctrl+left", "\x1b[1;5D", {kCtrlLeft}},
        {"xterm Ctrl+Shift+up", "\x1b[1;6A", {kCtrlUp}},
        {"xterm Alt+right", "\x1b[1;3C", {kAltRight}},
        {"xterm Meta+down", "\x1b[1;9B", {kAltDown}},
        {"xterm Ctrl+Home", "\x1b[1;5H", {kCtrlHome}},
        {"old xterm Ctrl+up", "\x1bO5A", {kCtrlUp}},
        {"xterm Ctrl+Ins", "\x1b[2;5~", {kCtrlIns}},
        {"xterm Ctrl+Del", "\x1b[3;5~", {kCtrlDel}},
        {"xterm Alt+Del", "\x1b[3;3~", {kAltDel}},
        {"rxvt Shift+Ins", "\x1b[2$", {kIns}},
        {"rxvt Ctrl+Del", "\x1b[3^", {kCtrlDel}},
        {"rxvt Ctrl+Shift+Del", "\x1b[3@", {kCtrlDel}},
        {"rxvt Shift+PgUp", "\x1b[5$", {kPgUp}},
        {"rxvt keys after a $ are kept", "\x1b[2$x8", {kIns, "x", "8"}},
        {"rxvt Shift+F11", "\x1b[23$q", {extendedKey(135), "q"}},
        {"rxvt Shift+up", "\x1b[a", {kUp}},
        {"rxvt Shift+right", "\x1b[c", {kRight}},
        {"rxvt Ctrl+left", "\x1bOd", {kCtrlLeft}},
        {"rxvt Ctrl+down", "\x1bOb", {kCtrlDown}},
        {"rxvt Alt+up", "\x1b\x1b[A", {kAltUp}, Keys{kEsc, kUp}},
        {"rxvt Alt+Ins", "\x1b\x1b[2~", {kAltIns}, Keys{kEsc, kIns}},
        {"st Insert", "\x1b[4h", {kIns}},
        {"st Delete", "\x1b[P", {kDel}},
        {"st Shift+Insert", "\x1b[4l", {kIns}},
        {"st Ctrl+Insert", "\x1b[L", {kCtrlIns}},
        {"st Ctrl+Delete, no mouse report", "\x1b[Mabc", {kCtrlDel, "a", "b", "c"}},
        {"st Shift+Delete", "\x1b[2K", {kDel}},
    });
}

// ESC and a key that come together are Alt held with that key.
TEST(KeyDecoder, AltWithAKey) {
    expectCases({
        {"Alt+h", "\x1bh", {alt(35)}, Keys{kEsc, "h"}},
        {"Alt+Shift+h", "\x1bH", {alt(35)}, Keys{kEsc, "H"}},
        {"Alt+q", "\x1bq", {alt(16)}, Keys{kEsc, "q"}},
        {"Alt+m", "\x1bm", {alt(50)}, Keys{kEsc, "m"}},
        {"Alt+8",
         "\x1b"
         "8",
         {alt(127)},
         Keys{kEsc, "8"}},
        {"Alt+0",
         "\x1b"
         "0",
         {alt(129)},
         Keys{kEsc, "0"}},
        {"Alt+.", "\x1b.", {alt(52)}, Keys{kEsc, "."}},
        {"Alt+?", "\x1b?", {alt(53)}, Keys{kEsc, "?"}},
        {"Esc and space: the PC's Alt+Space is a space", "\x1b ", {kEsc, " "}},
        {"Alt+Enter", "\x1b\r", {alt(28)}, Keys{kEsc, "\r"}},
        {"Alt+Backspace", "\x1b\x7f", {alt(14)}, Keys{kEsc, "\b"}},
        {"Alt+Tab", "\x1b\t", {alt(165)}, Keys{kEsc, "\t"}},
        {"Alt+Ctrl+a", "\x1b\x01", {alt(30)}, Keys{kEsc, "\x01"}},
        {"Alt+Esc", "\x1b\x1b", {kAltEsc}, Keys{kEsc, kEsc}},
        {"Alt+[ alone", "\x1b[", {alt(26)}, Keys{kEsc, "["}},
        {"Alt+O alone", "\x1bO", {alt(24)}, Keys{kEsc, "O"}},
        {"Alt+keypad 0", "\x1b\x1bOp", {alt(129)}, Keys{kEsc, "0"}},
        {"Alt+F5", "\x1b\x1b[15~", {alt(108)}, Keys{kEsc, extendedKey(63)}},
        {"Alt with an unknown sequence dropped", "\x1b\x1b[99~", {}, Keys{kEsc}},
        {"Esc and a UTF-8 letter, dropped", "\x1b\xc3\xa9z", {kEsc, "z"}},
    });
}

// Where the terminal does not say that it sends Alt as ESC and a key, ESC
// is always the Esc key: Esc and a key typed fast, pasted or sent over a
// slow link come in one read.
TEST(KeyDecoder, EscAndAKeyWhereAltIsNoEscape) {
    auto decode = [](std::initializer_list<std::string_view> chunks) {
        KeyDecoder decoder({}, false);
        Keys keys;
        for (auto chunk : chunks) decoder.feed(chunk, keys);
        decoder.elapsed(KeyDecoder::kEscapeWait, keys);
        return keys;
    };
    // clang-format off
    const std::pair<std::string, Keys> cases[] = {
        {"\x1b ", {kEsc, " "}},
        {"\x1bh", {kEsc, "h"}},
        {"\x1bH", {kEsc, "H"}},
        {"\x1b\r", {kEsc, "\r"}},
        {"\x1b\x1b", {kEsc, kEsc}},
        {"\x1b\x1b\x1b", {kEsc, kEsc, kEsc}},
        {"\x1b\x1b[A", {kEsc, kUp}},
        {"\x1b[", {kEsc, "["}},
        {"\x1bO", {kEsc, "O"}},
        // The terminal's own sequences stay keys.
        {"\x1b[A", {kUp}},
        {"\x1b[1;3A", {kAltUp}},
        {"\x1bOp", {"0"}},
    };
    // clang-format on
    for (const auto& [bytes, want] : cases) {
        Keys got = decode({bytes});
        EXPECT_EQ(got, want) << printable({bytes}) << ": got " << printable(got);
    }
}

TEST(KeyDecoder, EditingBlockAndKeypadWithNumLockOff) {
    expectCases({
        {"Ins", "\x1b[2~", {kIns}},
        {"Del", "\x1b[3~", {kDel}},
        {"Home", "\x1b[H", {kHome}},
        {"End", "\x1b[F", {kEnd}},
        {"Home SS3", "\x1bOH", {kHome}},
        {"End SS3", "\x1bOF", {kEnd}},
        {"Home tilde", "\x1b[1~", {kHome}},
        {"End tilde", "\x1b[4~", {kEnd}},
        {"Home rxvt", "\x1b[7~", {kHome}},
        {"End rxvt", "\x1b[8~", {kEnd}},
        {"PgUp", "\x1b[5~", {kPgUp}},
        {"PgDn", "\x1b[6~", {kPgDn}},
        {"keypad 5 xterm", "\x1b[E", {extendedKey(76)}},
        {"keypad 5 console", "\x1b[G", {extendedKey(76)}},
        {"keypad 5 SS3", "\x1bOE", {extendedKey(76)}},
        {"Ctrl+keypad 5", "\x1b[1;5E", {extendedKey(143)}},
        {"Alt+keypad 5", "\x1b[1;3E", {}},
    });
}

TEST(KeyDecoder, KeypadWithNumLockOnInBothModes) {
    expectCases({
        {"plain digits and dot",
         "0123456789.",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."}},
        {"application 0..9",
         "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"application dot", "\x1bOn", {"."}},
        {"application Enter", "\x1bOM", {"\r"}},
        {"application operators", "\x1bOk\x1bOm\x1bOj\x1bOo", {"+", "-", "*", "/"}},
    });
}

TEST(KeyDecoder, OrdinaryKeys) {
    expectCases({
        {"capitals and letters", "ZaY", {"Z", "a", "Y"}},
        {"Enter as CR", "\r", {"\r"}},
        {"LF (Ctrl+J) is no Enter", "\n", {"\n"}},
        {"space", " ", {" "}},
        {"punctuation", "~!@[]O", {"~", "!", "@", "[", "]", "O"}},
        {"Backspace", "\x7f", {"\b"}},
        {"Tab", "\t", {"\t"}},
        {"UTF-8 letters dropped",
         "a\xc3\xa9"
         "b\xe2\x86\x91"
         "c",
         {"a", "b", "c"}},
        {"NUL (Ctrl+Space) as a space", std::string("\0x", 2), {" ", "x"}},
    });
}

TEST(KeyDecoder, EscOnceItHasWaitedForTheRestOfASequence) {
    expectCases({
        {"Esc alone", "\x1b", {kEsc}},
        {"Esc after a key", "y\x1b", {"y", kEsc}},
    });
    // A lone ESC followed by nothing: the Esc key once the wait is over, not before.
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.elapsed(KeyDecoder::kEscapeWait - 1, keys);
    EXPECT_TRUE(keys.empty());
    decoder.elapsed(KeyDecoder::kEscapeWait, keys);
    EXPECT_EQ(keys, Keys{kEsc});
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.elapsed(KeyDecoder::kEscapeWait * 10, keys);
    EXPECT_EQ(keys, Keys{kEsc}) << "given out once";

    // The rest in a later read, before the wait is over: the whole key.
    EXPECT_EQ(decodeReads({"\x1b", "[A"}), Keys{kUp});
    EXPECT_EQ(decodeReads({"\x1b", "O", "D"}), Keys{kLeft});
    // A key in a later read is no Alt: the Esc key, then the key.
    EXPECT_EQ(decodeReads({"\x1b", "h"}), (Keys{kEsc, "h"}));
    EXPECT_EQ(decodeReads({"\x1b", "\x1b[B"}), (Keys{kEsc, kDown}));
    EXPECT_EQ(decodeReads({"\x1b", "\x1b", "\x1b"}), (Keys{kEsc, kEsc, kEsc}));
    // Only an ESC that may be a key of its own waits; a sequence with
    // parameters has no end of its own and waits for its rest.
    KeyDecoder partial;
    partial.feed("\x1b[1;5", keys);
    EXPECT_FALSE(partial.waitingForMore());
    partial.elapsed(KeyDecoder::kEscapeWait * 10, keys);
    partial.feed("A", keys);
    EXPECT_EQ(keys, (Keys{kEsc, kCtrlUp}));
}

// The terminal type's own strings come first; Alt applies to them too.
TEST(KeyDecoder, TheEntrysOwnKeyStrings) {
    const std::vector<KeyString> ansi{{"\x1b[L", kIns}, {"\x1b[Q", kDel}, {"\x08", kLeft}};
    expectCases({{"entry Ins over st's Ctrl+Ins", "\x1b[L", {kIns}},
                 {"entry's own Del", "\x1b[Qx", {kDel, "x"}},
                 {"Alt with the entry's Ins", "\x1b\x1b[L", {kAltIns}, Keys{kEsc, kIns}},
                 {"the built-in table still holds", "\x1b[A\x1b[4h", {kUp, kIns}},
                 {"a string without ESC is not taken", "\x08", {"\b"}}},
                ansi);
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    expectCases({
        {"no function key 16", "\x1b[16~", {}},
        {"xterm F1 with a parameter but no modifier", "\x1b[2P", {}},
        {"console F6 is no letter", "\x1b[[F", {}},
        {"SGR mouse", "\x1b[<0;12;7M\x1b[<0;12;7m", {}},
        {"focus in/out", "\x1b[I\x1b[O", {}},
        {"private report", "\x1b[?1;2c", {}},
        {"unknown final with params", "\x1b[12;40R", {}},
        {"overlong parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12A", {}},
        {"unknown SS3", "\x1bOz", {}},
        {"keys around a dropped one", "a\x1b[200~b", {"a", "b"}},
        {"broken by a control byte", "\x1b[12\rx", {"\r", "x"}},
        {"broken by Esc", "\x1b[12\x1b[B", {kDown}},
    });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    EXPECT_EQ(decodeReads({"\x1b[", "A"}), Keys{kUp});
    EXPECT_EQ(decodeReads({"\x1bO", "D"}), Keys{kLeft});
    EXPECT_EQ(decodeReads({"\x1b[", "3", "~"}), Keys{kDel});
    EXPECT_EQ(decodeReads({"x\x1b[1", "5~y"}), (Keys{"x", extendedKey(63), "y"}));
    EXPECT_EQ(decodeReads({"\x1b[<0;1", "2;7M", "q"}), Keys{"q"});
    EXPECT_EQ(decodeReads({"\x1b[2", "$", "x"}), (Keys{kIns, "x"}));
}

TEST(KeyDecoder, RandomBytesOnlyGiveKnownKeys) {
    // Every key the decoder can give: Enter is always CR, Backspace always
    // code 8, and DEL never reaches the game as itself. Extended keys are
    // the grey keys, their Ctrl and Alt forms, the function keys with every
    // modifier and Alt with a character key: none is Ctrl or Alt with
    // another key's code.
    std::set<std::string> known{"\b", "\r", "\n"};
    for (int code = 59; code <= 68; ++code) known.insert(extendedKey(code));
    for (int code = 84; code <= 113; ++code) known.insert(extendedKey(code));
    for (int code = 133; code <= 140; ++code) known.insert(extendedKey(code));
    for (int code :
         {1,   14,  28,  57,  165, 71,  72,  73,  75,  77,  79,  80,  81,  82,  83,  119, 141, 132,
          115, 116, 117, 145, 118, 146, 147, 151, 152, 153, 155, 157, 159, 160, 161, 162, 163})
        known.insert(extendedKey(code));
    for (int code = 16; code <= 53; ++code) known.insert(extendedKey(code));
    for (int code = 120; code <= 131; ++code) known.insert(extendedKey(code));
    for (int c = 1; c < 127; ++c)
        if (c != '\b') known.insert(std::string(1, static_cast<char>(c)));
    const std::string alphabet = "\x1b[O;0123456789~ABCDHFMnpqy<\r\x7f\xc3\xa9 az";
    std::mt19937 random(2024);
    for (int round = 0; round < 2000; ++round) {
        KeyDecoder decoder;
        Keys keys;
        for (int chunk = 0; chunk < 4; ++chunk) {
            std::string bytes;
            int length = random() % 12;
            for (int i = 0; i < length; ++i)
                bytes += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                           : alphabet[random() % alphabet.size()];
            decoder.feed(bytes, keys);
            if (random() % 2) decoder.elapsed(KeyDecoder::kEscapeWait, keys);
        }
        decoder.elapsed(KeyDecoder::kEscapeWait, keys);
        for (const auto& key : keys) ASSERT_TRUE(known.count(key)) << printable({key});
    }
}

// Every key of the PC's table in the forms terminals send it: xterm's, rxvt's,
// st's and the Linux console's.
TEST(KeyDecoder, ThePcsKeysAsTerminalsSendThem) {
    struct Case {
        std::string row;
        std::vector<std::string> forms;
    };
    std::vector<Case> cases = {
        {"Up", {"\x1b[A", "\x1bOA"}},
        {"Down", {"\x1b[B", "\x1bOB"}},
        {"Left", {"\x1b[D", "\x1bOD"}},
        {"Right", {"\x1b[C", "\x1bOC"}},
        {"Ins", {"\x1b[2~", "\x1b[4h"}},
        {"Del", {"\x1b[3~", "\x1b[P"}},
        {"Home", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}},
        {"End", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}},
        {"PgUp", {"\x1b[5~"}},
        {"PgDn", {"\x1b[6~"}},
        {"Shift+Up", {"\x1b[1;2A", "\x1b[a"}},
        {"Shift+Down", {"\x1b[1;2B", "\x1b[b"}},
        {"Shift+Left", {"\x1b[1;2D", "\x1b[d"}},
        {"Shift+Right", {"\x1b[1;2C", "\x1b[c"}},
        {"Shift+Ins", {"\x1b[2;2~", "\x1b[2$", "\x1b[4l"}},
        {"Shift+Del", {"\x1b[3;2~", "\x1b[3$", "\x1b[2K"}},
        {"Ctrl+Up", {"\x1b[1;5A", "\x1bO5A", "\x1bOa"}},
        {"Ctrl+Down", {"\x1b[1;5B", "\x1bOb"}},
        {"Ctrl+Left", {"\x1b[1;5D", "\x1bOd"}},
        {"Ctrl+Right", {"\x1b[1;5C", "\x1bOc"}},
        {"Ctrl+Ins", {"\x1b[2;5~", "\x1b[2^", "\x1b[L"}},
        {"Ctrl+Del", {"\x1b[3;5~", "\x1b[3^", "\x1b[M"}},
        {"Ctrl+Home", {"\x1b[1;5H", "\x1b[7^"}},
        {"Ctrl+PgUp", {"\x1b[5;5~", "\x1b[5^"}},
        {"Ctrl+Shift+Up", {"\x1b[1;6A"}},
        {"Alt+Up", {"\x1b[1;3A", "\x1b[1;9A", "\x1b\x1b[A"}},
        {"Alt+Right", {"\x1b[1;3C", "\x1b\x1bOC"}},
        {"Alt+Del", {"\x1b[3;3~", "\x1b\x1b[3~"}},
        {"keypad 8, Num Lock on", {"8", "\x1bOx"}},
        {"keypad 2, Num Lock on", {"2", "\x1bOr"}},
        {"keypad 0, Num Lock on", {"0", "\x1bOp"}},
        {"keypad ., Num Lock on", {".", "\x1bOn"}},
        {"keypad 8, Num Lock off", {"\x1b[A", "\x1bOA"}},
        {"keypad 2, Num Lock off", {"\x1b[B", "\x1bOB"}},
        {"keypad 0, Num Lock off", {"\x1b[2~"}},
        {"keypad ., Num Lock off", {"\x1b[3~"}},
        {"keypad 5, Num Lock off", {"\x1b[E", "\x1b[G", "\x1bOE"}},
        {"Shift+keypad 8, Num Lock off", {"8"}},
        {"Shift+keypad 0, Num Lock off", {"0"}},
        {"Shift+keypad ., Num Lock off", {"."}},
        {"Shift+keypad 8, Num Lock on", {"\x1b[1;2A"}},
        {"Shift+keypad 0, Num Lock on", {"\x1b[2;2~"}},
        {"Esc", {"\x1b"}},
        {"Enter", {"\r"}},
        {"keypad Enter", {"\r", "\x1bOM"}},
        {"Space", {" "}},
        {"Backspace", {"\x7f", "\x08"}},
        {"Tab", {"\t"}},
        {"8", {"8"}},
        {"H", {"H"}},
        {"h", {"h"}},
        {"?", {"?"}},
        {"Alt+Space", {"\x1b "}},
        {"Ctrl+Space", {std::string(1, '\0')}},
        {"Ctrl+J", {"\n"}},
        {"Ctrl+Enter", {"\r"}},
        {"Ctrl+[", {"\x1b"}},
        {"Ctrl+0", {"0"}},
        {"Ctrl+.", {"."}},
        {"Ctrl+S", {"\x13"}},
        {"Alt+H", {"\x1bh", "\x1bH"}},
        {"Alt+8",
         {"\x1b"
          "8"}},
        {"Alt+Esc", {"\x1b\x1b"}},
        {"Alt+Enter", {"\x1b\r"}},
        {"Alt+Backspace", {"\x1b\x7f"}},
    };
    // Function keys: xterm's ESC O P and ESC [ 15 ~ with ;2 to ;9, rxvt's
    // ESC [ 11 ~ with $ and ^, the Linux console's ESC [ [ A.
    const int tilde[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    const int shiftedTilde[] = {0, 0, 25, 26, 28, 29, 31, 32, 33, 34, 0, 0};
    for (int n = 1; n <= 12; ++n) {
        std::string f = "F" + std::to_string(n);
        std::string number = std::to_string(tilde[n - 1]);
        auto xterm = [&](int modifier) {
            std::string m = modifier ? ";" + std::to_string(modifier) : "";
            if (n > 4) return "\x1b[" + number + m + "~";
            char letter = static_cast<char>('P' + n - 1);
            return modifier ? "\x1b[1" + m + letter : std::string("\x1bO") + letter;
        };
        Case plain{f, {xterm(0), "\x1b[" + number + "~"}};
        if (n <= 5) plain.forms.push_back(std::string("\x1b[[") + static_cast<char>('A' + n - 1));
        Case shift{"Shift+" + f, {xterm(2)}};
        if (n <= 4) shift.forms.push_back(std::string("\x1bO2") + static_cast<char>('P' + n - 1));
        if (shiftedTilde[n - 1])
            shift.forms.push_back("\x1b[" + std::to_string(shiftedTilde[n - 1]) + "~");
        if (n >= 11) shift.forms.push_back("\x1b[" + number + "$");
        Case ctrl{"Ctrl+" + f, {xterm(5), xterm(6), "\x1b[" + number + "^"}};
        Case alt{"Alt+" + f, {xterm(3), xterm(9), "\x1b\x1b[" + number + "~"}};
        for (Case* c : {&plain, &shift, &ctrl, &alt}) cases.push_back(*c);
    }

    std::vector<pc_keys::Result> results;
    for (const Case& c : cases)
        for (const std::string& bytes : c.forms)
            results.push_back({c.row, printable({bytes}), pc_keys::notation(decodeReads({bytes}))});
    pc_keys::expectRows(
        results,
        {{"Ctrl+Enter", {"13", "terminals send Ctrl+Enter as Enter"}},
         {"Alt+Space",
          {"27 32", "terminals send Alt+Space as Esc and Space come over a slow link"}},
         {"Ctrl+0", {"48", "terminals send Ctrl+0 as 0"}},
         {"Ctrl+.", {"46", "terminals send Ctrl+. as ."}}},
        {{"Ctrl+C",
          "the terminal's driver makes it SIGINT, which ends the game (game_signals_test)"},
         {"Ctrl+Break", "terminals send nothing for it"}});
}

}  // namespace
}  // namespace crawlie
