// Word that the game plays without sound because no device could be opened
// (no sound card, no sound server, a driver that does not exist): said once,
// beside the screen where the front end has room, with whatever else the
// run has to say there (a replay's keys). A device chosen to play nowhere
// (SDL's dummy driver) opens, so it needs no word.
#pragma once

#include <string>

#include "console/forwarding_backend.h"
#include "console/sound/late_speaker.h"

namespace crawlie {

// What the player reads, beside the screen and after the game.
inline constexpr const char* kNoSoundCaption = "No sound: no sound device could be opened";
inline constexpr const char* kNoSoundLine =
    "the game played without sound: no sound device could be opened";

// A back end around the front end's that passes everything on and adds
// the word to its caption once the speaker has found no device.
class SilenceNotice final : public ForwardingBackend {
  public:
    SilenceNotice(ConsoleBackend& inner, const LateSpeaker& speaker)
        : ForwardingBackend(inner), speaker_(speaker) {}

    void show(const ScreenGrid& screen, RowSet changed) override {
        if (!told_ && speaker_.foundNoDevice()) {
            told_ = true;
            tell();
        }
        inner_.show(screen, changed);
    }
    void caption(const std::string& words) override {
        words_ = words;
        tell();
    }

  private:
    void tell() {
        if (!told_) return inner_.caption(words_);
        inner_.caption(words_.empty() ? kNoSoundCaption : words_ + " - " + kNoSoundCaption);
    }

    const LateSpeaker& speaker_;
    std::string words_;
    bool told_ = false;
};

}  // namespace crawlie
