// A tune in the real window under a virtual X server: its tones are placed
// on the speaker's timeline and the window sleeps once for all of them,
// where a window that slept each tone out would wake once a tone. The
// sleeps are counted (the thread's voluntary switches), not timed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "console/console.h"
#include "console/owed_waits.h"
#include "console/pace.h"
#include "console/window/window_backend.h"
#include "game/controls.h"
#include "support/xvfb_harness.h"
#include "tests/needs.h"
#include "tests/window/sdl_in_test.h"

namespace crawlie {
namespace {

long sleepsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

struct Tune {
    long sleeps;
    Micros lasted;
};

// Eight tones, each played as the one before ends, then the key poll the
// game makes next; the window has had its first events taken before.
Tune playTune(ConsoleBackend& backend) {
    Console console(backend);
    console.rest(300000);
    console.pollKey();
    long before = sleepsSoFar();
    Micros start = monotonicMicros();
    for (int i = 0; i < 8; ++i) console.playTone(220 + 110 * i, 0.4);
    console.pollKey();
    return {sleepsSoFar() - before, monotonicMicros() - start};
}

TEST(OwedTune, ATuneInTheWindowSleepsOnceNotOnceATone) {
    CRAWLIE_NEEDS_PROGRAMS("Xvfb");
    testing_window::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << display.failure();
    FontLoad font = loadFont();
    ASSERT_TRUE(font.font) << font.error;
    ASSERT_EQ(testing_window::startSdlOn(display), "");  // else what failed
    {
        WindowBackend window(*font.font, nullptr, nullptr, kPadControls);
        OwedWaits owed(window);
        // The tune starts on the console's schedule, a little before the
        // clock is read: half a tone is left for that.
        const Micros sevenTones = 7 * ticksToMicros(0.4) - ticksToMicros(0.2);
        struct Case {
            const char* what;
            ConsoleBackend& backend;
            long fewest, most;
        } cases[] = {
            // One sleep, and one more should the server send something then.
            {"through the owed waits, as the game plays", owed, 1, 2},
            // The count sees every sleep: one for each tone but the last.
            {"straight on the window, each tone slept out", window, 7, 100},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Tune tune = playTune(c.backend);
            EXPECT_GE(tune.sleeps, c.fewest);
            EXPECT_LE(tune.sleeps, c.most);
            EXPECT_GE(tune.lasted, sevenTones) << "the poll came before the last tone began";
        }
    }
    // The video stays up until the process ends (see pad_game_test.cpp).
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace crawlie
