// The console back end of a web page: the screen drawn on the page's canvas
// by the rasteriser, keys from the page's keyboard events, tones through Web
// Audio, and waits that hand the browser back its thread until their time
// or a key comes (the page's script resumes the game).
#pragma once

#include <string>

#include "console/backend.h"
#include "console/raster/font.h"
#include "console/raster/raster.h"
#include "console/web/tone_clock.h"

namespace crawlie {

// The page cannot show the game (the reason, for the player).
void announceCannotShow(const std::string& why);

class WebBackend final : public ConsoleBackend {
  public:
    explicit WebBackend(const FontGlyphs& font);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    Micros now() override;
    void sleepUntil(Micros when) override;
    void awaitInput() override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, bool blanked) override;
    void startTone(int hertz, Micros start, Micros length) override;
    // The page's audio needs no warning.
    void tonesFrom(Micros) override {}
    // Ctrl+Break on the page.
    Interruption interruption() override;

    // For the page: draws the picture as it stands now into RGBA bytes and
    // gives how long until the next blink edge changes it (-1: never).
    Micros drawFrame();
    // The picture of the game held while the player looked away: dimmed,
    // with the held notice over it, standing still.
    void drawHeldFrame();
    const std::uint8_t* frameBytes() const { return rgba_.data(); }
    const ScreenGrid& shown() const { return shown_; }
    bool blanked() const { return blanked_; }

    // The page's audio clock runs for the first time: the tones held while
    // it was starting are placed on it.
    void audioRuns();

    // The program has ended: the page says so and offers a new start.
    void announceEnd();

  private:
    void releaseHeldTones(double audioNow);
    // Hands a tone to the page's speaker, or tells the page it is not heard.
    void playPlaced(const GameTone& tone, const std::optional<PlacedTone>& placed);
    void pictureToBytes();

    const FontGlyphs& font_;
    ScreenGrid shown_;
    bool blanked_ = false;
    bool blinking_ = false;  // a blinking cell is on the screen
    Micros blinkEpoch_;      // blinking runs from here
    Picture picture_;
    std::vector<std::uint8_t> rgba_;
    ToneClock toneClock_;
};

}  // namespace crawlie
