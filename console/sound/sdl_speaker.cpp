// The speaker on SDL2 audio: opening and closing the device without a word
// on the game's screen, letting it go while the game rests and having it
// back on a thread of its own, and handing each buffer request to the
// renderer.
#include "console/sound/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/session_bus.h"

namespace crawlie {

namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedFrames = 480;  // 10 ms

// After a device failed to open, the next try waits this long.
constexpr auto kRetryAfter = std::chrono::seconds(1);

// The clock of a real device.
SdlSpeaker::DeviceTime monotonicDevice;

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

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(DeviceTime* time) {
    startNoSessionBus();  // the sound thread asks for its priority over D-Bus
    std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(time ? time : &monotonicDevice));
    if (!speaker->openDevice()) return nullptr;
    speaker->isOpen_ = true;
    speaker->keeper_ = std::thread([s = speaker.get()] { s->keep(); });
    return speaker;
}

SdlSpeaker::SdlSpeaker(DeviceTime* time) : time_(time), renderer_(kWantedRate, kWantedFrames) {}

SdlSpeaker::~SdlSpeaker() { close(); }

// SDL's audio, from nothing to a device asking for buffers. The driver that
// worked the first time is asked for again, without the search.
bool SdlSpeaker::openDevice() {
    // SDL's own messages (the disk driver announces itself) go nowhere, and
    // the game keeps its own handling of Ctrl+C and hang-ups.
    SDL_LogSetOutputFunction(ignoreLog, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!driver_.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver_.c_str());

    QuietStderr quiet;
    // SDL keeps its error texts per thread, and the thread opening the
    // speaker need not be one of SDL's: they go when the opening is over.
    struct ThreadCleanup {
        ~ThreadCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quitIfUnused();
        return false;
    }
    if (driver_.empty()) {
        if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
    }

    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kWantedFrames;
    wanted.callback = fillBuffer;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // Only the rate may differ from what we ask: SDL converts anything else.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        quitIfUnused();
        return false;
    }
    {
        // The callback waits for this before its first buffer.
        std::lock_guard lock(mutex_);
        sampleRate_ = got.freq;
        bufferFrames_ = got.samples;
        renderer_.restart(got.freq, got.samples);
        fresh_ = true;
        lettingGo_ = false;
    }
    device_ = device;
    ++openings_;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlSpeaker::closeDevice() {
    if (device_ == 0) return;
    QuietStderr quiet;
    struct ThreadCleanup {
        ~ThreadCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    SDL_CloseAudioDevice(device_);  // waits for the audio thread to finish
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quitIfUnused();
}

// The keeper: sleeps until the device should be opened or let go, and does
// it, away from the game and the audio thread.
void SdlSpeaker::keep() {
    std::unique_lock lock(mutex_);
    for (;;) {
        keeperWakes_.wait(lock, [&] { return stopping_ || wanted_ != isOpen_; });
        if (stopping_) break;
        if (wanted_ && openFailed_) {
            // Not at every tone while there is no device to be had.
            if (keeperWakes_.wait_for(lock, kRetryAfter, [&] { return stopping_; })) break;
            if (!wanted_) continue;
        }
        bool opening = wanted_;
        lock.unlock();
        bool ok = true;
        if (opening)
            ok = openDevice();
        else
            closeDevice();
        lock.lock();
        isOpen_ = opening && ok;
        openFailed_ = !ok;
        if (!ok && wanted_) {
            wanted_ = false;  // tones go unheard until the next try
            time_->running(false);
        }
        if (!isOpen_) time_->closed();
    }
    lock.unlock();
    SDL_TLSCleanup();
}

// Under mutex_: the device wanted or not, the keeper told.
void SdlSpeaker::want(bool device) {
    if (wanted_ == device) return;
    wanted_ = device;
    if (!device) lettingGo_ = true;
    time_->running(device);
    keeperWakes_.notify_one();
}

void SdlSpeaker::close() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        wanted_ = false;
        lettingGo_ = true;
        time_->running(false);
        keeperWakes_.notify_one();
    }
    if (keeper_.joinable()) keeper_.join();
    closeDevice();
    time_->closed();
}

void SdlSpeaker::play(const Tone& tone) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    renderer_.add(tone);
    busyUntil_ = std::max(busyUntil_, tone.start + tone.length);
    want(true);
}

void SdlSpeaker::tonesFrom(Micros when) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    busyUntil_ = std::max(busyUntil_, when);
    want(true);
}

void SdlSpeaker::hush() {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    renderer_.silence();
    busyUntil_ = INT64_MIN;
    want(false);
}

// On SDL's audio thread, once per buffer. A device quiet for long enough is
// let go from here; the keeper closes it.
void SdlSpeaker::fillBuffer(void* speaker, std::uint8_t* stream, int bytes) {
    auto& self = *static_cast<SdlSpeaker*>(speaker);
    Micros now = self.time_->bufferRequested();
    std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    {
        std::lock_guard lock(self.mutex_);
        if (self.lettingGo_) {
            // A device on its way out: whatever comes meanwhile waits for
            // the next one.
            std::fill(out.begin(), out.end(), std::int16_t{0});
        } else {
            Micros heard = now - self.renderer_.lag();
            if (self.fresh_) {
                // A device just opened stays a while, even with nothing to play.
                self.busyUntil_ = std::max(self.busyUntil_, heard);
                self.fresh_ = false;
            }
            self.renderer_.render(now, out);
            if (self.wanted_ && self.renderer_.idle() &&
                heard - self.busyUntil_ >= kQuietBeforeLettingGo)
                self.want(false);
        }
    }
    self.time_->filled(out);
}

}  // namespace crawlie
