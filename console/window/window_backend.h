// The console back end of a window of its own: the screen drawn as the
// colour adapter draws it (the rasteriser's picture, scaled sharp to 4:3),
// keys from the window's keyboard events, and waits that sleep on SDL's
// event queue until their deadline, a key or the next blink edge.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/hold.h"
#include "console/raster/raster.h"
#include "console/tone_output.h"
#include "console/type_ahead.h"
#include "console/window/game_pads.h"
#include "console/window/key_mapping.h"
#include "console/window/picture_fit.h"
#include "console/window/signal_watch.h"
#include "console/window/x_frame.h"

namespace crawlie {

// The player closed the window: the program ends at once, with status 0.
struct WindowClosed {};

// The window cannot be opened; `why` is SDL's reason.
struct WindowUnavailable {
    std::string why;
};

class WindowBackend final : public ConsoleBackend {
  public:
    // Needs SDL's video started; `speaker` and `signals` may be null. A
    // gamepad's buttons and stick give the keys `pad` has for them.
    WindowBackend(const FontGlyphs& font, ToneOutput* speaker, const SignalWatch* signals,
                  const PadMeaning& pad);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    Micros now() override;
    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    void startTone(const Tone& tone) override;
    void tonesFrom(Micros when) override;
    Interruption interruption() override;
    // In the window's title, after the game's name.
    void caption(const std::string& words) override;

  private:
    void handle(const SDL_Event& event);
    // Without word from a sleep, whether the server sent something is asked.
    void takeEvents(std::optional<bool> serverSent = std::nullopt);
    bool sleepOnConnection(int timeout);
    bool blinkPhaseAt(Micros when) const;
    void refresh();
    void refit(int width, int height);
    void drawPixels(int fromX, int fromY, int toX, int toY, SDL_Rect& changed);
    std::optional<bool> fitFrame();
    void present(const SDL_Rect* rects, int count);
    void toggleFullScreen();
    void takeKeys(KeyAction action);
    // Holding the game while the player looks away (window_hold.cpp).
    void followWindow(const SDL_WindowEvent& event);
    void follow(HoldStep step);
    void drawHeld();

    const FontGlyphs& font_;
    ToneOutput* speaker_;
    const SignalWatch* signals_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;  // the window's pixels, drawn before they go out
    std::unique_ptr<XFrame> xFrame_;  // on X11, what puts them out; else SDL's update
    Micros blinkEpoch_ = 0;
    // When the events were last taken; a key poll this soon after takes
    // none anew.
    Micros lastTaken_ = -1000000;
    static constexpr Micros kFreshEvents = 2000;
    KeyMapping keyMapping_;
    GamePads pads_;
    TypeAhead keys_;
    Interruption interruption_ = Interruption::none;
    bool closed_ = false;

    ScreenGrid wanted_;  // the last screen the game showed
    ScreenGrid onWindow_;  // what the window shows now
    bool phaseOnWindow_ = true;
    bool blinkingOnWindow_ = false;  // a cell on the window blinks
    bool shownSinceFrame_ = false;   // the game showed a screen since the last look
    std::vector<int> changedCells_;
    bool wholeWindow_ = true;  // nothing shown yet, or exposed or resized
    Picture picture_;
    PictureFit fit_;
    Samples across_, down_;

    Hold hold_;
};

}  // namespace crawlie
