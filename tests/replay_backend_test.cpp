// Recording a run and playing it back on the in-memory console: the replay
// is the same game, screen for screen and tone for tone, whatever its
// timing, and the viewer's hold, speed and ESC steer only the playback.
#include "console/replay/replay_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "console/memory_backend.h"
#include "console/pc/key_texts.h"
#include "console/replay/recording_backend.h"
#include "game/flow.h"
#include "programs/replay_check.h"

namespace crawlie {
namespace {

constexpr Micros kSecond = 1000000;

struct Played {
    std::string replay;  // the recording's text, or the replay's when played
    std::vector<Tone> tones;
    std::vector<MemoryBackend::ToldEvent> events;  // what the front end was told
    ScreenGrid lastScreen;
    int shows = 0;
    Micros clock = 0;
    bool endedItself = false;
    std::optional<ReplayOver::Why> over;
    std::size_t keysLeft = 0;
};

using Script = std::function<void(MemoryBackend&)>;

// A player who reads the instructions, plays, pauses, turns and answers
// the prompts until the last worm is gone, then leaves.
void aWholeRun(MemoryBackend& keys) {
    keys.pressAt(kSecond * 13 / 10, "?");
    keys.pressAt(3 * kSecond, " ");
    keys.pressAt(5 * kSecond, " ");
    keys.pressAt(9 * kSecond, extendedKey(scan::kLeft));
    keys.pressAt(11 * kSecond, extendedKey(scan::kInsert));
    keys.pressAt(12 * kSecond, " ");  // a pause
    keys.pressAt(14 * kSecond, "x");  // goes on
    for (int i = 0; i < 8; ++i) keys.pressAt((20 + 15 * i) * kSecond, " ");
    keys.pressAt(170 * kSecond, "\r");
    keys.pressAt(175 * kSecond, extendedKey(scan::kDelete));
    keys.pressAt(300 * kSecond, "\x1b");
    keys.pressAt(302 * kSecond, "\x1b");
}

Played record(const Script& script) {
    MemoryBackend memory;
    script(memory);
    std::ostringstream text;
    Played run;
    {
        ReplayWriter writer(text, "1.0.0");
        RecordingBackend recorder(memory, writer);
        Console console(recorder);
        Game game(console);
        try {
            runGame(game);
            recorder.finish();
            run.endedItself = true;
        } catch (const ScriptEnded&) {
        }
    }
    run.replay = text.str();
    run.tones = memory.tones();
    run.events = memory.events();
    run.lastScreen = memory.shown();
    run.shows = memory.showCount();
    run.clock = memory.now();
    return run;
}

Played play(const std::string& text, const Script& viewer = {}, bool holdAtEnd = false) {
    MemoryBackend memory;
    if (viewer) viewer(memory);
    ReplayRead read = readReplay(text);
    EXPECT_TRUE(read.replay) << describe(read.error, "the replay");
    Played run;
    if (!read.replay) return run;
    ReplayBackend player(memory, *read.replay, holdAtEnd);
    Console console(player);
    Game game(console);
    try {
        runGame(game);
        run.endedItself = true;
    } catch (const ReplayOver& over) {
        run.over = over.why;
    }
    run.tones = memory.tones();
    run.events = memory.events();
    run.lastScreen = memory.shown();
    run.shows = memory.showCount();
    run.clock = memory.now();
    run.keysLeft = player.keysLeft();
    return run;
}

std::vector<int> pitches(const std::vector<Tone>& tones) {
    std::vector<int> hertz;
    for (const Tone& tone : tones) hertz.push_back(tone.hertz);
    return hertz;
}

// Every time in the replay moved on by `by`, as if the player had taken
// that much longer at the title.
std::string later(const std::string& text, Micros by) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        std::size_t space = line.rfind(' ');
        if (line.rfind("crawlie-replay", 0) == 0 || line.rfind("program", 0) == 0 ||
            line.rfind("seed", 0) == 0) {
            out += line + "\n";
            continue;
        }
        out += line.substr(0, space + 1) + std::to_string(std::stoll(line.substr(space + 1)) + by) +
               "\n";
    }
    return out;
}

TEST(Replay, PlaysTheRecordedRunScreenForScreenAndToneForTone) {
    Played recorded = record(aWholeRun);
    ASSERT_TRUE(recorded.endedItself) << recorded.replay;
    ASSERT_GT(recorded.tones.size(), 20u);  // crashes, jingles: a real game

    Played played = play(recorded.replay);
    EXPECT_TRUE(played.endedItself);
    EXPECT_EQ(played.keysLeft, 0u);
    EXPECT_EQ(played.tones, recorded.tones);
    // The game's events pass through the recording and the replay alike.
    ASSERT_FALSE(recorded.events.empty());
    EXPECT_EQ(recorded.events.size(),
              static_cast<std::size_t>(std::ranges::count(pitches(recorded.tones), 37)))
        << "one for every crash";
    EXPECT_EQ(played.events, recorded.events);
    EXPECT_EQ(played.shows, recorded.shows);
    EXPECT_EQ(played.lastScreen.cells, recorded.lastScreen.cells);
    EXPECT_EQ(played.clock, recorded.clock);
}

TEST(Replay, TheSeedComesFromTheFileNotFromTheTiming) {
    Played recorded = record(aWholeRun);
    // Later keys would give the title another seed; the file's one holds.
    Played shifted = play(later(recorded.replay, 123457));
    EXPECT_EQ(pitches(shifted.tones), pitches(recorded.tones));
    EXPECT_EQ(shifted.lastScreen.cells, recorded.lastScreen.cells);

    // And the seed decides the game: another one places the food elsewhere.
    std::string reseeded = recorded.replay;
    std::size_t seed = reseeded.find("seed ");
    reseeded.replace(seed, reseeded.find('\n', seed) - seed, "seed 12345");
    ASSERT_NE(reseeded, recorded.replay);
    Played other = play(reseeded);
    EXPECT_NE(other.lastScreen.cells, recorded.lastScreen.cells);
}

TEST(Replay, TheViewersHoldAndSpeedChangeOnlyThePace) {
    Played recorded = record(aWholeRun);
    Micros hold = 60 * kSecond;
    Played held = play(recorded.replay, [hold](MemoryBackend& viewer) {
        viewer.pressAt(8 * kSecond, " ");
        viewer.pressAt(8 * kSecond + hold, " ");
    });
    EXPECT_TRUE(held.endedItself);
    EXPECT_EQ(pitches(held.tones), pitches(recorded.tones));
    EXPECT_EQ(held.lastScreen.cells, recorded.lastScreen.cells);
    EXPECT_EQ(held.clock, recorded.clock + hold);

    Played faster = play(recorded.replay, [](MemoryBackend& viewer) { viewer.press("+"); });
    EXPECT_TRUE(faster.endedItself);
    EXPECT_EQ(faster.lastScreen.cells, recorded.lastScreen.cells);
    EXPECT_NEAR(faster.clock, recorded.clock / 2, kSecond / 100);
    ASSERT_EQ(faster.tones.size(), recorded.tones.size());
    EXPECT_EQ(faster.tones[0].length, recorded.tones[0].length / 2);

    // Halving twice is the slowest: a third "-" changes nothing.
    Played slowest = play(recorded.replay, [](MemoryBackend& viewer) {
        for (int i = 0; i < 3; ++i) viewer.press("-");
    });
    EXPECT_EQ(slowest.lastScreen.cells, recorded.lastScreen.cells);
    EXPECT_NEAR(slowest.clock, recorded.clock * 4, kSecond / 100);
    // Sixteen times is the fastest.
    Played fastest = play(recorded.replay, [](MemoryBackend& viewer) {
        for (int i = 0; i < 6; ++i) viewer.press("+");
    });
    EXPECT_EQ(fastest.lastScreen.cells, recorded.lastScreen.cells);
    EXPECT_NEAR(fastest.clock, recorded.clock / 16, kSecond / 100);
}

TEST(Replay, EscEndsThePlayback) {
    Played recorded = record(aWholeRun);
    Played ended =
        play(recorded.replay, [](MemoryBackend& viewer) { viewer.pressAt(30 * kSecond, "\x1b"); });
    EXPECT_EQ(ended.over, ReplayOver::viewerEnded);
    EXPECT_GT(ended.keysLeft, 0u);
    EXPECT_LT(ended.clock, 31 * kSecond);
}

TEST(Replay, ARunCutShortPlaysOnUntilTheGameWaitsThenSaysItsKeysRanOut) {
    // The recording stops in the middle of the first world, the worm
    // heading east (a Ctrl+C).
    Played recorded = record([](MemoryBackend& keys) {
        keys.pressAt(2 * kSecond, " ");
        keys.pressAt(5 * kSecond, extendedKey(scan::kRight));
        keys.stopAt(6 * kSecond);
    });
    ASSERT_FALSE(recorded.endedItself);
    Played played = play(recorded.replay);
    EXPECT_EQ(played.over, ReplayOver::keysRanOut);
    EXPECT_EQ(played.keysLeft, 0u);
    // No more keys came: the worm ran on into a wall, and the game waits at
    // the prompt after the crash.
    EXPECT_GT(played.clock, recorded.clock);
    EXPECT_EQ(pitches(played.tones).back(), 37);

    // Someone watching still sees that last screen until they press a key.
    Played watched = play(
        recorded.replay, [](MemoryBackend& viewer) { viewer.pressAt(100 * kSecond, "q"); }, true);
    EXPECT_EQ(watched.over, ReplayOver::keysRanOut);
    EXPECT_EQ(watched.clock, 100 * kSecond);
    EXPECT_EQ(watched.lastScreen.cells, played.lastScreen.cells);
}

TEST(ReplayCheck, OneLineOfTheRunsEndAndWhetherItPlayedToItsEnd) {
    Played recorded = record(aWholeRun);
    ReplayCheck check = checkReplay(*readReplay(recorded.replay).replay);
    EXPECT_TRUE(check.playedToItsEnd);
    EXPECT_EQ(check.line,
              "score 0 high 10000 worlds 1 screen " + screenDigest(recorded.lastScreen));
    EXPECT_EQ(checkReplay(*readReplay(recorded.replay).replay).line, check.line);

    // Keys the game never took: the run went otherwise than recorded.
    std::string extra = recorded.replay;
    extra.insert(extra.find("end "), "999999 \"x\" 302000000\n");
    ReplayCheck longer = checkReplay(*readReplay(extra).replay);
    EXPECT_FALSE(longer.playedToItsEnd);
    EXPECT_NE(longer.line.find("(the game ended with 1 of its"), std::string::npos) << longer.line;

    // A recording that ended by itself whose keys run out first.
    std::string cut = recorded.replay.substr(0, recorded.replay.find("135 "));
    ReplayCheck early = checkReplay(*readReplay(cut + "end 302000000\n").replay);
    EXPECT_FALSE(early.playedToItsEnd);
    EXPECT_NE(early.line.find("keys ran out before"), std::string::npos) << early.line;
    // The same cut short, as a Ctrl+C leaves it, played to its end.
    ReplayCheck stopped = checkReplay(*readReplay(cut).replay);
    EXPECT_TRUE(stopped.playedToItsEnd);
    EXPECT_NE(stopped.line.find("(the keys ran out: the game played on without them)"),
              std::string::npos);

    // A game past the title from a file that never had a seed.
    std::string unseeded = recorded.replay;
    std::size_t seed = unseeded.find("seed ");
    unseeded.replace(seed, unseeded.find('\n', seed) - seed, "seed none");
    ReplayCheck noSeed = checkReplay(*readReplay(unseeded).replay);
    EXPECT_FALSE(noSeed.playedToItsEnd);
    EXPECT_NE(noSeed.line.find("a seed the replay does not have"), std::string::npos);
}

TEST(ReplayCheck, TheDigestTellsEveryCell) {
    ScreenGrid screen;
    std::string blank = screenDigest(screen);
    EXPECT_EQ(blank.size(), 16u);
    screen.at(25, 40).attribute = 8;
    EXPECT_NE(screenDigest(screen), blank);
    screen.at(25, 40).attribute = 7;
    screen.at(1, 1).glyph = 33;
    EXPECT_NE(screenDigest(screen), blank);
}

}  // namespace
}  // namespace crawlie
