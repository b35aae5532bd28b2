// The speaker on the real audio path, with SDL's disk driver standing in for
// a sound card: the game's jingle, ticks and crash go through the console's
// tone timeline in real time, and the recording is listened to afterwards.
#include "console/sound/sdl_speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/timing.h"
#include "recording.h"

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

// The console on the real clock, its tones going to the speaker and noted.
class SpeakerBackend final : public ConsoleBackend {
  public:
    explicit SpeakerBackend(ToneOutput& speaker) : speaker_(speaker) {}
    std::vector<Tone> played;

    Micros now() override { return monotonicMicros(); }
    void sleepUntil(Micros when) override { crawlie::sleepUntil(when); }
    void awaitInput() override {}
    std::optional<std::string> nextKey() override { return std::nullopt; }
    void show(const ScreenGrid&, bool) override {}
    void startTone(int hertz, Micros start, Micros length) override {
        played.push_back(Tone{hertz, start, length});
        speaker_.play(hertz, start, length);
    }
    Interruption interruption() override { return Interruption::none; }

  private:
    ToneOutput& speaker_;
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
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recordingPath.c_str(), 1);

    StderrCapture errors;
    Micros opened = monotonicMicros();
    std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::open();
    ASSERT_NE(speaker, nullptr);
    const int rate = speaker->sampleRate();
    const int frames = speaker->bufferFrames();
    std::fputs("still the game's\n", stderr);

    // As the game plays them: the food jingle, eight steps at level 1, the crash.
    SpeakerBackend backend(*speaker);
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

    // Until the driver has written well past the crash, however slowly it goes.
    Micros crashEnds = played.back().start + played.back().length;
    long enough = static_cast<long>((crashEnds + 300000 - opened) * 1.1 * rate / 1e6) * 2;
    Micros giveUp = monotonicMicros() + 30000000;
    while (fileSize(recordingPath) < enough && monotonicMicros() < giveUp)
        sleepUntil(monotonicMicros() + 20000);
    speaker->close();
    speaker->close();
    speaker->play(440, monotonicMicros(), 10000);  // after closing: nothing
    speaker.reset();
    EXPECT_EQ(errors.finish(), "still the game's\n");

    std::vector<std::int16_t> samples = readSamples(recordingPath);
    std::remove(recordingPath.c_str());
    ASSERT_GE(static_cast<long>(samples.size()) * 2, enough);
    std::vector<HeardTone> heard = hearTones(samples, rate);
    ASSERT_EQ(heard.size(), played.size());

    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].hertz, played[i].hertz, played[i].hertz * 0.01);
        double length = played[i].length * rate / 1e6;
        EXPECT_NEAR(static_cast<double>(heard[i].end - heard[i].begin), length, frames);
    }
    // Silence before, between the separate tones, and after: not a sample of noise.
    EXPECT_TRUE(silent(samples, 0, heard.front().begin));
    for (std::size_t i = 4; i < heard.size(); ++i)
        EXPECT_TRUE(silent(samples, heard[i - 1].end, heard[i].begin)) << i;
    EXPECT_TRUE(silent(samples, heard.back().end, static_cast<std::int64_t>(samples.size())));
    // A steady rhythm: onsets as far apart as the starts, within one buffer.
    for (std::size_t i = 4; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        double apart = (played[i].start - played[i - 1].start) * rate / 1e6;
        EXPECT_NEAR(static_cast<double>(heard[i].begin - heard[i - 1].begin), apart, frames);
    }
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
