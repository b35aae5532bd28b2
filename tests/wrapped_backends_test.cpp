// Back ends that wrap another pass every call on to it, with its arguments
// and its answer unchanged, but for the calls each is there to change: a
// call a wrapper forgot would never reach the front end.
#include <gtest/gtest.h>

#include <sstream>

#include "console/forwarding_backend.h"
#include "console/owed_waits.h"
#include "console/replay/recording_backend.h"
#include "console/replay/replay_backend.h"
#include "tests/call_log_backend.h"

namespace crawlie {
namespace {

using testing::CallLogBackend;
using testing::expectPassedOn;

TEST(WrappedBackends, TheForwardingBaseAndTheRecordingPassEveryCallOn) {
    CallLogBackend inner;
    ForwardingBackend forwarding(inner);
    expectPassedOn(forwarding, inner);

    std::ostringstream text;
    ReplayWriter writer(text, "1.0.0");
    RecordingBackend recording(inner, writer);
    expectPassedOn(recording, inner);
    recording.finish();
    // The seed is noted as the back end inside chose it.
    EXPECT_NE(text.str().find("\nseed 77\n"), std::string::npos) << text.str();
}

// The replay keeps its own clock, keys and seed; the screen, the words
// beside it, the moments and the interruptions still reach the front end.
TEST(WrappedBackends, TheReplayPassesOnWhatItDoesNotPlayItself) {
    CallLogBackend inner;
    ReplayBackend replay(inner, Replay{});
    expectPassedOn(replay, inner,
                   {"now", "wait 5000", "wait never or a key", "wait 6000 or a key", "nextKey",
                    "startTone 440 7000 50", "tonesFrom 8000", "chooseSeed 4711"});
}

// The owed waits note a wait on the clock alone instead of passing it on
// (tests/owed_waits_test.cpp); everything else reaches the front end.
TEST(WrappedBackends, TheOwedWaitsPassOnAllButTheWaitOnTheClock) {
    CallLogBackend inner;
    OwedWaits owed(inner);
    expectPassedOn(owed, inner, {"wait 5000"});
}

}  // namespace
}  // namespace crawlie
