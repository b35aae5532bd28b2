// The speaker on SDL2 audio: opening and closing the device without a word
// on the game's screen, and handing each buffer request to the renderer.
#include "console/sound/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace crawlie {

namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedFrames = 480;  // 10 ms

// ALSA and friends write straight to standard error, which is the game's
// screen: while the device is opened or closed it points at /dev/null.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

// With no part of SDL left in use, SDL lets go of what it keeps (its hints
// among them).
void quitIfUnused() {
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(RequestClock clock) {
    // SDL's own messages (the disk driver announces itself) go nowhere, and
    // the game keeps its own handling of Ctrl+C and hang-ups.
    SDL_LogSetOutputFunction(ignoreLog, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    QuietStderr quiet;
    // SDL keeps its error texts per thread, and the thread opening the
    // speaker need not be one of SDL's: they go when the opening is over.
    struct ThreadCleanup {
        ~ThreadCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quitIfUnused();
        return nullptr;
    }

    // The callback is handed the speaker, so it exists before the device;
    // it learns the rate the device really runs at before the first buffer.
    std::unique_ptr<SdlSpeaker> speaker(
        new SdlSpeaker(kWantedRate, kWantedFrames, std::move(clock)));
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kWantedFrames;
    wanted.callback = fillBuffer;
    wanted.userdata = speaker.get();
    SDL_AudioSpec got{};
    // Only the rate may differ from what we ask: SDL converts anything else.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        quitIfUnused();
        return nullptr;
    }
    speaker->sampleRate_ = got.freq;
    speaker->bufferFrames_ = got.samples;
    speaker->renderer_ = ToneRenderer(got.freq, got.samples);
    speaker->device_ = device;
    SDL_PauseAudioDevice(device, 0);
    return speaker;
}

SdlSpeaker::SdlSpeaker(int sampleRate, int bufferFrames, RequestClock clock)
    : sampleRate_(sampleRate),
      bufferFrames_(bufferFrames),
      clock_(std::move(clock)),
      renderer_(sampleRate, bufferFrames) {}

SdlSpeaker::~SdlSpeaker() { close(); }

void SdlSpeaker::close() {
    if (device_ == 0) return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(device_);  // waits for the audio thread to finish
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quitIfUnused();
}

void SdlSpeaker::play(int hertz, Micros start, Micros length) {
    if (device_ == 0) return;
    std::lock_guard lock(mutex_);
    renderer_.add(Tone{hertz, start, length});
}

// On SDL's audio thread, once per buffer.
void SdlSpeaker::fillBuffer(void* speaker, std::uint8_t* stream, int bytes) {
    auto& self = *static_cast<SdlSpeaker*>(speaker);
    Micros now = self.clock_();
    std::lock_guard lock(self.mutex_);
    self.renderer_.render(now, std::span(reinterpret_cast<std::int16_t*>(stream),
                                         static_cast<std::size_t>(bytes) / sizeof(std::int16_t)));
}

}  // namespace crawlie
