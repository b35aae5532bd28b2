// The terminal's answers picked out of the bytes it sends: what each says,
// the keys around them kept in order, answers cut in two, and the primary
// attributes that say nothing more is coming.
#include "console/terminal/terminal_answers.h"

#include <gtest/gtest.h>

namespace crawlie {
namespace {

// One row gives the questions put, the reads fed in order, and the state expected after the last
// read; nothing is checked between reads.
struct Case {
    const char* name;
    Questions asked;
    std::vector<std::string> reads;  // what the terminal sent, read by read
    // Goes to each take() of the row. With true, a sequence unfinished at the end of a read is
    // kept back for the next one; with false its bytes come out as keys, so "\x1b[1;" then "2R" is
    // no answer.
    bool holdPartial;
    std::string keys;
    // Empty means the terminal has not said; false means it answered and the answer was no.
    std::optional<bool> utf8, xterm;
    // These vary separately: a report of column 2 answers the UTF-8 question, yet the wait goes on
    // until the primary attributes arrive.
    bool answered, stillWaiting;
};

TEST(TerminalAnswers, PickedOutOfTheKeys) {
    const Questions utf8{.utf8 = true}, xterm{.xterm = true}, both{true, true};
    const Case cases[] = {
        {"UTF-8: one column", utf8, {"\x1b[1;2R"}, true, "", true, {}, true, true},
        {"not UTF-8: two columns", utf8, {"\x1b[1;3R"}, true, "", false, {}, true, true},
        {"keys around it", utf8, {"k\x1b[A\x1b[1;2Rj"}, true, "k\x1b[Aj", true, {}, true, true},
        {"cut in two", utf8, {"\x1b[1;", "2R"}, true, "", true, {}, true, true},
        {"cut after the escape", utf8, {"x\x1b", "[1;3R"}, true, "x", false, {}, true, true},
        {"late and cut: keys", utf8, {"\x1b[1;", "2R"}, false, "\x1b[1;2R", {}, {}, false, true},
        // The question leaves the cursor in row 1, column 2 or 3; any other
        // report is xterm's F3 with Shift, Ctrl or Alt.
        {"Ctrl+F3 is no answer", utf8, {"\x1b[1;5R"}, true, "\x1b[1;5R", {}, {}, false, true},
        {"nor another row", utf8, {"\x1b[3;2R"}, true, "\x1b[3;2R", {}, {}, false, true},
        {"Ctrl+F3, then the answer",
         utf8,
         {"\x1b[1;5R", "\x1b[1;3R"},
         true,
         "\x1b[1;5R",
         false,
         {},
         true,
         true},
        {"xterm, then the primary attributes",
         xterm,
         {"\x1b[>41;379;0c", "\x1b[?64;1;2c"},
         true,
         "",
         {},
         true,
         true,
         false},
        {"not xterm", xterm, {"\x1b[>65;6800;1c"}, true, "", {}, false, true, true},
        {"both in turn",
         both,
         {"\x1b[1;2R\x1b[>0;100;0c\x1b[?1;2c"},
         true,
         "",
         true,
         true,
         true,
         false},
        {"primary attributes end the wait",
         both,
         {"\x1b[?62;22c", "\x1b[1;2R"},
         true,
         "\x1b[1;2R",
         {},
         {},
         true,
         false},
        {"a position report not asked for is a key",
         xterm,
         {"\x1b[1;2R"},
         true,
         "\x1b[1;2R",
         {},
         {},
         false,
         true},
        {"an Esc typed at the end is held", utf8, {"\x1b"}, true, "", {}, {}, false, true},
        {"nothing asked: all keys",
         Questions{},
         {"\x1b[1;2R\x1b[?1c"},
         true,
         "\x1b[1;2R\x1b[?1c",
         {},
         {},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new object, because held bytes and answers carry over from read to
        // read.
        TerminalAnswers answers(c.asked);
        std::string keys;
        // For "x\x1b" then "[1;3R", the first call returns "x" and holds the escape; the second
        // completes the report and adds nothing.
        for (const auto& read : c.reads) keys += answers.take(read, c.holdPartial);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(answers.utf8(), c.utf8);
        EXPECT_EQ(answers.xterm(), c.xterm);
        EXPECT_EQ(answers.answered(), c.answered);
        EXPECT_EQ(answers.waiting(), c.stillWaiting);
    }
}

// The first release() empties the hold, so the second has nothing to return.
TEST(TerminalAnswers, HeldBytesComeBackAsKeys) {
    TerminalAnswers answers(Questions{.utf8 = true});
    EXPECT_EQ(answers.take("a\x1b[2", true), "a");
    EXPECT_EQ(answers.release(), "\x1b[2");
    EXPECT_EQ(answers.release(), "");
}

// The same bytes would mean "not UTF-8" while the question is open; after giveUp() they pass
// through whole and utf8() stays empty.
TEST(TerminalAnswers, OnceGivenUpEverythingIsAKey) {
    TerminalAnswers answers(Questions{.utf8 = true});
    answers.giveUp();
    EXPECT_EQ(answers.take("\x1b[1;3R", true), "\x1b[1;3R");  // Alt+F3
    EXPECT_EQ(answers.utf8(), std::nullopt);
    EXPECT_FALSE(answers.waiting());
}

TEST(TerminalAnswers, QuestionsEndWithThePrimaryAttributes) {
    // Homing the cursor fixes the row at 1, and the two bytes of é then leave it in column 2 if
    // read as UTF-8, or column 3 if each byte takes a column.
    EXPECT_EQ(TerminalAnswers(Questions{.utf8 = true}).questions(), "\x1b[H\xc3\xa9\x1b[6n\x1b[c");
    EXPECT_EQ(TerminalAnswers(Questions{.xterm = true}).questions(), "\x1b[>c\x1b[c");
    // With nothing asked, not even the primary attributes are requested, so there is no reply to
    // wait for.
    EXPECT_EQ(TerminalAnswers(Questions{}).questions(), "");
}

TEST(TerminalAnswers, XtermsSecondaryAttributes) {
    // The strings are what stands between "\x1b[>" and the final "c". The last rows cover a
    // missing third number, a zero in the middle, no parameters and a part that is no number.
    const std::pair<const char*, bool> cases[] = {
        {"41;379;0", true},    // xterm 379 as a VT420
        {"0;279;0", true},     // as a VT100
        {"65;6800;1", false},  // a cartridge number: not xterm's
        {"85;95;0", false},    // not a DEC model
        {"41;379", false},    {"41;0;0", false}, {"", false}, {"41;x;0", false},
    };
    for (auto [parameters, xterm] : cases)
        EXPECT_EQ(isXtermAnswer(parameters), xterm) << parameters;
}

}  // namespace
}  // namespace crawlie
