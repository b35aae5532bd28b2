// The game's pace does not depend on its sound: the same scripted game,
// played with the speaker open and without one, takes its steps and starts
// its tones at the same virtual times.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/sound/sdl_speaker.h"
#include "game/flow.h"
#include "tests/scratch.h"
#include "worm/steering.h"
#include "worm/worm.h"

namespace crawlie {
namespace {

std::vector<Tone> playScriptedGame(ToneOutput* speaker) {
    MemoryBackend backend;
    backend.soundThrough(speaker);
    Console console{backend};
    Game g{console};
    console.initScreen();
    fillWormTables(g);
    buildKeyTable(g);
    // Steer a square in the first world, then crash into the wall.
    const std::string zero(1, '\0');
    Micros t = 3000000;
    for (char scan : {'K', 'H', 'M', 'P', 'K', 'H'}) {
        backend.pressAt(t, zero + scan);
        t += 600000;
    }
    backend.pressAt(t + 10000000, " ");
    backend.pressAt(t + 20000000, "\x1b");
    backend.pressAt(t + 30000000, "\x1b");
    Stage stage = Stage::newGame;
    try {
        while (stage != Stage::programEnd) stage = runStage(g, stage);
    } catch (const ScriptEnded&) {
        ADD_FAILURE() << "the script ran out before the program ended";
    }
    return backend.tones();
}

TEST(GamePace, SameStepTimesWithAndWithoutSound) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    crawlie_tests::ScratchFolder scratch;
    std::string file = scratch.file("pace.raw");
    ASSERT_NE(file, "");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::open();
    ASSERT_NE(speaker, nullptr) << "the disk driver should open";

    std::vector<Tone> silent = playScriptedGame(nullptr);
    std::vector<Tone> sounding = playScriptedGame(speaker.get());
    speaker->close();
    std::remove(file.c_str());

    ASSERT_GT(silent.size(), 30u);
    EXPECT_EQ(silent, sounding);
    int ticks = 0;
    for (const Tone& tone : silent) ticks += tone.hertz == 110 || tone.hertz == 220;
    EXPECT_GT(ticks, 20) << "the worm took its steps";
    EXPECT_EQ(silent.back().hertz, 37) << "it ended in a crash";
}

}  // namespace
}  // namespace crawlie
