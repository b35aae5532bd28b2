// Drawing, keys and waits of the window back end.
#include "console/window/window_backend.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "console/pc/blink.h"
#include "console/raster/icon.h"
#include "console/window/key_mapping.h"
#include "console/window/right_alt.h"
#include "console/window/wake_ring.h"

namespace crawlie {
namespace {

// Through SDL, beyond this many changed cells one update of the whole window
// is cheaper than one for each cell. Through Xlib, which copies what it
// sends, each row's changed span goes out instead: a new screen of text
// sends its rows of text, not the whole window.
constexpr std::size_t kManyCells = 48;

// The default window: three times the 4:3 picture, if the desktop has room.
constexpr int kDefaultGrowth = 3;
constexpr int kShownWidth = 320, kShownHeight = 240;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
    if (weight == 0 || a == b) return a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>((ca * (256 - weight) + cb * weight) >> 8) << shift;
    }
    return out;
}

void initialSize(int& width, int& height) {
    SDL_Rect desk{};
    width = kShownWidth * kDefaultGrowth;
    height = kShownHeight * kDefaultGrowth;
    if (SDL_GetDisplayUsableBounds(0, &desk) != 0 || desk.w <= 0 || desk.h <= 0) return;
    for (int growth = kDefaultGrowth; growth >= 1; --growth) {
        width = kShownWidth * growth;
        height = kShownHeight * growth;
        if (width <= desk.w && height <= desk.h) return;
    }
    PictureFit fit = fitPicture(desk.w, desk.h);
    width = std::max(fit.width, 64);
    height = std::max(fit.height, 48);
}

}  // namespace

WindowBackend::WindowBackend(const FontGlyphs& font, ToneOutput* speaker,
                             const SignalWatch* signals, const PadMeaning& pad)
    : font_(font), speaker_(speaker), signals_(signals), pads_(pad) {
    int width = 0, height = 0;
    initialSize(width, height);
    window_ = SDL_CreateWindow("Crawlie", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE);
    if (!window_) throw WindowUnavailable{SDL_GetError()};
    SDL_SetWindowMinimumSize(window_, kShownWidth, kShownHeight);
    std::vector<std::uint32_t> icon = iconPixels(font_, kIconSize);
    if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGB888)) {
        SDL_SetWindowIcon(window_, picture);
        SDL_FreeSurface(picture);
    }
    // Events the game has no use for are dropped inside SDL, so that a
    // mouse moving over the window does not wake the game's waits.
    for (Uint32 unused : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                          SDL_KEYUP, SDL_TEXTEDITING, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED})
        SDL_EventState(unused, SDL_IGNORE);
    keyMapping_.rightAltTypes(rightAltIsAltGr(window_));
    SDL_StartTextInput();
    xFrame_ = XFrame::forWindow(window_);
    blinkEpoch_ = now();
    refresh();
}

WindowBackend::~WindowBackend() {
    SDL_StopTextInput();
    xFrame_.reset();
    if (frame_) SDL_FreeSurface(frame_);
    if (window_) SDL_DestroyWindow(window_);
}

Micros WindowBackend::now() { return monotonicMicros(); }

void WindowBackend::startTone(const Tone& tone) {
    if (speaker_) speaker_->play(tone);
}

void WindowBackend::tonesFrom(Micros when) {
    if (speaker_) speaker_->tonesFrom(when);
}

Interruption WindowBackend::interruption() {
    if (closed_) throw WindowClosed{};
    if (interruption_ == Interruption::none && signals_ &&
        signals_->caught() != Interruption::none) {
        interruption_ = signals_->caught();
        keys_.clear();
    }
    return interruption_;
}

void WindowBackend::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    wholeWindow_ = true;
                    break;
                default:
                    followWindow(event.window);
                    break;
            }
            return;
        case SDL_KEYMAPCHANGED:
            keyMapping_.rightAltTypes(rightAltIsAltGr(window_));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            // Heard only while held: a click or a tap goes on.
            follow(hold_.input(now()));
            return;
        default:
            break;
    }
    takeKeys(keyMapping_.take(event));
    takeKeys(pads_.take(event));
}

void WindowBackend::takeKeys(KeyAction action) {
    switch (action.kind) {
        case KeyAction::Kind::keys:
            if (interruption_ != Interruption::none) break;
            if (hold_.held()) {
                // Keys typed while held are not kept; the first the player
                // types at the window goes on.
                follow(hold_.input(now()));
                break;
            }
            for (auto& key : action.keys) keys_.hand(std::move(key));
            break;
        case KeyAction::Kind::breakKey:
            if (interruption_ == Interruption::none) interruption_ = Interruption::breakKey;
            keys_.clear();
            break;
        case KeyAction::Kind::toggleFullScreen:
            toggleFullScreen();
            break;
        case KeyAction::Kind::nothing:
            break;
    }
}

void WindowBackend::toggleFullScreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    wholeWindow_ = true;
}

// On X11, SDL is asked to read the connection only when the server has
// sent something: each of its looks reads the socket, most of them for
// nothing. A wait that slept knows whether it did (`serverSent`).
void WindowBackend::takeEvents(std::optional<bool> serverSent) {
    lastTaken_ = now();
    pads_.update(lastTaken_);
    SDL_Event event;
    if (!xFrame_) {
        while (SDL_PollEvent(&event)) handle(event);
        return;
    }
    wake_ring::clear();
    if (serverSent ? *serverSent || xFrame_->held() : xFrame_->readable()) SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
}

// Sleeps until the server sends something, another thread pushes an event
// or `timeout` milliseconds pass (-1: no end); at once if events wait.
// Whether the server sent something.
bool WindowBackend::sleepOnConnection(int timeout) {
    if (xFrame_->held()) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
    pollfd fds[2] = {{xFrame_->connection(), POLLIN, 0}, {wake_ring::fd(), POLLIN, 0}};
    return poll(fds, 2, timeout) > 0 && fds[0].revents != 0;
}

// The events were taken at the wake just before (the step's key poll comes
// a few microseconds after it): they are not looked for again.
std::optional<std::string> WindowBackend::nextKey() {
    if (now() - lastTaken_ > kFreshEvents) takeEvents();
    refresh();
    return keys_.take();
}

void WindowBackend::caption(const std::string& words) {
    std::string title = words.empty() ? "Crawlie" : "Crawlie - " + words;
    SDL_SetWindowTitle(window_, title.c_str());
}

// Sleeps in SDL's event wait, or on X11 on the server's connection. It
// wakes for an event, the deadline, the
// next blink edge while a blinking cell is on the screen, or a look at the
// pads; with none, a prompt sleeps until the player does something. A wait
// on the game's clock (one with a deadline) holds while the player looks
// away, and after the hold it lasts its whole length again from the moment
// the player went on.
void WindowBackend::wait(const Wait& what) {
    if (what.deadline) follow(hold_.timedWaitBegins(now(), *what.deadline - now()));
    // The wait is over however it ends, a thrown close among them.
    struct Over {
        Hold& hold;
        ~Over() { hold.waitEnds(); }
    } over{hold_};
    for (;;) {
        if (closed_ || interruption() != Interruption::none) return;
        refresh();
        if (what.endsAtKey && !keys_.empty()) return;
        Micros start = now();
        std::optional<Micros> until = hold_.deadline();
        if (until && start >= *until) return;
        if (blinkingOnWindow_ && !hold_.held()) {
            // An edge less than a frame before the deadline is drawn as the
            // wait ends, with the step that follows: one wake-up for both.
            Micros edge = blinkEpoch_ + nextBlinkEdge(start - blinkEpoch_);
            if (wakesForBlinkEdge(edge, until)) until = until ? std::min(*until, edge) : edge;
        }
        if (auto look = pads_.nextLook(start)) until = until ? std::min(*until, *look) : *look;
        // Whole milliseconds, rounded up: a wait never ends before its time.
        // SDL looks at the window system's queue before it sleeps.
        int timeout = until ? static_cast<int>((*until - start + 999) / 1000) : -1;
        SDL_Event event;
        // What the frame put out goes to the server once, before the sleep:
        // Xlib reads the connection as it flushes.
        if (xFrame_) xFrame_->flush();
        std::optional<bool> serverSent;
        if (timeout >= 0 && GamePads::anyJoystick()) {
            SDL_Delay(static_cast<Uint32>(timeout));  // a pad's look is due by then
        } else if (xFrame_) {
            serverSent = sleepOnConnection(timeout);
        } else if (SDL_WaitEventTimeout(&event, timeout)) {
            handle(event);
        }
        takeEvents(serverSent);
    }
}

void WindowBackend::show(const ScreenGrid& screen, RowSet) {
    wanted_ = screen;
    shownSinceFrame_ = true;
    refresh();
}

bool WindowBackend::blinkPhaseAt(Micros when) const {
    return blinkShowsForegroundAt(when - blinkEpoch_);
}

void WindowBackend::refit(int width, int height) {
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (frame_) SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    fit_ = fitPicture(width, height);
    across_ = sampleAlong(fit_.width, kPictureWidth);
    down_ = sampleAlong(fit_.height, kPictureHeight);
}

// Scales the picture pixels [fromX, toX) x [fromY, toY) into the frame and
// gives the window rectangle they cover.
void WindowBackend::drawPixels(int fromX, int fromY, int toX, int toY, SDL_Rect& changed) {
    int x0 = across_.from[fromX], x1 = across_.to[toX - 1];
    int y0 = down_.from[fromY], y1 = down_.to[toY - 1];
    auto* pixels = static_cast<std::uint8_t*>(frame_->pixels);
    auto lineAt = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(pixels + (fit_.y + y) * frame_->pitch) + fit_.x;
    };
    for (int y = y0; y < y1; ++y) {
        auto* line = lineAt(y);
        // A window row sampled as the one above it (a picture row scaled up
        // covers several) is a copy of it.
        if (y > y0 && down_.first[y] == down_.first[y - 1] &&
            down_.second[y] == down_.second[y - 1] && down_.weight[y] == down_.weight[y - 1]) {
            std::memcpy(line + x0, lineAt(y - 1) + x0, (x1 - x0) * sizeof *line);
            continue;
        }
        const std::uint32_t* upper = &picture_.pixels[down_.first[y] * kPictureWidth];
        const std::uint32_t* lower = &picture_.pixels[down_.second[y] * kPictureWidth];
        int wy = down_.weight[y];
        for (int x = x0; x < x1; ++x) {
            int a = across_.first[x], b = across_.second[x], wx = across_.weight[x];
            std::uint32_t top = mix(upper[a], upper[b], wx);
            line[x] = wy == 0 ? top : mix(top, mix(lower[a], lower[b], wx), wy);
        }
    }
    changed = SDL_Rect{fit_.x + x0, fit_.y + y0, x1 - x0, y1 - y0};
}

// The frame at the window's size; true when it was made anew (and all of
// it must be drawn), nothing when the window has no pixels to show.
std::optional<bool> WindowBackend::fitFrame() {
    int width = 0, height = 0;
    if (xFrame_) {
        xFrame_->size(window_, width, height);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        width = surface->w;
        height = surface->h;
    }
    if (width <= 0 || height <= 0) return std::nullopt;
    if (frame_ && frame_->w == width && frame_->h == height) return false;
    refit(width, height);
    return true;
}

// The frame's rectangles to the window: through Xlib on X11, which waits
// for nothing, else through SDL's window surface.
void WindowBackend::present(const SDL_Rect* rects, int count) {
    if (xFrame_) {
        xFrame_->put(frame_, rects, count);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    bool all = count == 1 && rects[0].w == surface->w && rects[0].h == surface->h;
    for (int i = 0; i < count; ++i) {
        SDL_Rect from = rects[i], to = rects[i];
        SDL_BlitSurface(frame_, &from, surface, &to);
    }
    if (all)
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, rects, count);
}

// Puts out what changed since the last frame: the cells the game changed,
// the blinking cells at a blink edge, or everything after an expose or a
// resize. Nothing changed, nothing is drawn.
void WindowBackend::refresh() {
    if (closed_) return;
    if (hold_.held()) {
        drawHeld();
        return;
    }
    bool phase = blinkPhaseAt(now());
    bool blinkEdge = phase != phaseOnWindow_ && blinkingOnWindow_;
    if (!shownSinceFrame_ && !wholeWindow_ && !blinkEdge) {
        phaseOnWindow_ = phase;
        return;  // the usual case while waiting: nothing to look at
    }
    bool whole = wholeWindow_;
    std::vector<int>& cells = changedCells_;
    cells.clear();
    if (!whole) {
        findChangedCells(wanted_, phase, onWindow_, phaseOnWindow_, cells);
        if (cells.empty()) {
            phaseOnWindow_ = phase;
            shownSinceFrame_ = false;
            return;
        }
    }

    std::optional<bool> refitted = fitFrame();
    if (!refitted) return;
    whole = whole || *refitted;
    if (!frame_ || fit_.width == 0) return;
    if (whole) {
        rasterise(wanted_, font_, phase, picture_);
    } else {
        for (int i : cells)
            rasteriseCell(wanted_, font_, phase, i / kColumns + 1, i % kColumns + 1,
                          picture_);
    }

    if (whole || (cells.size() > kManyCells && !xFrame_)) {
        SDL_FillRect(frame_, nullptr, 0);
        SDL_Rect all;
        drawPixels(0, 0, kPictureWidth, kPictureHeight, all);
        SDL_Rect window{0, 0, frame_->w, frame_->h};
        present(&window, 1);
    } else if (cells.size() > kManyCells) {
        // From each row's first changed cell to its last (cells come in order).
        std::vector<SDL_Rect> rects;
        for (std::size_t k = 0; k < cells.size();) {
            int row = cells[k] / kColumns, first = cells[k] % kColumns, last = first;
            for (; k < cells.size() && cells[k] / kColumns == row; ++k) last = cells[k] % kColumns;
            SDL_Rect& span = rects.emplace_back();
            drawPixels(first * kCellPixels, row * kCellPixels, (last + 1) * kCellPixels,
                       (row + 1) * kCellPixels, span);
        }
        present(rects.data(), static_cast<int>(rects.size()));
    } else {
        std::vector<SDL_Rect> rects(cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            int x = (cells[k] % kColumns) * kCellPixels, y = (cells[k] / kColumns) * kCellPixels;
            drawPixels(x, y, x + kCellPixels, y + kCellPixels, rects[k]);
        }
        present(rects.data(), static_cast<int>(rects.size()));
    }
    onWindow_ = wanted_;
    phaseOnWindow_ = phase;
    blinkingOnWindow_ = anyBlinkingCell(wanted_);
    wholeWindow_ = false;
    shownSinceFrame_ = false;
}

}  // namespace crawlie
