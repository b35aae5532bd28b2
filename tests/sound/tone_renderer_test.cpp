// The speaker's timeline in samples, on a simulated device whose buffer
// requests come at chosen times: where tones land, what is left of a late
// one, back-to-back jingles, and a rhythm that neither shakes nor drifts.
#include "console/sound/tone_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "console/pace.h"
#include "recording.h"

namespace crawlie {
namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 480;       // 10 ms buffers keep the sums readable
constexpr Micros kFirst = 100000;  // time of the first buffer request

std::int64_t samplesOf(Micros t) { return std::llround(t * kRate / 1e6); }

// A device asking for buffers, and the game handing over each tone once its
// start has come, as the console's tone timeline does.
struct SimulatedDevice {
    ToneRenderer renderer{kRate, kFrames};
    std::vector<std::int16_t> recording;
    std::vector<Micros> requests;
    std::vector<Tone> pending;

    void request(Micros now) {
        while (!pending.empty() && pending.front().start < now) {
            renderer.add(pending.front());
            pending.erase(pending.begin());
        }
        std::size_t n = recording.size();
        recording.resize(n + kFrames);
        renderer.render(now, std::span(recording).subspan(n));
        requests.push_back(now);
    }
    void requestEvery(Micros period, int count) {
        Micros next = requests.empty() ? kFirst : requests.back() + period;
        for (int i = 0; i < count; ++i, next += period) request(next);
    }
    std::vector<HeardTone> heard() const { return hearTones(recording, kRate); }
};

// The first request's buffer holds the timeline from kFirst - lag() on.
Micros timelineAtFirstSample(const SimulatedDevice& device) {
    return kFirst - device.renderer.lag();
}

TEST(ToneRenderer, ToneSoundsFromTheSampleOfItsStartForItsExactLength) {
    struct Case {
        int hertz;
        Micros start;  // after the first request
        Micros length;
    };
    const Case cases[] = {
        {440, 2500, 22000},    // mid-buffer
        {880, 7000, 11000},    // on a buffer's first sample
        {37, 7021, 219780},    // one sample later; the crash tone
        {1760, 15000, 10989},  // the shortest jingle tone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        SimulatedDevice device;
        device.pending = {Tone{c.hertz, kFirst + c.start, c.length}};
        device.requestEvery(10000, 40);
        auto heard = device.heard();
        ASSERT_EQ(heard.size(), 1u);
        std::int64_t onset = samplesOf(kFirst + c.start - timelineAtFirstSample(device));
        EXPECT_EQ(heard[0].begin, onset);
        EXPECT_EQ(heard[0].end - heard[0].begin, samplesOf(c.length));
        EXPECT_NEAR(heard[0].hertz, c.hertz, c.hertz * 0.01);
        EXPECT_TRUE(device.recording[static_cast<std::size_t>(onset)] > 0);
        EXPECT_TRUE(silent(device.recording, 0, heard[0].begin));
        EXPECT_TRUE(silent(device.recording, heard[0].end,
                           static_cast<std::int64_t>(device.recording.size())));
    }
}

TEST(ToneRenderer, LateToneSoundsFromTheBufferItReachesForWhatIsLeft) {
    SimulatedDevice device;
    device.requestEvery(10000, 2);  // the timeline up to kFirst - lag() + 20 ms is filled
    Micros filledTo = timelineAtFirstSample(device) + 20000;
    // Handed over late: one too late to be heard at all, one half heard.
    device.renderer.add(Tone{440, filledTo - 9000, 5000});
    device.renderer.add(Tone{220, filledTo - 6000, 22000});
    device.pending = {Tone{110, filledTo + 30000, 22000}};
    device.requestEvery(10000, 10);
    auto heard = device.heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].begin, 2 * kFrames);
    EXPECT_EQ(heard[0].end - heard[0].begin, samplesOf(16000));
    EXPECT_NEAR(heard[0].hertz, 220, 2.2);
    // The lost one does not push the next tone off its time.
    EXPECT_EQ(heard[1].begin, samplesOf(50000));
    EXPECT_NEAR(heard[1].hertz, 110, 1.1);
}

// A device let go and opened again: its first buffer comes a little after
// the tones handed over while it opened, which sound whole from there on
// (late rather than lost); only what is older than the grace is cut.
TEST(ToneRenderer, DeviceOpenedAgainPlaysWhatCameWhileItOpened) {
    struct Case {
        Micros before;  // the tone's start before the new timeline's first sample
        Micros heardFor;
    };
    const Micros length = ticksToMicros(0.2);
    const Case cases[] = {
        {0, length},
        {ToneRenderer::kReopenGrace - 1000, length},
        {ToneRenderer::kReopenGrace + 4000, length - 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SimulatedDevice device;
        device.requestEvery(10000, 5);
        device.renderer.restart(kRate, kFrames);
        Micros reopened = kFirst + 3000000;
        Micros timelineStart = reopened - device.renderer.lag();
        device.renderer.add(Tone{880, timelineStart - c.before, length});
        std::size_t first = device.recording.size();
        device.request(reopened);
        device.requestEvery(10000, 4);
        auto heard = device.heard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].begin, static_cast<std::int64_t>(first));
        EXPECT_EQ(heard[0].end - heard[0].begin, samplesOf(c.heardFor));
        EXPECT_NEAR(heard[0].hertz, 880, 8.8);
    }
}

TEST(ToneRenderer, BackToBackJingleJoinsWithoutAGap) {
    SimulatedDevice device;
    Micros start = kFirst + 4321;
    Micros length = ticksToMicros(0.2);
    for (int hertz : {220, 440, 880, 1760}) {
        device.pending.push_back(Tone{hertz, start, length});
        start += length;
    }
    device.requestEvery(10000, 10);
    auto heard = device.heard();
    ASSERT_EQ(heard.size(), 4u);
    const double expected[] = {220, 440, 880, 1760};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].hertz, expected[i], expected[i] * 0.01);
        // A boundary is found to within half a period of the lower tone.
        EXPECT_NEAR(static_cast<double>(heard[i].end - heard[i].begin),
                    static_cast<double>(samplesOf(length)), kRate / expected[i] / 2 + 2);
        if (i > 0) {
            EXPECT_EQ(heard[i].begin, heard[i - 1].end);
        }
    }
    // All four are one stretch of sound exactly as long as the four tones.
    EXPECT_EQ(heard[3].end - heard[0].begin, 4 * samplesOf(length));
    for (std::int64_t i = heard[0].begin; i < heard[3].end; ++i)
        ASSERT_LE(std::abs(device.recording[static_cast<std::size_t>(i)]),
                  ToneRenderer::kAmplitude);
}

// A tick every 121 ms, as at level 1.
std::vector<Tone> ticks(Micros from, int count) {
    std::vector<Tone> tones;
    for (int i = 0; i < count; ++i)
        tones.push_back(Tone{i % 2 ? 110 : 220, from + i * 121000, ticksToMicros(0.4)});
    return tones;
}

TEST(ToneRenderer, JitteryBufferRequestsDoNotShakeTheRhythm) {
    SimulatedDevice device;
    device.pending = ticks(kFirst + 50000, 40);
    std::mt19937 random(7);
    std::uniform_int_distribution<Micros> jitter(-3000, 3000);
    for (int k = 0; k < 520; ++k) device.request(kFirst + k * 10000 + jitter(random));
    auto heard = device.heard();
    ASSERT_EQ(heard.size(), 40u);
    std::int64_t worst = 0;
    for (std::size_t i = 1; i < heard.size(); ++i) {
        worst = std::max(worst, std::abs(heard[i].begin - heard[i - 1].begin - samplesOf(121000)));
        EXPECT_EQ(heard[i].end - heard[i].begin, samplesOf(ticksToMicros(0.4)));
    }
    // The requests wobble by up to 6 ms between two ticks; the rhythm by far less.
    EXPECT_LT(worst, samplesOf(2500));
}

// Ten minutes of ticks on a device whose clock runs fast, true or slow: each
// tick is heard whole, and the delay from its start to the moment the device
// plays it stays the same within one buffer from the first to the last.
TEST(ToneRenderer, DeviceClockIsFollowedWithoutDrift) {
    for (double pace : {0.97, 1.0, 1.03}) {
        SCOPED_TRACE(pace);
        SimulatedDevice device;
        const int count = 600 * 1000 / 121;
        device.pending = ticks(kFirst + 50000, count);
        const Micros period = std::llround(10000 * pace);
        device.requestEvery(period, static_cast<int>(610 * 1000000 / period));
        auto heard = device.heard();
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(count));
        Micros least = INT64_MAX, most = INT64_MIN;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(heard[i].end - heard[i].begin, samplesOf(ticksToMicros(0.4))) << i;
            // When the device plays the onset: its buffer's request plus the
            // place in the buffer at the device's own pace.
            std::size_t buffer = static_cast<std::size_t>(heard[i].begin / kFrames);
            Micros played = device.requests[buffer] + (heard[i].begin % kFrames) * period / kFrames;
            Micros delay = played - (kFirst + 50000 + i * 121000);
            least = std::min(least, delay);
            most = std::max(most, delay);
        }
        EXPECT_LE(most - least, 10000);
        EXPECT_GE(least, 0);  // never before the game reached the tone
    }
}

}  // namespace
}  // namespace crawlie
