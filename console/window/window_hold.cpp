// The window's hold (the rules in console/hold.h): while the window is
// minimised, hidden or has lost the keyboard focus, a wait on the game's
// clock stops where it is. The speaker rests, the picture shows dimmed with
// the held notice over it, and the first key, click, tap or pad button at
// the window goes on.
#include <SDL.h>

#include "console/raster/held_picture.h"
#include "console/window/window_backend.h"

namespace crawlie {

void WindowBackend::followWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            follow(hold_.away(Away::unfocused, true));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            follow(hold_.away(Away::unfocused, false));
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            follow(hold_.away(Away::hidden, true));
            break;
        case SDL_WINDOWEVENT_SHOWN:
            wholeWindow_ = true;
            follow(hold_.away(Away::hidden, false));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            follow(hold_.away(Away::minimised, true));
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            wholeWindow_ = true;
            follow(hold_.away(Away::minimised, false));
            break;
        default:
            break;
    }
}

void WindowBackend::follow(HoldStep step) {
    switch (step) {
        case HoldStep::began:
            if (speaker_) speaker_->hush();
            // Clicks and taps are dropped inside SDL while the game plays, so
            // that they do not wake it; while held they go on.
            SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_ENABLE);
            wholeWindow_ = true;
            break;
        case HoldStep::ended:
            SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_IGNORE);
            SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
            // The device has time to come back before the wait, started
            // afresh, ends.
            if (speaker_) speaker_->tonesFrom(now());
            wholeWindow_ = true;
            break;
        case HoldStep::back:
            wholeWindow_ = true;
            break;
        case HoldStep::none:
        case HoldStep::taken:
            break;
    }
}

// The whole window once as the hold begins, and again when the game's
// screen changed or the window was exposed; nothing blinks while held.
void WindowBackend::drawHeld() {
    if (!shownSinceFrame_ && !wholeWindow_) return;
    if (!fitFrame() || !frame_ || fit_.width == 0) return;
    drawHeldPicture(wanted_, font_, picture_);
    SDL_FillRect(frame_, nullptr, 0);
    SDL_Rect all;
    drawPixels(0, 0, kPictureWidth, kPictureHeight, all);
    SDL_Rect window{0, 0, frame_->w, frame_->h};
    present(&window, 1);
    blinkingOnWindow_ = false;
    shownSinceFrame_ = false;
    wholeWindow_ = false;  // the hold's end asks for the game's picture again
}

}  // namespace crawlie
