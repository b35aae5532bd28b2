// Word that the game plays without sound because no device could be opened
// (no sound card, no sound server, a driver that does not exist): said once,
// beside the screen where the front end has room, with whatever else the
// run has to say there (a replay's keys). A device chosen to play nowhere
// (SDL's dummy driver) opens, so it needs no word.
#pragma once

#include <string>

#include "console/backend.h"
#include "console/sound/late_speaker.h"

namespace crawlie {

// What the player reads, beside the screen and after the game.
inline constexpr const char* kNoSoundCaption = "No sound: no sound device could be opened";
inline constexpr const char* kNoSoundLine =
    "the game played without sound: no sound device could be opened";

// A back end around the front end's that passes everything through and
// adds the word to its caption once the speaker has found no device.
class SilenceNotice final : public ConsoleBackend {
  public:
    SilenceNotice(ConsoleBackend& inner, const LateSpeaker& speaker)
        : inner_(inner), speaker_(speaker) {}

    Micros now() override { return inner_.now(); }
    void sleepUntil(Micros when) override { inner_.sleepUntil(when); }
    void awaitInput() override { inner_.awaitInput(); }
    void awaitInputUntil(Micros when) override { inner_.awaitInputUntil(when); }
    std::optional<std::string> nextKey() override { return inner_.nextKey(); }
    void show(const ScreenGrid& screen, bool blanked) override {
        if (!told_ && speaker_.foundNoDevice()) {
            told_ = true;
            tell();
        }
        inner_.show(screen, blanked);
    }
    void startTone(const Tone& tone) override { inner_.startTone(tone); }
    void tonesFrom(Micros when) override { inner_.tonesFrom(when); }
    Interruption interruption() override { return inner_.interruption(); }
    double chooseSeed(double titleSeed) override { return inner_.chooseSeed(titleSeed); }
    void gameEvent(GameEvent event) override { inner_.gameEvent(event); }
    void caption(const std::string& words) override {
        words_ = words;
        tell();
    }

  private:
    void tell() {
        if (!told_) return inner_.caption(words_);
        inner_.caption(words_.empty() ? kNoSoundCaption : words_ + " - " + kNoSoundCaption);
    }

    ConsoleBackend& inner_;
    const LateSpeaker& speaker_;
    std::string words_;
    bool told_ = false;
};

}  // namespace crawlie
