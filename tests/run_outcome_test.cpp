// How a run ended and what each program says about it: one verdict for
// --replay, --check and the page, from every way a run can end.
#include "programs/run_outcome.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/memory_backend.h"
#include "console/pc/key_texts.h"
#include "programs/command_line.h"

namespace crawlie {
namespace {

// Micros counts microseconds, so the key times below read in seconds: 5 * kSecond is 5000000.
constexpr Micros kSecond = 1000000;

// Each case starts from a replay that ended just as recorded and changes only what the case is
// about, so a wrong status or wording points at that one difference.
TEST(RunVerdict, EveryWayARunEndsHasItsStatusAndItsWords) {
    // Score, worlds and screen, in the order the verdict's words list them. Every case below
    // reaches this same outcome, so a mismatch has to come from the recorded side.
    const ReplayOutcome reached{4700, 2, "0123456789abcdef"};
    const std::string here = std::string(gameVersion());
    // A replay of six keys, all taken, recorded to end as it did, by this version.
    auto asRecorded = [&] {
        ReplayPlayed played;
        played.keys = 6;
        played.recordedToEnd = true;
        played.recorded = reached;
        played.recordedBy = here;
        return played;
    };
    struct Case {
        const char* name;
        RunEnd end;
        // Empty when the run was not a replay; there is then nothing to compare and the verdict
        // stays silent.
        std::optional<ReplayPlayed> replay;
        int status;
        std::string words;
    };
    std::vector<Case> cases;
    cases.push_back({"no replay", RunEnd::gameEnded, std::nullopt, 0, ""});
    cases.push_back({"as recorded", RunEnd::gameEnded, asRecorded(), 0, ""});
    {
        // The same two untaken keys go with three different ends. They count as a failure only
        // when the game ended by itself; a run stopped from outside is expected to leave keys.
        ReplayPlayed left = asRecorded();
        left.keysLeft = 2;
        cases.push_back({"keys left, the viewer ended it", RunEnd::viewerStopped, left, 0, ""});
        cases.push_back({"keys left, Ctrl+Break", RunEnd::interrupted, left, 0, ""});
        cases.push_back({"keys left at the game's end", RunEnd::gameEnded, left, 1,
                         "the game ended with 2 of its 6 keys never taken"});
    }
    // The recording claims to reach the game's end, so running out of keys means the playback went
    // another way: status 1. The cut recording below makes no such claim and gets status 0 for the
    // same end.
    cases.push_back({"out of keys before the recorded end", RunEnd::keysRanOut, asRecorded(), 1,
                     "the keys ran out before the game ended where it was recorded to"});
    {
        ReplayPlayed cut = asRecorded();
        cut.recordedToEnd = false;
        cut.recorded.reset();
        cases.push_back({"cut short, out of keys", RunEnd::keysRanOut, cut, 0,
                         "the keys ran out: the game played on without them"});
        // Added on top of the cut recording: the end is still keysRanOut, but the missing seed
        // takes precedence, changing the words and raising the status from 0 to 1.
        cut.seedMissing = true;
        cases.push_back({"no seed in the file, out of keys", RunEnd::keysRanOut, cut, 1,
                         "the game chose a seed the replay does not have"});
    }
    {
        ReplayPlayed other = asRecorded();
        // The run reaches 4700 against a recorded 900. The words quote the recorded outcome, not
        // the one reached.
        other.recorded->score = 900;
        cases.push_back({"another end than recorded", RunEnd::gameEnded, other, 1,
                         "the run was recorded to end with score 900 worlds 2 screen "
                         "0123456789abcdef"});
        // The score still differs here, so the version note is appended after a semicolon and the
        // status stays 1.
        other.recordedBy = "0.9.0";
        cases.push_back({"another end, by another version", RunEnd::gameEnded, other, 1,
                         "the run was recorded to end with score 900 worlds 2 screen "
                         "0123456789abcdef; recorded by Crawlie 0.9.0, played by " +
                             here});
    }
    {
        ReplayPlayed older = asRecorded();
        // Without a recorded outcome there is nothing to contradict the one reached, so the status
        // is 0.
        older.recorded.reset();
        cases.push_back({"an older file: no outcome kept", RunEnd::gameEnded, older, 0, ""});
        // A differing version is worth a remark but is no failure by itself: words with status 0.
        older.recordedBy = "0.9.0";
        cases.push_back({"another version, alike", RunEnd::gameEnded, older, 0,
                         "recorded by Crawlie 0.9.0, played by " + here});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome outcome;
        outcome.end = c.end;
        outcome.reached = reached;
        outcome.replay = c.replay;
        RunVerdict verdict = verdictOn(outcome);
        EXPECT_EQ(verdict.status, c.status);
        EXPECT_EQ(verdict.words, c.words);
    }
}

TEST(RunVerdict, TheWordsMakeASentenceOfTheirOwn) {
    // Empty words must stay empty rather than turn into a lone full stop.
    EXPECT_EQ(asSentence(""), "");
    EXPECT_EQ(asSentence("the keys ran out: the game played on without them"),
              "The keys ran out: the game played on without them.");
}

// The player starts, lets the worms crash, answers the prompts until the
// game is over, then leaves.
void aGame(MemoryBackend& keys) {
    keys.pressAt(2 * kSecond, " ");
    keys.pressAt(5 * kSecond, extendedKey(scan::kLeft));
    // Spaces at 20, 35 and 50 seconds.
    for (int i = 0; i < 3; ++i) keys.pressAt((20 + 15 * i) * kSecond, " ");
    keys.pressAt(120 * kSecond, "\x1b");
    keys.pressAt(122 * kSecond, "\x1b");
}

// Records a scripted game into a string, reads that back, then plays it three ways: to the end,
// ended by a key, and interrupted.
TEST(PlayRun, ARecordedRunEndsAsItsEndLineSaysAndPlaysBackTheSame) {
    MemoryBackend memory;
    aGame(memory);
    std::ostringstream text;
    RunOutcome recorded;
    {
        // The inner block destroys the recorder and then the writer before the text is read, so
        // anything they write on closing is included.
        ReplayWriter writer(text, gameVersion());
        RecordingBackend recorder(memory, writer);
        recorded = playRun(recorder, nullptr, &recorder);
    }
    EXPECT_EQ(recorded.end, RunEnd::gameEnded);
    EXPECT_FALSE(recorded.replay);
    EXPECT_EQ(recorded.highScore, 10000);
    ReplayRead read = readReplay(text.str());
    // Both optionals are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(read.replay && read.replay->outcome) << text.str();
    EXPECT_EQ(*read.replay->outcome, recorded.reached);
    EXPECT_EQ(recorded.reached.worlds, 1);

    struct Case {
        const char* name;
        Micros viewerKeyAt;
        // Null means the viewer interrupts with Ctrl+Break at that time instead of pressing a key.
        const char* key;
        RunEnd end;
        bool allKeysTaken;
    };
    // 1000 seconds lies far beyond the script's last key at 122. 3 seconds falls between its first
    // key at 2 and its second at 5, so a run stopped there still has keys left.
    const Case cases[] = {
        {"watched to the end", 1000 * kSecond, "q", RunEnd::gameEnded, true},
        {"ended by its viewer", 3 * kSecond, "\x1b", RunEnd::viewerStopped, false},
        {"stopped by Ctrl+Break", 3 * kSecond, nullptr, RunEnd::interrupted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so no key or interruption carries over from the one before.
        MemoryBackend viewer;
        if (c.key) {
            viewer.pressAt(c.viewerKeyAt, c.key);
        } else {
            viewer.interruptAt(c.viewerKeyAt, Interruption::breakKey);
            viewer.pressAt(1000 * kSecond, "q");
        }
        ReplayBackend player(viewer, *read.replay, true);
        RunOutcome played = playRun(player, &player, nullptr);
        EXPECT_EQ(played.end, c.end);
        // Being ended by the viewer's key must not be reported as an interruption, though both
        // stop the run early.
        EXPECT_EQ(played.interruption,
                  c.end == RunEnd::interrupted ? Interruption::breakKey : Interruption::none);
        ASSERT_TRUE(played.replay);
        // Only whether keys remain is compared; the actual number is printed if that fails.
        EXPECT_EQ(played.replay->keysLeft == 0, c.allKeysTaken) << played.replay->keysLeft;
        // A run stopped early has not got to the recorded end, so its outcome is compared only
        // when every key was taken.
        if (c.allKeysTaken) {
            EXPECT_EQ(played.reached, recorded.reached);
        }
        RunVerdict verdict = verdictOn(played);
        // Holds for the two stopped runs as well: leaving keys untaken is no fault when the viewer
        // or Ctrl+Break ended the run.
        EXPECT_EQ(verdict.status, 0);
        EXPECT_EQ(verdict.words, "");
    }
}

}  // namespace
}  // namespace crawlie
