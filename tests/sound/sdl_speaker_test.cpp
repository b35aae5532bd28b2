// The speaker on the real audio path, with SDL's disk driver standing in for
// a sound card: the game's jingle, ticks and crash go through the console's
// tone timeline in real time, and the recording is listened to afterwards.
#include "console/sound/sdl_speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/timing.h"
#include "device_clock.h"
#include "game/flow.h"
#include "game/game.h"
#include "recording.h"
#include "worm/steering.h"
#include "worm/worm.h"

namespace crawlie {
namespace {

std::string tempPath(const char* name) {
    std::string path = ::testing::TempDir() + name + "XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
    return path;
}

void sleepUntil(Micros when) {
    timespec ts{static_cast<time_t>(when / 1000000), static_cast<long>(when % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// Everything written to standard error while it lives.
class StderrCapture {
  public:
    StderrCapture() : path_(tempPath("crawlie-stderr-")) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        FILE* file = std::fopen(path_.c_str(), "w");
        dup2(fileno(file), STDERR_FILENO);
        std::fclose(file);
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::ifstream in(path_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path_.c_str());
        return text;
    }

  private:
    std::string path_;
    int saved_;
};

// The console on the device's clock, its tones going to the speaker and
// noted, and keys typed at set times.
class SpeakerBackend final : public ConsoleBackend {
  public:
    SpeakerBackend(DeviceClock& clock, ToneOutput& speaker) : clock_(clock), speaker_(speaker) {}
    std::vector<Tone> played;

    void pressAt(Micros at, std::string key) { keys_.push_back({at, std::move(key)}); }

    Micros now() override { return clock_.now(); }
    void wait(const Wait& what) override {
        if (what.deadline && !what.endsAtKey) return clock_.sleepUntil(*what.deadline);
        if (keys_.empty()) throw std::runtime_error("the game waits for a key nobody types");
        clock_.sleepUntil(what.deadline ? std::min(*what.deadline, keys_.front().first)
                                        : keys_.front().first);
    }
    std::optional<std::string> nextKey() override {
        if (keys_.empty() || keys_.front().first > clock_.now()) return std::nullopt;
        std::string key = keys_.front().second;
        keys_.pop_front();
        return key;
    }
    void show(const ScreenGrid&, RowSet) override {}
    void startTone(const Tone& tone) override {
        played.push_back(tone);
        speaker_.play(tone);
    }
    void tonesFrom(Micros when) override { speaker_.tonesFrom(when); }
    Interruption interruption() override { return Interruption::none; }

  private:
    DeviceClock& clock_;
    ToneOutput& speaker_;
    std::deque<std::pair<Micros, std::string>> keys_;
};

// The speaker on the disk driver, its requests timed by `clock`; however the
// test ends, the device is not kept waiting for a game that has stopped.
struct RecordingSpeaker {
    DeviceClock& clock;
    std::unique_ptr<SdlSpeaker> speaker;
    RecordingSpeaker(DeviceClock& c, const std::string& path) : clock(c) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        // The device keeps the game's pace: it need not sleep on its own.
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        speaker = SdlSpeaker::open(&c);
    }
    ~RecordingSpeaker() {
        clock.finish();
        speaker.reset();
    }
};

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

long fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

TEST(SdlSpeaker, DiskDriverRecordsTheGamesTonesInOrderAtTheirPace) {
    std::string recordingPath = tempPath("crawlie-sound-");
    constexpr int kRate = 48000, kFrames = 480;
    constexpr Micros kBuffer = 10000;
    constexpr Micros kStart = 1000000;
    DeviceClock clock(kBuffer, kStart);

    StderrCapture errors;
    RecordingSpeaker recording(clock, recordingPath);
    ASSERT_NE(recording.speaker, nullptr);
    SdlSpeaker& speaker = *recording.speaker;
    ASSERT_EQ(speaker.sampleRate(), kRate);
    ASSERT_EQ(speaker.bufferFrames(), kFrames);
    std::fputs("still the game's\n", stderr);

    // As the game plays them: the food jingle, eight steps at level 1, the crash.
    SpeakerBackend backend(clock, speaker);
    Console console(backend);
    console.rest(200000);
    for (int hertz : {220, 440, 880, 1760}) console.playTone(hertz, 0.2);
    console.rest(100000);
    for (int step = 0; step < 8; ++step) {
        console.playTone(step % 2 ? 110 : 220, 0.4);
        console.rest(121000);
    }
    console.playTone(37, 4);
    const std::vector<Tone>& played = backend.played;
    ASSERT_EQ(played.size(), 13u);

    // The first buffer the speaker fills holds the buffer's length of the
    // timeline before the start; the recording goes on well past the crash.
    // (Before it, SDL writes whole buffers of silence while the device is
    // still paused, as many as it manages while open() finishes.)
    std::int64_t lead = 0;
    auto sampleOf = [&](Micros t) {
        return lead + std::llround((t - (kStart - kBuffer)) * kRate / 1e6);
    };
    Micros crashEnds = played.back().start + played.back().length;
    clock.sleepUntil(crashEnds + 300000);
    clock.finish();
    long enough = static_cast<long>(sampleOf(crashEnds + 200000)) * 2;
    Micros giveUp = monotonicMicros() + 30000000;
    while (fileSize(recordingPath) < enough && monotonicMicros() < giveUp)
        sleepUntil(monotonicMicros() + 20000);
    speaker.close();
    speaker.close();
    speaker.play(Tone{440, clock.now(), 10000});  // after closing: nothing
    recording.speaker.reset();
    EXPECT_EQ(errors.finish(), "still the game's\n");
    EXPECT_FALSE(clock.stalled());

    std::vector<std::int16_t> samples = readSamples(recordingPath);
    std::remove(recordingPath.c_str());
    ASSERT_GE(static_cast<long>(samples.size()) * 2, enough);
    std::vector<HeardTone> heard = hearTones(samples, kRate);
    ASSERT_EQ(heard.size(), played.size());
    double buffersBefore =
        static_cast<double>(heard[0].begin - sampleOf(played[0].start)) / kFrames;
    lead = std::max<std::int64_t>(0, std::llround(buffersBefore)) * kFrames;

    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].hertz, played[i].hertz, played[i].hertz * 0.01);
        // Tones after silence start on the sample of their start; the ticks
        // and the crash last their length to a sample or two, while within
        // the jingle a boundary is found to within a period of its lowest tone.
        if (i == 0 || i >= 4) {
            EXPECT_NEAR(static_cast<double>(heard[i].begin),
                        static_cast<double>(sampleOf(played[i].start)), 1);
        }
        double length = played[i].length * kRate / 1e6;
        EXPECT_NEAR(static_cast<double>(heard[i].end - heard[i].begin), length,
                    i >= 4 ? 2 : kRate / 220.0);
    }
    Micros jingleEnds = played[3].start + played[3].length;
    EXPECT_NEAR(static_cast<double>(heard[3].end), static_cast<double>(sampleOf(jingleEnds)), 3);
    // Silence before, between the separate tones, and after: not a sample of noise.
    EXPECT_TRUE(silent(samples, 0, heard.front().begin));
    for (std::size_t i = 4; i < heard.size(); ++i)
        EXPECT_TRUE(silent(samples, heard[i - 1].end, heard[i].begin)) << i;
    EXPECT_TRUE(silent(samples, heard.back().end, static_cast<std::int64_t>(samples.size())));
    // A steady rhythm: onsets as far apart as the starts, to the sample.
    for (std::size_t i = 4; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        double apart = (played[i].start - played[i - 1].start) * kRate / 1e6;
        EXPECT_NEAR(static_cast<double>(heard[i].begin - heard[i - 1].begin), apart, 1);
    }
}

// The real game on the device's clock: a level's jingle and ticks, the
// crash, the continue prompt (where the device is let go), SPACE, and the
// same again up to leaving through the exit question. The device opens
// again at every answer, and every tone is heard whole at its place on the
// timeline: the jingle right after the answer too.
TEST(SdlSpeaker, LetsTheDeviceGoAtAPromptAndHasItBackForTheNextTone) {
    constexpr int kRate = 48000;
    constexpr Micros kBuffer = 10000;
    constexpr Micros kStart = 1000000;
    DeviceClock clock(kBuffer, kStart);
    StderrCapture errors;
    RecordingSpeaker recording(clock, "/dev/null");
    ASSERT_NE(recording.speaker, nullptr);
    SdlSpeaker& speaker = *recording.speaker;
    ASSERT_EQ(speaker.sampleRate(), kRate);

    // Unsteered, the worm runs into the top wall about 5 s after its level
    // starts; each prompt is answered some seconds after it shows.
    SpeakerBackend backend(clock, speaker);
    backend.pressAt(kStart + 9000000, " ");
    backend.pressAt(kStart + 18000000, "\x1b");
    backend.pressAt(kStart + 21000000, "\x1b");
    Console console(backend);
    Game g{console};
    console.initScreen();
    fillWormTables(g);
    buildKeyTable(g);
    Stage stage = Stage::newGame;
    while (stage != Stage::programEnd) stage = runStage(g, stage);
    Micros end = clock.now();
    clock.sleepUntil(end + 200000);
    speaker.close();
    EXPECT_EQ(errors.finish(), "");
    EXPECT_FALSE(clock.stalled());

    // The first device, and one more for each of the three answers: none
    // was let go in the middle of a level.
    EXPECT_EQ(speaker.openings(), 4);
    const std::vector<Tone>& played = backend.played;
    int crashes = 0;
    for (const Tone& tone : played) crashes += tone.hertz == 37;
    ASSERT_EQ(crashes, 2);
    ASSERT_LT(played[played.size() - 1].start, kStart + 18000000) << "a crash before ESC";

    const Micros from = kStart - kBuffer;
    std::vector<std::int16_t> samples = clock.heard(from, end, kRate);
    auto sampleOf = [&](Micros t) { return std::llround((t - from) * (kRate / 1e6)); };
    std::vector<HeardTone> heard = hearTones(samples, kRate);
    ASSERT_EQ(heard.size(), played.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        const Tone& tone = played[i];
        EXPECT_NEAR(heard[i].hertz, tone.hertz, tone.hertz * 0.01);
        bool afterSilence = i == 0 || played[i - 1].start + played[i - 1].length < tone.start;
        bool beforeSilence =
            i + 1 == played.size() || tone.start + tone.length < played[i + 1].start;
        // Where a tone meets another, the boundary is found to within a
        // period of the lower one.
        double within = 1;
        if (!afterSilence) within += kRate / std::min(tone.hertz, played[i - 1].hertz);
        EXPECT_NEAR(static_cast<double>(heard[i].begin), static_cast<double>(sampleOf(tone.start)),
                    within);
        within = 3;
        if (!beforeSilence) within += kRate / std::min(tone.hertz, played[i + 1].hertz);
        EXPECT_NEAR(static_cast<double>(heard[i].end),
                    static_cast<double>(sampleOf(tone.start + tone.length)), within);
        if (afterSilence && i > 0) {
            EXPECT_TRUE(silent(samples, heard[i - 1].end, heard[i].begin));
        }
    }
}

// The game held while a long tone sounds: the tone stops at once, the
// device is let go straight away rather than after the quiet, and the next
// tone has a device of its own again and is heard whole.
TEST(SdlSpeaker, HushStopsTheToneAndLetsTheDeviceGoAtOnce) {
    constexpr int kRate = 48000;
    constexpr Micros kBuffer = 10000;
    constexpr Micros kStart = 1000000;
    DeviceClock clock(kBuffer, kStart);
    StderrCapture errors;
    RecordingSpeaker recording(clock, "/dev/null");
    ASSERT_NE(recording.speaker, nullptr);
    SdlSpeaker& speaker = *recording.speaker;

    constexpr Micros kHushAt = kStart + 300000;
    speaker.play(Tone{440, kStart + 20000, 1000000});
    clock.sleepUntil(kHushAt);
    speaker.hush();
    // Well before the tone would have ended and the quiet run out.
    constexpr Micros kBack = kStart + 700000;
    clock.sleepUntil(kBack);
    speaker.tonesFrom(kBack);
    speaker.play(Tone{880, kBack + 200000, 100000});
    clock.sleepUntil(kBack + 500000);
    Micros end = clock.now();
    speaker.close();
    EXPECT_EQ(errors.finish(), "");
    EXPECT_EQ(speaker.openings(), 2) << "the device was not let go at the hush";

    const Micros from = kStart - kBuffer;
    std::vector<std::int16_t> samples = clock.heard(from, end, kRate);
    auto sampleOf = [&](Micros t) { return std::llround((t - from) * (kRate / 1e6)); };
    std::vector<HeardTone> heard = hearTones(samples, kRate);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].hertz, 440, 5);
    // Sounding up to the hush (what is heard runs a few buffers behind the
    // game), and cut within the buffer being filled and the renderer's margin.
    EXPECT_GT(heard[0].end, sampleOf(kHushAt - 100000));
    EXPECT_LT(heard[0].end, sampleOf(kHushAt + 2 * kBuffer + ToneRenderer::kMargin));
    EXPECT_NEAR(heard[1].hertz, 880, 10);
    EXPECT_NEAR(static_cast<double>(heard[1].end - heard[1].begin), kRate / 10.0, 4);
}

TEST(SdlSpeaker, NoDeviceMeansNoSpeakerAndNotAWord) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    StderrCapture errors;
    EXPECT_EQ(SdlSpeaker::open(), nullptr);
    EXPECT_EQ(SdlSpeaker::open(), nullptr);
    std::fputs("still the game's\n", stderr);
    EXPECT_EQ(errors.finish(), "still the game's\n");
}

}  // namespace
}  // namespace crawlie
