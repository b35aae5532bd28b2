// When the terminal draws the blink's edges: with a step within a frame of
// an edge, or at the edge itself; always in the window's phase to the frame.
#include "console/terminal/blink_schedule.h"

#include <gtest/gtest.h>

#include "console/pc/blink.h"

namespace crawlie {
namespace {

constexpr Micros kEpoch = 5000000;
constexpr Micros kFirstEdge = kEpoch + kBlinkHalfMicros;
constexpr Micros kMs = 1000;

// A step written shortly before an edge: within a frame the edge goes out
// with it and needs no wake-up of its own; further off it waits for the edge.
TEST(BlinkSchedule, AStepWithinAFrameOfAnEdgeTakesIt) {
    struct Case {
        const char* name;
        Micros writtenBefore;  // the step's write, this long before the first edge
        bool phase;            // the blinking cells' phase it draws
        bool dueAtEdge;        // the edge still needs a write of its own
        Micros wakeAt;         // the edge a wait with no deadline wakes for
    };
    const Case cases[] = {
        {"a frame and more before", kBlinkFrame + 1, true, true, kFirstEdge},
        {"a frame before", kBlinkFrame, false, false, kFirstEdge + kBlinkHalfMicros},
        {"a millisecond before", 1 * kMs, false, false, kFirstEdge + kBlinkHalfMicros},
        {"half a blink before", kBlinkHalfMicros / 2, true, true, kFirstEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlinkSchedule blink(kEpoch);
        EXPECT_EQ(blink.phaseForWrite(kFirstEdge - c.writtenBefore), c.phase);
        EXPECT_EQ(blink.phase(), c.phase);
        EXPECT_EQ(blink.due(kFirstEdge), c.dueAtEdge);
        EXPECT_EQ(blink.due(kFirstEdge - 1), false);
        EXPECT_EQ(blink.wakeFor(std::nullopt), c.wakeAt);
    }
}

// A wait whose deadline (the next step) comes before the edge or within a
// frame after it does not wake for the edge: the step draws it. At the
// deadline, an edge younger than a frame is not due yet.
TEST(BlinkSchedule, AnEdgeJustBeforeADeadlineWaitsForTheStep) {
    struct Case {
        const char* name;
        Micros deadline;
        std::optional<Micros> wake;
    };
    const Case cases[] = {
        {"deadline before the edge", kFirstEdge - 30 * kMs, std::nullopt},
        {"deadline at the edge", kFirstEdge, std::nullopt},
        {"deadline within a frame after", kFirstEdge + kBlinkFrame - 1, std::nullopt},
        {"deadline a frame after", kFirstEdge + kBlinkFrame, kFirstEdge},
        {"deadline a step after", kFirstEdge + 121 * kMs, kFirstEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlinkSchedule blink(kEpoch);
        blink.phaseForWrite(kEpoch + 10 * kMs);
        EXPECT_EQ(blink.wakeFor(c.deadline), c.wake);
    }
    BlinkSchedule blink(kEpoch);
    blink.phaseForWrite(kEpoch);
    EXPECT_FALSE(blink.due(kFirstEdge + kBlinkFrame - 1, kBlinkFrame));
    EXPECT_TRUE(blink.due(kFirstEdge + kBlinkFrame, kBlinkFrame));
    EXPECT_TRUE(blink.due(kFirstEdge + 1 * kMs));
}

// Writes a millisecond to a step apart over a few blinks: each draws the
// window's phase of that moment or of a frame later.
TEST(BlinkSchedule, KeepsTheWindowsPhaseWithinAFrame) {
    for (Micros spacing : {1 * kMs, 7 * kMs, 76 * kMs, 121 * kMs}) {
        SCOPED_TRACE(spacing);
        BlinkSchedule blink(kEpoch);
        for (Micros t = kEpoch; t < kEpoch + 8 * kBlinkHalfMicros; t += spacing) {
            bool now = blinkShowsForegroundAt(t - kEpoch);
            bool soon = blinkShowsForegroundAt(t + kBlinkFrame - kEpoch);
            bool drawn = blink.phaseForWrite(t);
            EXPECT_TRUE(drawn == now || drawn == soon) << "at " << t - kEpoch;
        }
    }
}

}  // namespace
}  // namespace crawlie
