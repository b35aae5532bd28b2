// The key decoder on long random typing: known keys in their terminal
// encodings mixed with sequences the game has no key for (terminal
// reports, keys beyond F12), read back in random pieces. The decoder must give
// exactly the keys typed, in order, and nothing else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace crawlie {
namespace {

using Keys = std::vector<std::string>;

// One unit of typing. The test joins the bytes of many of these and expects their keys in the same
// order, so the bytes must stand for the same key whatever comes before or after them.
struct Typed {
    std::string bytes;
    std::string key;  // what the game gets; empty for a sequence dropped whole
};

// Builds the table of encodings paired with the key each must give. ESC [ and ESC O alone, which
// are Alt+[ and Alt+O, are left out: the next token's bytes would read as the rest of a sequence.
std::vector<Typed> knownKeys() {
    std::vector<Typed> keys;
    // The final byte alone names the key here, so one row serves the ESC [ and ESC O forms and
    // both Alt forms.
    const std::pair<char, char> letters[] = {{'A', scan::kUp},    {'B', scan::kDown},
                                             {'C', scan::kRight}, {'D', scan::kLeft},
                                             {'H', scan::kHome},  {'F', scan::kEnd}};
    for (auto [final, code] : letters) {
        keys.push_back({std::string("\x1b[") + final, extendedKey(code)});
        keys.push_back({std::string("\x1bO") + final, extendedKey(code)});
        // Alt arrives either as modifier 3 in the parameters or as an extra ESC in front. Both
        // must give the plain code plus the same offset: Up's 72 becomes 152.
        keys.push_back({std::string("\x1b[1;3") + final, extendedKey(code + scan::kAltGreyKey)});
        keys.push_back({std::string("\x1b\x1b[") + final, extendedKey(code + scan::kAltGreyKey)});
    }
    // Several spellings may share a code: 147, Ctrl+Del, is reached from 3;5~, 3^, 3@ and M. The
    // Alt+8 literal is in two pieces because a hex escape would otherwise take the 8 as another of
    // its digits.
    const std::pair<const char*, int> extended[] = {{"\x1b[2~", scan::kInsert},
                                                    {"\x1b[3~", scan::kDelete},
                                                    {"\x1b[1~", scan::kHome},
                                                    {"\x1b[4~", scan::kEnd},
                                                    {"\x1b[5~", scan::kPageUp},
                                                    {"\x1b[6~", scan::kPageDown},
                                                    {"\x1b[7~", scan::kHome},
                                                    {"\x1b[8~", scan::kEnd},
                                                    {"\x1b[4h", scan::kInsert},
                                                    {"\x1b[P", scan::kDelete},
                                                    {"\x1b[3;5~", 147},
                                                    {"\x1b[1;5A", 141},
                                                    {"\x1b[1;2D", scan::kLeft},
                                                    {"\x1b[2$", scan::kInsert},
                                                    {"\x1b[3^", 147},
                                                    {"\x1b[3@", 147},
                                                    {"\x1b[a", scan::kUp},
                                                    {"\x1bOc", 116},
                                                    {"\x1b[M", 147},
                                                    {"\x1b[L", 146},
                                                    {"\x1b[2K", scan::kDelete},
                                                    {"\x1bh", 35},
                                                    {"\x1b"
                                                     "8",
                                                     127},
                                                    {"\x1b[15~", 63},
                                                    {"\x1b[1;2P", 84},
                                                    {"\x1bOS", 62},
                                                    {"\x1b[[A", 59},
                                                    {"\x1b[23$", 135},
                                                    {"\x1b[24^", 138},
                                                    {"\x1b\x1b[11~", 104},
                                                    {"\x1b\x1b", scan::kAltEsc},
                                                    {"\x1b\r", scan::kAltEnter},
                                                    {"\x1b[E", 76},
                                                    {"\x1b[G", 76},
                                                    {"\x1bOE", 76}};
    for (auto [bytes, code] : extended) keys.push_back({bytes, extendedKey(code)});
    for (char digit = '0'; digit <= '9'; ++digit) {
        keys.push_back({std::string(1, digit), std::string(1, digit)});
        // The application keypad sends the letters p to y for 0 to 9, so 5 comes as ESC O u and
        // must give the same key as a typed 5.
        keys.push_back(
            {std::string("\x1bO") + static_cast<char>('p' + digit - '0'), std::string(1, digit)});
    }
    const std::pair<const char*, const char*> keypad[] = {
        {"\x1bOn", "."}, {"\x1bOM", "\r"}, {"\x1bOk", "+"}, {"\x1bOm", "-"},
        {"\x1bOj", "*"}, {"\x1bOo", "/"},  {"\x1bOX", "="}};
    for (auto [bytes, key] : keypad) keys.push_back({bytes, key});
    // Many of these characters also occur inside sequences, such as [ and O after ESC, or H, P, R
    // and ~ as final bytes. A decoder that ended a sequence too early or too late would add or
    // lose one of them.
    for (char c : std::string("aHKMPRSzOq[]~."))
        keys.push_back({std::string(1, c), std::string(1, c)});
    keys.push_back({"\r", "\r"});
    // Line feed stays itself and is not turned into the CR of Enter.
    keys.push_back({"\n", "\n"});
    keys.push_back({" ", " "});
    // The DEL byte must come out as code 8, the game's Backspace.
    keys.push_back({"\x7f", "\b"});
    return keys;
}

// Sequences a terminal sends that are no key of the game's.
const char* const kDropped[] = {"\x1b[16~",        "\x1b[22~",
                                "\x1b[35~",        "\x1b[200~",
                                "\x1b[2P",         "\x1b[[F",
                                "\x1b[27;5;13~",   "\x1b[99^",
                                "\x1b[12;40R",     "\x1b[?1;2c",
                                "\x1b[1;2;3x",     "\x1b[>0;276;0c",
                                "\x1bOz",          "\x1b[99$",
                                "\x1b[I",          "\x1b[99~",
                                "\x1b[O",          "\x1b[<0;12;7M",
                                "\x1b[<35;80;24m", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12A",
                                "\x1b[2;5A",       "\x1b[3;5;7~"};

// Shows bytes outside 32 to 126 as a backslash and their decimal value, so ESC [ A reads \27[A.
// The loop variable is unsigned so that bytes from 128 up don't print as negative numbers.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
    return out;
}

// The brackets keep key boundaries visible: two keys 1 and 2 print as [1][2], one key of both
// characters as [12].
std::string printable(const Keys& keys) {
    std::string out;
    for (const auto& key : keys) out += "[" + printable(key) + "]";
    return out;
}

TEST(KeyDecoderFuzz, KnownKeysAmongDroppedSequencesInRandomReads) {
    const std::vector<Typed> known = knownKeys();
    // The seed is fixed, so every run types the same and a failing round number can be reproduced.
    std::mt19937 random(1986);
    // Gives an index from 0 to n - 1; n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        // The typing: bytes, where a read may end after each byte, and the
        // keys. A read never ends between an ESC and the key it makes Alt;
        // the Esc key ends its read, and the wait for more runs out.
        std::string bytes;
        // This and the next vector get one entry for each byte added, so index i means the same
        // byte in all three.
        std::vector<bool> mayEndAfter;
        std::vector<bool> escKeyEnds;
        Keys sent;
        int tokens = 1 + static_cast<int>(pick(30));
        for (int t = 0; t < tokens; ++t) {
            // Out of ten, 0 to 5 type a known key, 6 to 8 a dropped sequence and 9 the Esc key.
            int kind = static_cast<int>(pick(10));
            std::string next;
            std::string key;
            if (kind < 6) {
                const Typed& k = known[pick(known.size())];
                next = k.bytes, key = k.key;
            } else if (kind < 9) {
                // The key stays empty here, so nothing is added to the keys expected.
                next = kDropped[pick(std::size(kDropped))];
            } else {
                next = "\x1b", key = "\x1b";
            }
            for (std::size_t i = 0; i < next.size(); ++i) {
                bytes += next[i];
                // ESC h cut after the ESC would be Esc and then h, not Alt+h. ESC [ A may be cut
                // there, since a [ or O in the next read still continues the sequence.
                bool altSplit = i == 0 && next.size() > 1 && next[1] != '[' && next[1] != 'O';
                mayEndAfter.push_back(!altSplit);
                // Alt+Esc (ESC ESC) before [ or O would be Alt with a
                // sequence, so it ends its read like the Esc key.
                escKeyEnds.push_back(i + 1 == next.size() &&
                                     (key == "\x1b" || key == extendedKey(scan::kAltEsc)));
            }
            if (!key.empty()) sent.push_back(key);
        }

        // A fresh decoder each round keeps bytes held from one round out of the next.
        KeyDecoder decoder;
        Keys got;
        std::string chunk, chunks;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            chunk += bytes[i];
            bool last = i + 1 == bytes.size();
            // The read goes on unless this is the last byte, an Esc key ends here, or a cut is
            // allowed and the one in three chance falls.
            if (!last && !escKeyEnds[i] && !(mayEndAfter[i] && pick(3) == 0)) continue;
            // Keys are appended to those of earlier reads, so got holds the whole round's keys for
            // the comparison.
            decoder.feed(chunk, got);
            // The next read comes at once, or after a pause where nothing waits.
            if (escKeyEnds[i] || (!decoder.waitingForMore() && pick(2)))
                decoder.elapsed(KeyDecoder::kEscapeWait, got);
            chunks += "<" + printable(chunk) + ">";
            chunk.clear();
        }
        // Lets the wait run out after the last read too, so that a key still held back is counted
        // before comparing.
        decoder.elapsed(KeyDecoder::kEscapeWait, got);
        ASSERT_EQ(got, sent) << "round " << round << ": reads " << chunks << "\n got "
                             << printable(got) << "\n sent " << printable(sent);
    }
}

}  // namespace
}  // namespace crawlie
