// How long the speaker takes to have its device back: from the word that
// tones may come (an answered prompt) to the device's first buffer request,
// and how late that makes a tone handed over at that moment; and how long
// letting the device go takes. Uses whatever SDL_AUDIODRIVER says (the disk
// driver writing to /dev/null when nothing is set).
//   crawlie_speaker_bench [CYCLES]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "console/sound/sdl_speaker.h"

namespace {

using crawlie::Micros;
using crawlie::monotonicMicros;

// Notes when the speaker wants its device, when the device first asks
// after that, and when a device let go has closed.
class Stopwatch final : public crawlie::SdlSpeaker::DeviceTime {
  public:
    Micros bufferRequested() override {
        Micros now = monotonicMicros();
        std::lock_guard lock(mutex_);
        if (wantedAt_ && !firstRequest_) {
            firstRequest_ = now;
            changed_.notify_all();
        }
        return now;
    }
    void running(bool device) override {
        std::lock_guard lock(mutex_);
        if (device) {
            wantedAt_ = monotonicMicros();
            firstRequest_ = 0;
            closedAt_ = 0;
        } else {
            lettingGoAt_ = monotonicMicros();
            closedAt_ = 0;
        }
    }
    void closed() override {
        std::lock_guard lock(mutex_);
        closedAt_ = monotonicMicros();
        changed_.notify_all();
    }
    // Until the device let go has closed; how long that took.
    Micros awaitClosed() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closedAt_ != 0; });
        return closedAt_ - lettingGoAt_;
    }
    Micros awaitFirstRequest() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return firstRequest_ != 0; });
        return firstRequest_ - wantedAt_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Micros wantedAt_ = 0, firstRequest_ = 0, lettingGoAt_ = 0, closedAt_ = 0;
};

double percentile(std::vector<Micros> v, double p) {
    std::sort(v.begin(), v.end());
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return static_cast<double>(v[i]) / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    Stopwatch watch;
    std::unique_ptr<crawlie::SdlSpeaker> speaker = crawlie::SdlSpeaker::open(&watch);
    if (!speaker) {
        std::fprintf(stderr, "crawlie_speaker_bench: no audio device (%s)\n",
                     getenv("SDL_AUDIODRIVER"));
        return 1;
    }
    const Micros lag = speaker->bufferFrames() * 1000000LL / speaker->sampleRate() +
                       crawlie::ToneRenderer::kMargin;
    std::vector<Micros> back, late, lettingGo;
    for (int i = 0; i < cycles; ++i) {
        lettingGo.push_back(watch.awaitClosed());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        speaker->tonesFrom(monotonicMicros());  // a prompt answered
        back.push_back(watch.awaitFirstRequest());
        // A tone handed over at the answer is placed at its time unless the
        // first buffer comes more than the lag after it.
        late.push_back(std::max<Micros>(0, back.back() - lag));
    }
    speaker->close();
    std::printf("speaker on SDL's %s driver, %d Hz, %d-frame buffers, %d reopenings\n",
                getenv("SDL_AUDIODRIVER"), speaker->sampleRate(), speaker->bufferFrames(), cycles);
    std::printf("%-52s %8s %8s %8s\n", "(ms)", "median", "p90", "max");
    auto row = [](const char* what, const std::vector<Micros>& v) {
        std::printf("%-52s %8.2f %8.2f %8.2f\n", what, percentile(v, 0.5), percentile(v, 0.9),
                    percentile(v, 1));
    };
    row("answer to the reopened device's first request", back);
    row("a tone handed over then: later than usual by", late);
    row("letting the device go (until it has closed)", lettingGo);
    return 0;
}
