// The word that the game plays without sound wraps the front end's back
// end: every call, and so everything the game says, reaches the front end
// as before.
#include "console/sound/silence_notice.h"

#include <gtest/gtest.h>

#include "console/memory_backend.h"
#include "game/flow.h"
#include "tests/call_log_backend.h"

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

// A speaker that was never asked to open has found no device yet: the
// notice has nothing to say and only passes calls on.
TEST(SilenceNotice, PassesEveryCallOnWhileThereIsSound) {
    testing::CallLogBackend inner;
    LateSpeaker speaker;
    SilenceNotice notice(inner, speaker);
    testing::expectPassedOn(notice, inner);
}

}  // namespace
}  // namespace crawlie
