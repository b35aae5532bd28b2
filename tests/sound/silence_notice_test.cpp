// The word that the game plays without sound wraps the front end's back
// end: everything else the game says reaches the front end as before.
#include "console/sound/silence_notice.h"

#include <gtest/gtest.h>

#include "console/memory_backend.h"
#include "game/flow.h"

namespace crawlie {
namespace {

TEST(SilenceNotice, TheGamesEventsReachTheFrontEnd) {
    MemoryBackend front;
    front.press(" ");  // from the title into play; unsteered, the worm crashes
    LateSpeaker speaker;  // never opened: no word to add
    SilenceNotice notice(front, speaker);
    Console console(notice);
    Game game(console);
    EXPECT_THROW(runGame(game), ScriptEnded) << "it waits at the prompt after the crash";
    ASSERT_EQ(front.events().size(), 1u);
    EXPECT_EQ(front.events()[0].event, GameEvent::crash);
    EXPECT_EQ(front.events()[0].at, front.tones().back().start) << "with the crash tone";
}

}  // namespace
}  // namespace crawlie
