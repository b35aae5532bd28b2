// The speaker's tones placed on a simulated audio clock: the game's rhythm
// kept through late wake-ups and clocks that drift apart, back-to-back
// tones joined without a gap, late tones cut, a fresh start after a
// stall, and the tones held while the audio clock first starts.
#include "console/web/tone_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "console/timing.h"

namespace crawlie {
namespace {

constexpr Micros kStep = 121000;  // a worm step at level 1
const Micros kTick = ticksToMicros(0.4);

// An audio clock that started `audioStart` seconds of the timeline late,
// runs `rate` times as fast as the timeline and reads in render quanta of
// 128 frames at 48 kHz, as Web Audio's clock does.
struct AudioClock {
    double audioStart = 0.5;
    double rate = 1.0;
    double at(Micros now) const {
        double t = (static_cast<double>(now) / 1e6 - audioStart) * rate;
        const double quantum = 128.0 / 48000;
        return std::floor(t / quantum) * quantum;
    }
};

struct Handed {
    Micros start;
    std::optional<PlacedTone> placed;
    double audioNow;
};

// Ticks handed over `late` after their start, as a game woken late does.
std::vector<Handed> playTicks(ToneClock& clock, const AudioClock& audio, int count, Micros first,
                              const std::vector<Micros>& lateness) {
    std::vector<Handed> out;
    for (int i = 0; i < count; ++i) {
        Micros start = first + i * kStep;
        Micros now = start + lateness[i % lateness.size()];
        double audioNow = audio.at(now);
        out.push_back({start, clock.place(220, start, kTick, now, audioNow), audioNow});
    }
    return out;
}

TEST(ToneClock, KeepsTheRhythmThroughLateWakeUpsAndDrift) {
    std::mt19937 random(7);
    std::uniform_int_distribution<Micros> jitter(0, 8000);
    std::vector<Micros> lateness(500);
    for (Micros& late : lateness) late = jitter(random);

    struct Case {
        const char* name;
        double rate;
    };
    for (Case c :
         {Case{"same rate", 1.0}, Case{"audio 1 % slow", 0.99}, Case{"audio 0.1 % fast", 1.001}}) {
        SCOPED_TRACE(c.name);
        ToneClock clock;
        AudioClock audio{0.5, c.rate};
        std::vector<Handed> ticks = playTicks(clock, audio, 500, 1000000, lateness);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            ASSERT_TRUE(ticks[i].placed) << i;
            const PlacedTone& tone = *ticks[i].placed;
            EXPECT_FALSE(tone.continues);
            EXPECT_NEAR(tone.stop - tone.start, kTick / 1e6, 1e-9);
            // Always ahead of the audio clock, never far ahead.
            EXPECT_GE(tone.start, ticks[i].audioNow + ToneClock::kLead / 3 - 1e-9) << i;
            EXPECT_LE(tone.start, ticks[i].audioNow + 2 * ToneClock::kLead) << i;
            if (i == 0) continue;
            double heard = tone.start - ticks[i - 1].placed->start;
            // The wake-ups jitter by 8 ms; an eighth of it reaches the rhythm,
            // beside the rate the audio clock really runs at.
            EXPECT_NEAR(heard, kStep / 1e6 * c.rate, 0.0015) << i;
        }
        EXPECT_EQ(clock.restarts(), 0);
    }
}

TEST(ToneClock, BackToBackTonesRunOnWithoutAGap) {
    ToneClock clock;
    AudioClock audio;
    Micros start = 2000000;
    Micros length = ticksToMicros(0.2);
    std::vector<PlacedTone> jingle;
    for (int hertz : {220, 440, 880, 1760}) {
        // Each handed over once the previous has ended, a little late.
        Micros now = start + 1500;
        auto placed = clock.place(hertz, start, length, now, audio.at(now));
        ASSERT_TRUE(placed);
        jingle.push_back(*placed);
        start += length;
    }
    EXPECT_FALSE(jingle[0].continues);
    for (std::size_t i = 1; i < jingle.size(); ++i) {
        EXPECT_TRUE(jingle[i].continues);
        EXPECT_EQ(jingle[i].start, jingle[i - 1].stop);
        EXPECT_EQ(jingle[i].hertz, std::vector<int>({220, 440, 880, 1760})[i]);
        EXPECT_NEAR(jingle[i].stop - jingle[i].start, length / 1e6, 1e-9);
    }
    // After a rest the next tone stands on its own.
    auto after = clock.place(110, start + 100000, kTick, start + 100000, audio.at(start + 100000));
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->continues);
    EXPECT_NEAR(after->start - jingle.back().stop, 0.1, 0.002);
}

TEST(ToneClock, LateTonesSoundWhatIsLeftAndPastOnesNothing) {
    ToneClock clock;
    AudioClock audio;
    Micros crashLength = ticksToMicros(4);  // 220 ms
    ASSERT_TRUE(clock.place(220, 1000000, kTick, 1000000, audio.at(1000000)));

    // Handed over 100 ms after its start: the last 120 ms or so are heard,
    // from just ahead of the audio clock on.
    Micros start = 1000000 + kStep;
    Micros now = start + 100000;
    auto late = clock.place(37, start, crashLength, now, audio.at(now));
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->start, audio.at(now) + ToneClock::kLead / 3, 1e-9);
    EXPECT_NEAR(late->stop - late->start, 0.220 - 0.100 + ToneClock::kLead * 2 / 3, 0.003);

    // Wholly in the past: nothing.
    Micros old = now + 500000;
    EXPECT_FALSE(clock.place(110, old, kTick, old + 200000, audio.at(old + 200000)));
    // Nothing for tones the speaker cannot make.
    EXPECT_FALSE(clock.place(0, old + 300000, kTick, old + 300000, audio.at(old + 300000)));
    EXPECT_FALSE(clock.place(110, old + 300000, 0, old + 300000, audio.at(old + 300000)));
}

TEST(ToneClock, StartsAgainAfterTheAudioClockStalls) {
    ToneClock clock;
    AudioClock audio;
    std::vector<Handed> before = playTicks(clock, audio, 10, 1000000, {2000});
    // The audio clock stood still for three seconds (a hidden tab, a busy
    // audio device) while the timeline went on.
    AudioClock stalled{audio.audioStart + 3.0, 1.0};
    Micros later = 1000000 + 10 * kStep + 5000000;
    std::vector<Handed> after = playTicks(clock, stalled, 10, later, {2000});
    EXPECT_EQ(clock.restarts(), 1);
    for (const Handed& tick : after) {
        ASSERT_TRUE(tick.placed);
        EXPECT_GE(tick.placed->start, tick.audioNow);
        EXPECT_LE(tick.placed->start, tick.audioNow + 2 * ToneClock::kLead);
    }
    EXPECT_NEAR(after[9].placed->start - after[1].placed->start, 8 * kStep / 1e6, 0.002);
}

TEST(ToneClock, AStoppedAudioClockKeepsTheTonesInRhythmAndApart) {
    // The audio clock stands still for a while (starting again after a quiet
    // spell, or its thread starved), then runs on from where it stood.
    struct Case {
        const char* name;
        Micros stoppedFor;
    };
    for (Case c : {Case{"a moment", 60000}, Case{"half a second", 500000}}) {
        SCOPED_TRACE(c.name);
        const Micros stopsAt = 2000000;
        auto audioAt = [&](Micros now) {
            AudioClock running;
            if (now < stopsAt) return running.at(now);
            if (now < stopsAt + c.stoppedFor) return running.at(stopsAt);
            return running.at(now - c.stoppedFor);
        };
        ToneClock clock;
        std::vector<PlacedTone> placed;
        std::vector<double> audioNows;
        std::size_t firstStopped = 0;  // the first tick handed over while it stands
        std::size_t firstRunning = 0;  // the first tick handed over once it runs
        for (int i = 0; i < 60; ++i) {
            Micros start = 1000000 + i * kStep;
            Micros now = start + 1000;
            auto tone = clock.place(220, start, kTick, now, audioAt(now));
            ASSERT_TRUE(tone) << i;
            placed.push_back(*tone);
            audioNows.push_back(audioAt(now));
            if (!firstStopped && now >= stopsAt) firstStopped = i;
            if (!firstRunning && now >= stopsAt + c.stoppedFor) firstRunning = i;
        }
        for (std::size_t i = 1; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(placed[i].start, audioNows[i]);
            EXPECT_NEAR(placed[i].stop - placed[i].start, kTick / 1e6, 1e-9);
            // Never two at once, and never a burst: at least a tick's length
            // of silence between steps, however the clock stood.
            EXPECT_GE(placed[i].start - placed[i - 1].stop, kTick / 1e6);
            // The steps before and while the clock stands keep the rhythm
            // exactly, but for the first one that finds it stopped (the
            // clock has not yet been seen standing still); once it runs, the
            // delay is made up an eighth at a time.
            double slack = 0.0015;
            if (i == firstStopped) slack += kStep / 1e6 / 8;
            if (i >= firstRunning) slack += c.stoppedFor / 1e6 / 8;
            EXPECT_NEAR(placed[i].start - placed[i - 1].start, kStep / 1e6, slack);
        }
        EXPECT_EQ(clock.restarts(), 0);
        // By the end, the tones are back a steady lead ahead of the clock.
        EXPECT_NEAR(placed.back().start - audioNows.back(), ToneClock::kLead, 0.01);
    }
}

// The game's first tones after the player's first touch: the food's jingle
// as the world is drawn, then, after the start pause, the worm's ticks.
std::vector<GameTone> firstTones(Micros from) {
    std::vector<GameTone> tones;
    Micros note = ticksToMicros(0.2);
    for (int hertz : {220, 440, 880, 1760}) {
        tones.push_back({hertz, from, note});
        from += note;
    }
    return tones;
}

TEST(ToneClock, TonesHeldForAQuickStartSoundInTheirRhythm) {
    // The browser lets the audio clock run this long after the first tone;
    // it reads zero until then, and starts from there.
    for (Micros runsAfter : {Micros{5000}, Micros{60000}, Micros{450000}}) {
        SCOPED_TRACE(runsAfter);
        ToneClock clock;
        const Micros first = 3000000;
        std::vector<GameTone> jingle = firstTones(first);
        for (const GameTone& tone : jingle) {
            if (tone.start >= first + runsAfter) break;
            clock.hold(tone.hertz, tone.start, tone.length);
        }
        Micros runs = first + runsAfter;
        double audioNow = 0.0027;  // the clock's first render quantum
        Released released = clock.release(runs, audioNow);
        EXPECT_EQ(released.forgotten, 0);
        EXPECT_FALSE(clock.holding());
        // The rest of the jingle comes on time once the clock runs.
        std::vector<std::optional<PlacedTone>> placed;
        for (const ReleasedTone& held : released.tones) placed.push_back(held.placed);
        for (std::size_t i = released.tones.size(); i < jingle.size(); ++i) {
            Micros now = std::max(jingle[i].start, runs) + 500;
            double at = audioNow + static_cast<double>(now - runs) / 1e6;
            placed.push_back(clock.place(jingle[i].hertz, jingle[i].start, jingle[i].length, now, at));
        }
        ASSERT_EQ(placed.size(), jingle.size());
        for (std::size_t i = 0; i < jingle.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(placed[i]);
            EXPECT_EQ(placed[i]->hertz, jingle[i].hertz);
            // Whole, and one after another without a gap.
            EXPECT_NEAR(placed[i]->stop - placed[i]->start, jingle[i].length / 1e6, 1e-9);
            if (i == 0) {
                EXPECT_NEAR(placed[0]->start, audioNow + ToneClock::kLead, 1e-9);
            } else {
                EXPECT_EQ(placed[i]->start, placed[i - 1]->stop);
            }
        }

        // After the start pause the ticks are back a steady lead ahead of the
        // clock, whatever the start cost.
        Micros tick = runs + 2000000;
        double at = audioNow + 2.0;
        auto placedTick = clock.place(220, tick, kTick, tick + 1000, at + 0.001);
        ASSERT_TRUE(placedTick);
        EXPECT_NEAR(placedTick->start, at + ToneClock::kLead, 0.002);
    }
}

TEST(ToneClock, TonesHeldForASlowStartSoundWhatIsLeftOfThem) {
    // Ticks a step apart, then the crash's long low tone; the clock runs
    // 700 ms after the first tick, 100 ms into the crash tone.
    ToneClock clock;
    const Micros first = 1000000;
    const Micros crashLength = ticksToMicros(4);
    std::vector<GameTone> tones;
    for (int i = 0; i < 5; ++i) tones.push_back({220, first + i * kStep, kTick});
    Micros crashStart = first + 600000;
    tones.push_back({37, crashStart, crashLength});
    for (const GameTone& tone : tones) clock.hold(tone.hertz, tone.start, tone.length);
    ASSERT_TRUE(clock.holding());

    Micros runs = crashStart + 100000;
    double audioNow = 0.0027;
    Released released = clock.release(runs, audioNow);
    ASSERT_EQ(released.tones.size(), tones.size());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(released.tones[i].tone.start, tones[i].start) << i;
        EXPECT_FALSE(released.tones[i].placed) << "tick " << i << " was over";
    }
    const ReleasedTone& crash = released.tones.back();
    EXPECT_EQ(crash.tone.hertz, 37);
    ASSERT_TRUE(crash.placed);
    EXPECT_NEAR(crash.placed->start, audioNow + ToneClock::kLead / 3, 1e-9);
    EXPECT_NEAR(crash.placed->stop - crash.placed->start,
                (crashLength - 100000) / 1e6 + ToneClock::kLead * 2 / 3, 1e-6);
}

TEST(ToneClock, AClockThatNeverStartsHoldsOnlyTheNewestTones) {
    ToneClock clock;
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < ToneClock::kMostHeldTones + extra; ++i) {
        clock.hold(220, 1000000 + static_cast<Micros>(i) * kStep, kTick);
    }
    clock.hold(0, 9000000, kTick);  // not a tone the speaker makes: never held
    Micros last = 1000000 + static_cast<Micros>(ToneClock::kMostHeldTones + extra - 1) * kStep;
    Released released = clock.release(last + 1000, 0.0027);
    EXPECT_EQ(released.forgotten, static_cast<int>(extra));
    ASSERT_EQ(released.tones.size(), ToneClock::kMostHeldTones);
    EXPECT_EQ(released.tones.back().tone.start, last);
    // Long after the oldest held tone: with the picture, so only the newest
    // tick, still sounding, is heard.
    EXPECT_TRUE(released.tones.back().placed);
    EXPECT_FALSE(released.tones.front().placed);
    EXPECT_FALSE(clock.holding());
}

}  // namespace
}  // namespace crawlie
