// The replay reader on damaged and hostile files: a real recording's text
// cut, flipped, spliced and stuffed at random (from fixed seeds, so every
// run tries the same files). Each is read, or refused with a line inside the
// file and a reason; what is read keeps the format's promises, and plays to
// an end on the in-memory console.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/replay/replay.h"
#include "programs/replay_check.h"

namespace crawlie {
namespace {

std::string aRecording() {
    std::ostringstream text;
    ReplayWriter writer(text, "1.0.0");
    writer.noteKey(2, "?", 1300000);
    writer.noteSeed(1301);
    const char* keys[] = {" ", " ", "\0H", "\0R", " ", "x", "\0S", "\x1b", "\r", "\0K"};
    std::int64_t poll = 2;
    Micros at = 1300000;
    for (int i = 0; i < 60; ++i) {
        const char* key = keys[i % 10];
        poll += 1 + (i * 7) % 23;
        at += 121000 * (1 + i % 5);
        writer.noteKey(poll, key[0] ? std::string(key) : std::string(key, 2), at);
    }
    writer.noteEnd(at + 5000);
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

// One damage of a few kinds, at random places.
std::string damaged(const std::string& text, std::mt19937& random) {
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    if (text.empty()) return std::string(1, static_cast<char>(pick(256)));
    std::string out = text;
    std::vector<std::string> lines = linesOf(text);
    switch (pick(9)) {
        case 0:  // a few bytes flipped
            for (int i = 0, n = 1 + static_cast<int>(pick(4)); i < n; ++i)
                out[pick(out.size())] ^= static_cast<char>(1 << pick(8));
            break;
        case 1:  // cut anywhere
            out.resize(pick(out.size() + 1));
            break;
        case 2: {  // random bytes stuffed in
            std::string junk;
            for (std::size_t i = 0, n = 1 + pick(40); i < n; ++i)
                junk += static_cast<char>(pick(256));
            out.insert(pick(out.size() + 1), junk);
            break;
        }
        case 3:  // two lines swapped: counts and times out of order
            std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
            out.clear();
            for (const std::string& line : lines) out += line;
            break;
        case 4:  // a line repeated
            lines.insert(lines.begin() + pick(lines.size()), lines[pick(lines.size())]);
            out.clear();
            for (const std::string& line : lines) out += line;
            break;
        case 5:  // a huge line
            out.insert(pick(out.size() + 1), std::string(100 + pick(100000), "9 \"x\\"[pick(5)]));
            break;
        case 6: {  // a number swapped for a huge or odd one
            static const char* kNumbers[] = {"0",     "-1",   "32767", "999999999999999",
                                             "1e5",   "",     "0x10",  "99999999999999999999",
                                             "32766", "none", "+5",    "007"};
            std::size_t digit = out.find_first_of("0123456789", pick(out.size()));
            if (digit == std::string::npos) break;
            std::size_t end = out.find_first_not_of("0123456789", digit);
            out.replace(digit, (end == std::string::npos ? out.size() : end) - digit,
                        kNumbers[pick(std::size(kNumbers))]);
            break;
        }
        case 8:  // cut after a whole line, as a run stopped short leaves it
            out.clear();
            for (std::size_t i = 0, n = pick(lines.size() + 1); i < n; ++i) out += lines[i];
            break;
        case 7: {  // a key text replaced by a random escape
            static const char* kTexts[] = {"\"\\x\"", "\"\\\"",    "\"\\0\\0\"", "\"ab\"",
                                           "\"\"",    "\"\\xzz\"", "\"\\e\\e\"", "\"\\x00\"",
                                           "\"",      "\"\\0\"",   "\"\t\"",     "\"\\xff\""};
            std::size_t quote = out.find('"', pick(out.size()));
            if (quote == std::string::npos) break;
            std::size_t close = out.find('"', quote + 1);
            if (close == std::string::npos) break;
            out.replace(quote, close - quote + 1, kTexts[pick(std::size(kTexts))]);
            break;
        }
    }
    return out;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST(ReplayReaderFuzz, EveryDamagedFileIsReadSoundlyOrRefusedAtALineOfIt) {
    const std::string original = aRecording();
    ASSERT_TRUE(readReplay(original).replay);
    std::mt19937 random(26);
    int refused = 0, read = 0, played = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = damaged(original, random);
        if (round % 3 == 0) text = damaged(text, random);  // and again
        ReplayRead result = readReplay(text);
        if (!result.replay) {
            ++refused;
            EXPECT_FALSE(result.error.reason.empty());
            EXPECT_GE(result.error.line, 0);
            EXPECT_LE(result.error.line, lineCount(text)) << result.error.reason;
            continue;
        }
        ++read;
        const Replay& replay = *result.replay;
        if (replay.seed) {
            EXPECT_GE(*replay.seed, kLowestSeed);
            EXPECT_LE(*replay.seed, kHighestSeed);
        }
        for (std::size_t i = 0; i < replay.keys.size(); ++i) {
            EXPECT_TRUE(isKeyText(replay.keys[i].key));
            EXPECT_GE(replay.keys[i].poll, 1);
            if (i == 0) continue;
            EXPECT_GT(replay.keys[i].poll, replay.keys[i - 1].poll);
            EXPECT_GE(replay.keys[i].at, replay.keys[i - 1].at);
        }
        // What is read plays to an end, however odd its counts and times.
        if (read % 5 == 0) {
            checkReplay(replay);
            ++played;
        }
    }
    // The damage is mixed: both outcomes come up often.
    EXPECT_GT(refused, 5000);
    EXPECT_GT(read, 1000);
    EXPECT_GT(played, 200);
}

}  // namespace
}  // namespace crawlie
