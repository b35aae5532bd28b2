// The key decoder fed the byte sequences real terminals send: cursor keys
// in both modes, the keypad with Num Lock off and on (application mode too),
// Esc with no delay, unknown sequences swallowed whole, and split reads.
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace crawlie {
namespace {

using Keys = std::vector<std::string>;

const std::string kUp = extendedKey(72), kDown = extendedKey(80), kRight = extendedKey(77),
                  kLeft = extendedKey(75), kIns = extendedKey(82), kDel = extendedKey(83),
                  kHome = extendedKey(71), kEnd = extendedKey(79), kPgUp = extendedKey(73),
                  kPgDn = extendedKey(81), kEsc = "\x1b";

// Each chunk is one read; the decoder is told after each that nothing else waits.
Keys decodeReads(std::initializer_list<std::string_view> chunks) {
    KeyDecoder decoder;
    Keys keys;
    for (auto chunk : chunks) decoder.decodeChunk(chunk, keys);
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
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

void expectCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        Keys got = decodeReads({c.bytes});
        EXPECT_EQ(got, c.keys) << c.name << ": got " << printable(got) << ", wanted "
                               << printable(c.keys);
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
        {"Shift+up", "\x1b[1;2A", {kUp}},
        {"Ctrl+left", "\x1b[1;5D", {kLeft}},
        {"held key, several in one read", "\x1b[A\x1b[A\x1b[C", {kUp, kUp, kRight}},
    });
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
        {"keypad 5 xterm", "\x1b[E", {}},
        {"keypad 5 console", "\x1b[G", {}},
        {"keypad 5 SS3", "\x1bOE", {}},
        {"Ctrl+Del", "\x1b[3;5~", {kDel}},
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
        {"Enter as LF", "\n", {"\r"}},
        {"space", " ", {" "}},
        {"punctuation", "~!@[]O", {"~", "!", "@", "[", "]", "O"}},
        {"Backspace", "\x7f", {"\b"}},
        {"Tab", "\t", {"\t"}},
        {"UTF-8 letters dropped",
         "a\xc3\xa9"
         "b\xe2\x86\x91"
         "c",
         {"a", "b", "c"}},
        {"NUL dropped", std::string("\0x", 2), {"x"}},
    });
}

TEST(KeyDecoder, EscIsRecognisedAtTheEndOfARead) {
    expectCases({
        {"Esc alone", "\x1b", {kEsc}},
        {"Esc after a key", "y\x1b", {"y", kEsc}},
        {"Esc twice", "\x1b\x1b", {kEsc, kEsc}},
        {"Esc then a letter (Alt+key)", "\x1bq", {kEsc, "q"}},
        {"Esc then Enter", "\x1b\r", {kEsc, "\r"}},
        {"Esc then an arrow", "\x1b\x1b[A", {kEsc, kUp}},
    });
    // Nothing is withheld waiting for more: the Esc is there after the first read.
    KeyDecoder decoder;
    Keys keys;
    decoder.decodeChunk("\x1b", keys);
    EXPECT_EQ(keys, Keys{kEsc});
    decoder.decodeChunk("[A", keys);  // a later read is no longer part of it
    EXPECT_EQ(keys, (Keys{kEsc, "[", "A"}));
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    expectCases({
        {"F5", "\x1b[15~", {}},
        {"F12", "\x1b[24~", {}},
        {"F1 SS3", "\x1bOP", {}},
        {"F1 console", "\x1b[[A", {}},
        {"SGR mouse", "\x1b[<0;12;7M\x1b[<0;12;7m", {}},
        {"X10 mouse", "\x1b[M !!", {}},
        {"focus in/out", "\x1b[I\x1b[O", {}},
        {"private report", "\x1b[?1;2c", {}},
        {"unknown final with params", "\x1b[12;40R", {}},
        {"overlong parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12A", {}},
        {"unknown SS3", "\x1bOz", {}},
        {"keys around a dropped one", "a\x1b[17~b", {"a", "b"}},
        {"broken by a control byte", "\x1b[12\rx", {"\r", "x"}},
        {"broken by Esc", "\x1b[12\x1b[B", {kDown}},
    });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    EXPECT_EQ(decodeReads({"\x1b[", "A"}), Keys{kUp});
    EXPECT_EQ(decodeReads({"\x1bO", "D"}), Keys{kLeft});
    EXPECT_EQ(decodeReads({"\x1b[", "3", "~"}), Keys{kDel});
    EXPECT_EQ(decodeReads({"x\x1b[1", "5~y"}), (Keys{"x", "y"}));
    EXPECT_EQ(decodeReads({"\x1b[<0;1", "2;7M", "q"}), Keys{"q"});
    EXPECT_EQ(decodeReads({"\x1b[M", " !", "!z"}), Keys{"z"});
    // Without an end-of-read, even a lone Esc waits for what follows.
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    decoder.feed("[C", keys);
    EXPECT_EQ(keys, Keys{kRight});
}

TEST(KeyDecoder, RandomBytesOnlyGiveKnownKeys) {
    // Every key the decoder can give: Enter is always CR, Backspace always
    // code 8, and neither LF nor DEL ever reaches the game as itself.
    std::set<std::string> known{kUp,   kDown, kRight, kLeft, kIns, kDel,
                                kHome, kEnd,  kPgUp,  kPgDn, "\b", "\r"};
    for (int c = 1; c < 127; ++c)
        if (c != '\n' && c != '\b') known.insert(std::string(1, static_cast<char>(c)));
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
            if (random() % 2)
                decoder.decodeChunk(bytes, keys);
            else
                decoder.feed(bytes, keys);
        }
        decoder.flush(keys);
        for (const auto& key : keys) ASSERT_TRUE(known.count(key)) << printable({key});
    }
}

}  // namespace
}  // namespace crawlie
