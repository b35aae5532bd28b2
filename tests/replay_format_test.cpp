// The replay file: what the writer puts down reads back as it was, and
// every kind of bad file is refused with the line at fault.
#include <gtest/gtest.h>

#include <sstream>

#include "console/replay/replay.h"

namespace crawlie {
namespace {

const std::string kHeader = "crawlie-replay 1\nprogram 1.0.0\nseed 4711\n";

TEST(ReplayFormat, WhatTheWriterWritesReadsBack) {
    std::ostringstream text;
    {
        ReplayWriter writer(text, "1.0.0");
        // The title's keys come before its seed; the header waits for it.
        writer.noteKey(3, "x", 1000);
        // Two keys are noted by the end of the block's first half, but none may reach the stream
        // while the seed is unknown, since the header has to stand above them.
        EXPECT_EQ(text.str(), "");
        writer.noteKey(9, "?", 2000);
        // This releases the header and then the held keys, so polls 3 and 9 still come before poll
        // 10 in the text.
        writer.noteSeed(4711);
        // The explicit length keeps the leading NUL. Built from the bare literal, the string would
        // stop there and be empty.
        writer.noteKey(10, std::string("\0H", 2), 2500);
        writer.noteKey(12, "\x1b", 2600);
        // This key shares its time, 2600, with the one before. Times may stand still from key to
        // key, while poll counts must rise.
        writer.noteKey(13, "\"", 2600);
        writer.noteKey(14, "\\", 2700);
        writer.noteKey(15, "\r", 2800);
        writer.noteKey(16, "\xdb", 2900);
        writer.noteEnd(3000);
        EXPECT_FALSE(writer.failed());
    }
    // The text is compared after the block has closed, so whatever the writer's destructor does is
    // included. The literals are escaped twice: \\0H here is the four characters \0H with its
    // backslash in the file, and byte 0xdb becomes the plain ASCII text \xdb.
    EXPECT_EQ(text.str(), kHeader +
                              "3 \"x\" 1000\n9 \"?\" 2000\n10 \"\\0H\" 2500\n12 \"\\e\" 2600\n"
                              "13 \"\\\"\" 2600\n14 \"\\\\\" 2700\n15 \"\\r\" 2800\n"
                              "16 \"\\xdb\" 2900\nend 3000\n");
    ReplayRead read = readReplay(text.str());
    ASSERT_TRUE(read.replay) << read.error.reason;
    EXPECT_EQ(read.replay->programVersion, "1.0.0");
    EXPECT_EQ(read.replay->seed, 4711);
    EXPECT_EQ(read.replay->endedAt, 3000);
    std::vector<ReplayKey> expected = {
        {3, "x", 1000},     {9, "?", 2000},    {10, std::string("\0H", 2), 2500},
        {12, "\x1b", 2600}, {13, "\"", 2600},  {14, "\\", 2700},
        {15, "\r", 2800},   {16, "\xdb", 2900}};
    EXPECT_EQ(read.replay->keys, expected);
}

TEST(ReplayFormat, EveryKeyTextSurvivesItsEscapes) {
    // Zero is left out because neither a lone NUL nor NUL followed by NUL is a key; the reader
    // refuses both below. Each other byte is tried alone and as the second half of an extended
    // key.
    for (int c = 1; c < 256; ++c) {
        std::string one(1, static_cast<char>(c));
        std::string extended = {'\0', static_cast<char>(c)};
        for (const std::string& key : {one, extended}) {
            std::string escaped = escapeKey(key);
            // Taking the characters as unsigned makes a raw byte such as 0xdb count as 219, above
            // '~', instead of a negative number on platforms where char is signed.
            for (unsigned char shown : escaped) EXPECT_TRUE(shown >= ' ' && shown <= '~') << c;
            EXPECT_EQ(unescapeKey(escaped), key) << escaped;
        }
    }
}

TEST(ReplayFormat, ARunThatNeverLeftTheTitleHasNoSeed) {
    std::ostringstream text;
    { ReplayWriter(text, "1.0.0").noteKey(4, "\x1b", 900); }
    EXPECT_EQ(text.str(), "crawlie-replay 1\nprogram 1.0.0\nseed none\n4 \"\\e\" 900\n");
    ReplayRead read = readReplay(text.str());
    ASSERT_TRUE(read.replay);
    EXPECT_FALSE(read.replay->seed);
    EXPECT_FALSE(read.replay->endedAt);  // cut short: no end line
}

TEST(ReplayFormat, AWriterThatCannotWriteGoesOnQuietly) {
    std::ostringstream text;
    // With badbit set before the writer exists, every insertion into the stream fails, the header
    // included.
    text.setstate(std::ios::badbit);
    ReplayWriter writer(text, "1.0.0");
    writer.noteSeed(1);
    writer.noteKey(1, " ", 0);
    // The failure shows only through failed(): the calls above must return normally, without
    // throwing.
    EXPECT_TRUE(writer.failed());
}

// A sink that keeps lines in memory up to a bound, as the web page does:
// the lines it took are whole and read back as a run cut short, and once it
// refuses one the writer gives it no more.
TEST(ReplayFormat, ASinkThatFillsUpKeepsWholeLinesAndStops) {
    std::string kept;
    int offered = 0;
    {
        ReplayWriter writer(
            [&](const std::string& lines) {
                ++offered;
                // The bound leaves 24 bytes after the header. A line such as 1 " " 1000 takes 11
                // bytes with its newline, so two fit (22) and the third would make 33 and is
                // refused whole.
                if (kept.size() + lines.size() > kHeader.size() + 24) return false;
                kept += lines;
                return true;
            },
            "1.0.0");
        writer.noteSeed(4711);
        EXPECT_FALSE(writer.failed());
        // Poll 3 is the refused one. Polls 4 to 10 and the end line after them must never be
        // offered, or the count below would pass 4.
        for (int poll = 1; poll <= 10; ++poll) writer.noteKey(poll, " ", poll * 1000);
        EXPECT_TRUE(writer.failed());
        writer.noteEnd(20000);
    }
    EXPECT_EQ(kept, kHeader + "1 \" \" 1000\n2 \" \" 2000\n");
    EXPECT_EQ(offered, 4);  // the header, two keys, the one refused
    ReplayRead read = readReplay(kept);
    ASSERT_TRUE(read.replay) << read.error.reason;
    EXPECT_EQ(read.replay->keys.size(), 2u);
    EXPECT_FALSE(read.replay->endedAt);
}

struct BadFile {
    const char* what;
    std::string text;
    // Counted from 1. A file that stops too early is faulted at the line where reading could not
    // go on, so a header of two lines gives 3.
    int line;
    std::string reason;  // a part of the reason given
};

TEST(ReplayFormat, BadFilesAreRefusedNamingTheLine) {
    // The key text alone is 300 characters. The case expects "too long" and not "is not a key", so
    // the length has to be judged before the contents.
    const std::string longLine = "1 \"" + std::string(300, 'a') + "\" 5\n";
    const BadFile cases[] = {
        {"empty", "", 1, "empty"},
        {"not a replay", "hello\n", 1, "not a Crawlie replay"},
        {"newer format", "crawlie-replay 2\nprogram 9\nseed 1\n", 1, "newer"},
        {"format damaged", "crawlie-replay one\n", 1, "damaged"},
        {"header cut", "crawlie-replay 1\nprogram 1.0.0\n", 3, "ends inside its header"},
        {"no version", "crawlie-replay 1\nprogram \nseed 1\n", 2, "version"},
        {"seed too low", "crawlie-replay 1\nprogram 1\nseed 0\n", 3, "out of range"},
        {"seed too high", "crawlie-replay 1\nprogram 1\nseed 32767\n", 3, "out of range"},
        {"seed huge", "crawlie-replay 1\nprogram 1\nseed 99999999999999999999\n", 3,
         "not a number"},
        {"seed negative", "crawlie-replay 1\nprogram 1\nseed -5\n", 3, "not a number"},
        {"truncated line", kHeader + "5 \" \" 100\n7 \"x", 5, "truncated"},
        {"huge line", kHeader + longLine, 4, "too long"},
        {"huge line without end", kHeader + std::string(100000, 'x'), 4, "too long"},
        {"empty line", kHeader + "\n", 4, "empty"},
        {"not a key line", kHeader + "garbage\n", 4, "not a key line"},
        {"poll zero", kHeader + "0 \" \" 100\n", 4, "poll count"},
        {"polls backwards", kHeader + "5 \" \" 100\n4 \" \" 200\n", 5, "backwards (4 after 5)"},
        {"two keys one poll", kHeader + "5 \" \" 100\n5 \"x\" 200\n", 5, "backwards"},
        {"time backwards", kHeader + "5 \" \" 100\n6 \" \" 99\n", 5, "time goes backwards"},
        {"time not a number", kHeader + "5 \" \" soon\n", 4, "time"},
        {"two characters", kHeader + "5 \"ab\" 100\n", 4, "is not a key"},
        {"empty key", kHeader + "5 \"\" 100\n", 4, "is not a key"},
        {"extended zero", kHeader + "5 \"\\0\\0\" 100\n", 4, "is not a key"},
        {"lone nul", kHeader + "5 \"\\0\" 100\n", 4, "is not a key"},
        {"unquoted key", kHeader + "5 x 100\n", 4, "damaged"},
        {"bad escape", kHeader + "5 \"\\q\" 100\n", 4, "damaged"},
        {"short hex", kHeader + "5 \"\\x4\" 100\n", 4, "damaged"},
        {"raw control byte", kHeader + "5 \"\x01\" 100\n", 4, "damaged"},
        {"after the end", kHeader + "end 100\n5 \" \" 200\n", 5, "after the end"},
        {"end before last key", kHeader + "5 \" \" 200\nend 100\n", 5, "backwards"},
    };
    for (const BadFile& bad : cases) {
        ReplayRead read = readReplay(bad.text);
        EXPECT_FALSE(read.replay) << bad.what;
        EXPECT_EQ(read.error.line, bad.line) << bad.what << ": " << read.error.reason;
        // Only a part of the reason is matched, so the wording around it can change without
        // touching the table.
        EXPECT_NE(read.error.reason.find(bad.reason), std::string::npos)
            << bad.what << ": " << read.error.reason;
    }
}

TEST(ReplayFormat, TheMessageNamesTheFileAndTheLine) {
    ReplayRead read = readReplay(kHeader + "5 \"ab\" 100\n");
    EXPECT_EQ(describe(read.error, "best.replay"),
              "best.replay, line 4: the key text \"ab\" is not a key");
    // The name in the message comes from the second argument of describe, not from the path that
    // was opened. A file that never opened has no line to blame, so the message leaves the line
    // out.
    ReplayRead missing = readReplayFile("/nonexistent/best.replay");
    EXPECT_FALSE(missing.replay);
    EXPECT_EQ(describe(missing.error, "best.replay"),
              "best.replay: it cannot be opened (No such file or directory)");
}

TEST(ReplayFormat, AFileTooBigForAnyRecordingIsRefusedWhole) {
    std::string text = kHeader;
    text.resize(kLargestReplay + 1, '\n');
    ReplayRead read = readReplay(text);
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.error.line, 0);
    EXPECT_NE(read.error.reason.find("larger"), std::string::npos);
}

}  // namespace
}  // namespace crawlie
