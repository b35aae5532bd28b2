// The speaker's tones placed on a simulated audio clock: the game's rhythm
// kept through late wake-ups and clocks that drift apart, back-to-back
// tones joined without a gap, late tones cut, a fresh start after a
// stall, and the first tones on a clock that has only just started.
#include "console/web/tone_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "console/pace.h"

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
        out.push_back({start, clock.place(Tone{220, start, kTick}, now, audioNow), audioNow});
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
        auto placed = clock.place(Tone{hertz, start, length}, now, audio.at(now));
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
    auto after =
        clock.place(Tone{110, start + 100000, kTick}, start + 100000, audio.at(start + 100000));
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->continues);
    EXPECT_NEAR(after->start - jingle.back().stop, 0.1, 0.002);
}

TEST(ToneClock, ATuneHandedOverLateIsHeardWhole) {
    // The jingle's second note handed over this long after its start: past
    // the lead and the first note's end, not so long that it is news of old.
    for (Micros lateBy : {Micros{45000}, Micros{120000}}) {
        SCOPED_TRACE(lateBy);
        ToneClock clock;
        AudioClock audio;
        Micros start = 2000000;
        Micros length = ticksToMicros(0.2);
        std::vector<PlacedTone> jingle;
        Micros late = 0;
        for (int hertz : {220, 440, 880, 1760}) {
            if (hertz == 440) late = lateBy;
            Micros now = start + late;
            auto placed = clock.place(Tone{hertz, start, length}, now, audio.at(now));
            ASSERT_TRUE(placed) << hertz << " missed";
            EXPECT_NEAR(placed->stop - placed->start, length / 1e6, 1e-9) << hertz << " cut short";
            EXPECT_GE(placed->start, audio.at(now)) << hertz;
            jingle.push_back(*placed);
            start += length;
        }
        EXPECT_FALSE(jingle[1].continues);
        EXPECT_GE(jingle[1].start, jingle[0].stop);
        // The notes after the late one, handed over as late, run on from it.
        for (std::size_t i = 2; i < jingle.size(); ++i) {
            EXPECT_TRUE(jingle[i].continues) << i;
            EXPECT_EQ(jingle[i].start, jingle[i - 1].stop) << i;
        }
    }
}

TEST(ToneClock, ATuneStartingAfreshIsHeardWholeThoughHandedOverWithinTheSchedulesSlack) {
    // The game's schedule may stand a little behind the clock after drawing
    // a world, so the first note of the jingle that follows reaches the
    // clock that much after its start on the timeline.
    struct Case {
        const char* name;
        bool afterARest;
        Micros lateBy;
    };
    for (Case c : {Case{"the first tone, a little late", false, 25000},
                   Case{"the first tone, nearly the slack late", false, 45000},
                   Case{"after a rest, nearly the slack late", true, 45000}}) {
        SCOPED_TRACE(c.name);
        ToneClock clock;
        AudioClock audio;
        Micros start = 2000000;
        if (c.afterARest) {
            ASSERT_TRUE(clock.place(Tone{110, 1000000, kTick}, 1000000, audio.at(1000000)));
        }
        Micros length = ticksToMicros(0.2);
        Micros now = start + c.lateBy;
        std::vector<PlacedTone> jingle;
        for (int hertz : {220, 440, 880, 1760}) {
            auto placed = clock.place(Tone{hertz, start, length}, now, audio.at(now));
            ASSERT_TRUE(placed) << hertz << " missed";
            jingle.push_back(*placed);
            start += length;
            now = start + 1500;  // the rest each handed over as its start comes
        }
        EXPECT_NEAR(jingle[0].start, audio.at(2000000 + c.lateBy) + ToneClock::kLead, 1e-9);
        for (std::size_t i = 0; i < jingle.size(); ++i) {
            EXPECT_NEAR(jingle[i].stop - jingle[i].start, length / 1e6, 1e-9) << i << " cut short";
            if (i > 0) {
                EXPECT_EQ(jingle[i].start, jingle[i - 1].stop) << i;
            }
        }
    }
}

TEST(ToneClock, LateTonesSoundWhatIsLeftAndPastOnesNothing) {
    ToneClock clock;
    AudioClock audio;
    Micros crashLength = ticksToMicros(4);  // 220 ms
    ASSERT_TRUE(clock.place(Tone{220, 1000000, kTick}, 1000000, audio.at(1000000)));

    // Handed over 100 ms after its start: the last 120 ms or so are heard,
    // from just ahead of the audio clock on.
    Micros start = 1000000 + kStep;
    Micros now = start + 100000;
    auto late = clock.place(Tone{37, start, crashLength}, now, audio.at(now));
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->start, audio.at(now) + ToneClock::kLead / 3, 1e-9);
    EXPECT_NEAR(late->stop - late->start, 0.220 - 0.100 + ToneClock::kLead * 2 / 3, 0.003);

    // Wholly in the past: nothing.
    Micros old = now + 500000;
    EXPECT_FALSE(clock.place(Tone{110, old, kTick}, old + 200000, audio.at(old + 200000)));
    // Nothing for tones the speaker cannot make.
    EXPECT_FALSE(clock.place(Tone{0, old + 300000, kTick}, old + 300000, audio.at(old + 300000)));
    EXPECT_FALSE(clock.place(Tone{110, old + 300000, 0}, old + 300000, audio.at(old + 300000)));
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
            auto tone = clock.place(Tone{220, start, kTick}, now, audioAt(now));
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
std::vector<Tone> firstTones(Micros from) {
    std::vector<Tone> tones;
    Micros note = ticksToMicros(0.2);
    for (int hertz : {220, 440, 880, 1760}) {
        tones.push_back({hertz, from, note});
        from += note;
    }
    for (int i = 0; i < 8; ++i) tones.push_back({220, from + ticksToMicros(18) + i * kStep, kTick});
    return tones;
}

TEST(ToneClock, TheFirstTonesOnAClockJustStartedAreWholeAndInRhythm) {
    // The game waits at its first tone until the audio clock runs, its own
    // clock stopped meanwhile: the tone is handed over on time, to a clock
    // that reads a little (or, where it only now says so, a lot) past zero.
    for (double runsAt : {0.0027, 0.05, 1.2}) {
        SCOPED_TRACE(runsAt);
        ToneClock clock;
        Micros first = 4000000;
        AudioClock audio{static_cast<double>(first) / 1e6 - runsAt};
        std::vector<PlacedTone> placed;
        for (const Tone& tone : firstTones(first)) {
            auto at = clock.place(tone, tone.start, audio.at(tone.start));
            ASSERT_TRUE(at) << tone.hertz;
            EXPECT_NEAR(at->stop - at->start, tone.length / 1e6, 1e-9) << "cut short";
            placed.push_back(*at);
        }
        EXPECT_NEAR(placed[0].start - audio.at(first), ToneClock::kLead, 1e-9);
        for (int i = 1; i < 4; ++i) {
            EXPECT_TRUE(placed[i].continues) << "note " << i;
            EXPECT_EQ(placed[i].start, placed[i - 1].stop) << "note " << i;
        }
        for (std::size_t i = 5; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].start - placed[i - 1].start, kStep / 1e6, 0.001) << "tick " << i;
        }
        EXPECT_EQ(clock.restarts(), 0);
    }
}

}  // namespace
}  // namespace crawlie
