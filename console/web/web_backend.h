// The console back end of a web page: the screen drawn on the page's canvas
// by the rasteriser, keys from the page's keyboard events, tones through Web
// Audio, and waits that hand the browser back its thread until their time
// or a key comes (the page's script resumes the game).
#pragma once

#include <optional>
#include <string>

#include "console/backend.h"
#include "console/hold.h"
#include "console/raster/font.h"
#include "console/raster/raster.h"
#include "console/type_ahead.h"
#include "console/web/tone_clock.h"

namespace crawlie {

// The page cannot show the game (the reason, for the player).
void announceCannotShow(const std::string& why);
// The page's link holds a replay that cannot be played (the one line saying
// why, and where), and no game starts.
void announceCannotPlay(const std::string& why);

// The replay the page's link holds: nullopt when the link holds none and
// the page plays (and records) a game; `failed` when the page has already
// said why its replay cannot be read.
struct LinkedReplay {
    std::optional<std::string> text;
    bool failed = false;
};
LinkedReplay linkedReplay();

// The page's hold (page_hold.cpp): the page reports where the player is
// and what they press; the game's waits follow it.
Hold& pageHold();
void followPageHold(HoldStep step);

// The keys the page has handed over (page_keys.cpp), which the game's polls
// take.
TypeAhead& pageTypeAhead();

class WebBackend final : public ConsoleBackend {
  public:
    explicit WebBackend(const FontGlyphs& font);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    Micros now() override;
    // A wait with a deadline that ends at a key too is what lets a
    // replay's viewer steer it at once.
    void wait(const Wait& what) override;
    // In the keys line under the picture, instead of the game's keys.
    void caption(const std::string& words) override;
    // The keys line names the keys that work now; at the game over the page
    // also offers the run recorded so far (see keepsRun).
    void keysNow(KeysNow keys) override;
    // Handed to the page's scripts by name ("crash"): a phone buzzes.
    void gameEvent(GameEvent event) override;
    // The replay being recorded of this run, which the game over offers;
    // null for none.
    void keepsRun(const std::string* replay) { run_ = replay; }
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    void startTone(const Tone& tone) override;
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
    // The rectangles of the bytes that the last drawing changed: their
    // number, then x, y, width and height in pixels of each.
    const std::uint16_t* changed() const { return changed_; }
    const ScreenGrid& shown() const { return shown_; }

    // The program has ended: the page says so, offers a new start and the
    // run's replay (`replay`; empty when there is none to offer).
    void announceEnd(const std::string& replay);
    // A replay from the page's link has ended; `note` says how, when it did
    // not simply play to its end.
    void announceReplayEnd(const std::string& note);

    // The back end the game plays on, for the page's calls; null before
    // the game starts.
    static WebBackend* playing();

  private:
    // A wait on the game's clock until `when`, which holds while the
    // player looks away; `untilKey`: a key ends it too.
    void timedWait(Micros when, bool untilKey);
    // Hands a tone to the page's speaker, or tells the page it is not heard.
    void playPlaced(const Tone& tone, const std::optional<PlacedTone>& placed);
    void wholeToBytes();
    void toBytes(int x, int y, int width, int height);

    // More runs of changed cells than this, and the picture goes whole.
    static constexpr std::size_t kMostRectangles = 32;

    const FontGlyphs& font_;
    double waitedMs_ = 0;  // the game stood waiting for the sound; now() leaves it out
    ScreenGrid shown_;
    bool blinking_ = false;  // a blinking cell is on the screen
    Micros blinkEpoch_;      // blinking runs from here
    Picture picture_;
    std::vector<std::uint8_t> rgba_;
    std::uint16_t changed_[1 + 4 * kMostRectangles] = {};
    // The picture on the canvas: the screen in its blink phase; not known
    // before the run's first picture, and after the held one.
    ScreenGrid onCanvas_;
    bool phaseOnCanvas_ = true;
    bool onCanvasKnown_ = false;
    std::vector<int> cells_;    // the cells changed since, for each frame
    std::vector<CellRun> runs_;
    ToneClock toneClock_;
    const std::string* run_ = nullptr;
};

}  // namespace crawlie
