// The key decoder on long random typing: known keys in their terminal
// encodings mixed with sequences the game has no key for (function keys,
// mouse and terminal reports), read back in random pieces. The decoder must
// give exactly the keys typed, in order, and nothing else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace crawlie {
namespace {

using Keys = std::vector<std::string>;

struct Typed {
    std::string bytes;
    std::string key;  // what the game gets; empty for a sequence dropped whole
};

std::vector<Typed> knownKeys() {
    std::vector<Typed> keys;
    const std::pair<char, char> letters[] = {{'A', scan::kUp},    {'B', scan::kDown},
                                             {'C', scan::kRight}, {'D', scan::kLeft},
                                             {'H', scan::kHome},  {'F', scan::kEnd}};
    for (auto [final, code] : letters) {
        keys.push_back({std::string("\x1b[") + final, extendedKey(code)});
        keys.push_back({std::string("\x1bO") + final, extendedKey(code)});
        keys.push_back({std::string("\x1b[1;5") + final, extendedKey(code)});
    }
    const std::pair<const char*, char> tildes[] = {
        {"\x1b[2~", scan::kInsert},   {"\x1b[3~", scan::kDelete}, {"\x1b[3;5~", scan::kDelete},
        {"\x1b[1~", scan::kHome},     {"\x1b[4~", scan::kEnd},    {"\x1b[5~", scan::kPageUp},
        {"\x1b[6~", scan::kPageDown}, {"\x1b[7~", scan::kHome},   {"\x1b[8~", scan::kEnd}};
    for (auto [bytes, code] : tildes) keys.push_back({bytes, extendedKey(code)});
    for (char digit = '0'; digit <= '9'; ++digit) {
        keys.push_back({std::string(1, digit), std::string(1, digit)});
        keys.push_back(
            {std::string("\x1bO") + static_cast<char>('p' + digit - '0'), std::string(1, digit)});
    }
    const std::pair<const char*, const char*> keypad[] = {
        {"\x1bOn", "."}, {"\x1bOM", "\r"}, {"\x1bOk", "+"}, {"\x1bOm", "-"},
        {"\x1bOj", "*"}, {"\x1bOo", "/"},  {"\x1bOX", "="}};
    for (auto [bytes, key] : keypad) keys.push_back({bytes, key});
    for (char c : std::string("aHKMPRSzOq[]~."))
        keys.push_back({std::string(1, c), std::string(1, c)});
    keys.push_back({"\r", "\r"});
    keys.push_back({"\n", "\r"});
    keys.push_back({" ", " "});
    keys.push_back({"\x7f", "\b"});
    return keys;
}

// Sequences a terminal sends that are no key of the game's.
const char* const kDropped[] = {"\x1b[15~",        "\x1b[17~",
                                "\x1b[24~",        "\x1b[11~",
                                "\x1b[1;2P",       "\x1bOP",
                                "\x1bOS",          "\x1b[[A",
                                "\x1b[12;40R",     "\x1b[?1;2c",
                                "\x1b[1;2;3x",     "\x1b[>0;276;0c",
                                "\x1bOz",          "\x1bOE",
                                "\x1bOa",          "\x1b[E",
                                "\x1b[G",          "\x1b[I",
                                "\x1b[O",          "\x1b[<0;12;7M",
                                "\x1b[<35;80;24m", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12A",
                                "\x1b[2;5A",       "\x1b[3;5;7~"};

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
    return out;
}

std::string printable(const Keys& keys) {
    std::string out;
    for (const auto& key : keys) out += "[" + printable(key) + "]";
    return out;
}

TEST(KeyDecoderFuzz, KnownKeysAmongDroppedSequencesInRandomReads) {
    const std::vector<Typed> known = knownKeys();
    std::mt19937 random(1986);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        // The typing: bytes, where a read may end after each byte, and the keys.
        std::string bytes;
        std::vector<bool> mayEndAfter;   // never after an ESC that starts a sequence
        std::vector<bool> mustEndAfter;  // after the Esc key, unless an ESC follows
        Keys sent;
        auto append = [&](const std::string& b) {
            for (char c : b) {
                bytes += c;
                mayEndAfter.push_back(c != '\x1b');
                mustEndAfter.push_back(false);
            }
        };
        int tokens = 1 + static_cast<int>(pick(30));
        bool escPending = false;  // the Esc key just typed, waiting for its end of read
        for (int t = 0; t < tokens; ++t) {
            int kind = static_cast<int>(pick(10));
            std::string next;
            std::string key;
            if (kind < 5) {
                const Typed& k = known[pick(known.size())];
                next = k.bytes, key = k.key;
            } else if (kind < 8) {
                next = kDropped[pick(std::size(kDropped))];
            } else if (kind < 9) {
                next = "\x1b[M";  // old-style mouse report: three raw bytes
                for (int i = 0; i < 3; ++i) next += static_cast<char>(32 + pick(224));
            } else {
                next = "\x1b", key = "\x1b";
            }
            if (escPending && next[0] != '\x1b') mustEndAfter.back() = true;
            escPending = false;
            append(next);
            if (key == "\x1b") {
                mayEndAfter.back() = true;
                escPending = true;
            }
            if (!key.empty()) sent.push_back(key);
        }

        KeyDecoder decoder;
        Keys got;
        std::string chunk, chunks;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            chunk += bytes[i];
            bool last = i + 1 == bytes.size();
            bool end = mustEndAfter[i] || (mayEndAfter[i] && pick(3) == 0);
            if (!end && !last) continue;
            // A read that ends on the Esc key is told nothing else waits;
            // other ends may or may not be, as a read that fills the buffer.
            if (mustEndAfter[i] || (mayEndAfter[i] && bytes[i] == '\x1b') || pick(2))
                decoder.decodeChunk(chunk, got);
            else
                decoder.feed(chunk, got);
            chunks += "<" + printable(chunk) + ">";
            chunk.clear();
        }
        decoder.flush(got);
        ASSERT_EQ(got, sent) << "round " << round << ": reads " << chunks << "\n got "
                             << printable(got) << "\n sent " << printable(sent);
    }
}

}  // namespace
}  // namespace crawlie
