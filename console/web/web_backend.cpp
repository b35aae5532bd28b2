// The web back end: what the game asks of the console, done by the page's
// script (web_page.js) through a few imported functions, and what the page
// asks of the game (a frame, the cells for its test hook) as exports.
#include "console/web/web_backend.h"

#include <emscripten.h>

#include <cmath>

#include "console/raster/held_picture.h"

namespace crawlie {

namespace {

// The back end the page's calls reach: the one the game plays on.
WebBackend* current = nullptr;

// clang-format off
EM_ASYNC_JS(void, pageSleep, (double milliseconds), {
    await Module.page.sleep(milliseconds);
});
EM_ASYNC_JS(void, pageAwaitKey, (), {
    await Module.page.awaitKey();
});
// 1 when a key (or Ctrl+Break) ended it.
EM_ASYNC_JS(int, pageSleepOrKey, (double milliseconds), {
    return await Module.page.sleepOrKey(milliseconds);
});
// Until the player goes on from a hold.
EM_ASYNC_JS(void, pageAwaitGoOn, (), {
    await Module.page.awaitGoOn();
});
EM_JS(int, pageBreakPressed, (), {
    return Module.page.breakPressed() ? 1 : 0;
});
EM_JS(void, pageScreenChanged, (), {
    Module.page.screenChanged();
});
EM_JS(double, pageAudioNow, (), {
    return Module.page.audioNow();
});
EM_ASYNC_JS(void, pageAwaitAudio, (), {
    await Module.page.awaitAudio();
});
EM_JS(void, pageTone, (int hertz, double start, double stop, int continues,
                       double gameStart, double gameLength), {
    Module.page.tone(hertz, start, stop, continues !== 0, gameStart, gameLength);
});
EM_JS(void, pageToneMissed, (int hertz, double gameStart, double gameLength), {
    Module.page.toneMissed(hertz, gameStart, gameLength);
});
EM_JS(void, pageGameEnded, (const char* replay, int length), {
    Module.page.gameEnded(HEAPU8.slice(replay, replay + length));
});
EM_JS(void, pageReplayEnded, (const char* note), {
    Module.page.replayEnded(UTF8ToString(note));
});
EM_JS(void, pageCannotShow, (const char* why), {
    Module.page.cannotShow(UTF8ToString(why));
});
EM_JS(void, pageCannotPlay, (const char* why), {
    Module.page.cannotPlay(UTF8ToString(why));
});
EM_JS(void, pageGameOver, (const char* replay, int length), {
    Module.page.gameOver(HEAPU8.slice(replay, replay + length));
});
EM_JS(void, pageCaption, (const char* words), {
    Module.page.caption(UTF8ToString(words));
});
EM_JS(void, pageKeysNow, (const char* moment, int number), {
    Module.page.keysNow(UTF8ToString(moment), number);
});
EM_JS(void, pageGameEvent, (const char* name), {
    Module.page.gameEvent(UTF8ToString(name));
});
// The replay's length in bytes once the page has read its link (-1: no
// replay, -2: the page has said why it cannot be read), then its bytes.
EM_ASYNC_JS(int, pageReplayLength, (), {
    return await Module.page.replayLength();
});
EM_JS(void, pageReplayCopy, (char* into), {
    Module.page.replayCopy(HEAPU8, into);
});
// clang-format on

// What the page's audio clock reads while there is none yet to place tones
// on: no sound at all, or a clock the player's touch or key has asked the
// browser to start and that has not run yet.
constexpr double kNoSound = -1;
constexpr double kAudioStarting = -2;

}  // namespace

WebBackend::WebBackend(const FontGlyphs& font)
    : font_(font), blinkEpoch_(now()), rgba_(kPictureWidth * kPictureHeight * 4, 255) {
    current = this;
}

WebBackend::~WebBackend() {
    if (current == this) current = nullptr;
}

WebBackend* WebBackend::playing() { return current; }

// The browser's clock, less the time the game stood waiting for the sound.
Micros WebBackend::now() {
    return static_cast<Micros>(std::floor((emscripten_get_now() - waitedMs_) * 1000));
}

void WebBackend::wait(const Wait& what) {
    if (what.endsAtKey && !pageTypeAhead().empty()) return;
    if (!what.deadline) return pageAwaitKey();
    timedWait(*what.deadline, what.endsAtKey);
}

// The browser's timers count whole milliseconds and may fire a little
// early: the wait sleeps again until its time has really come.
void WebBackend::timedWait(Micros when, bool untilKey) {
    Hold& hold = pageHold();
    Micros left = when - now();
    if (left <= 0) return;
    followPageHold(hold.timedWaitBegins(now(), left));
    for (;;) {
        if (hold.held()) {
            pageAwaitGoOn();
            continue;
        }
        left = *hold.deadline() - now();
        if (left <= 0 || (untilKey && !pageTypeAhead().empty())) break;
        double milliseconds = std::ceil(static_cast<double>(left) / 1000);
        if (!untilKey) {
            pageSleep(milliseconds);
        } else if (pageSleepOrKey(milliseconds)) {
            break;
        }
    }
    hold.waitEnds();
}

void WebBackend::caption(const std::string& words) { pageCaption(words.c_str()); }

// The moment by the name the page's keys line knows it by, and by the
// number the pad's words take it as.
void WebBackend::keysNow(KeysNow keys) {
    const char* name = "title";
    switch (keys) {
        case KeysNow::title:
            name = "title";
            break;
        case KeysNow::instructions:
            name = "instructions";
            break;
        case KeysNow::play:
            name = "play";
            break;
        case KeysNow::paused:
            name = "paused";
            break;
        case KeysNow::continuePrompt:
            name = "continuePrompt";
            break;
        case KeysNow::exitQuestion:
            name = "exitQuestion";
            break;
        case KeysNow::gameOver:
            name = "gameOver";
            break;
    }
    pageKeysNow(name, static_cast<int>(keys));
    if (keys == KeysNow::gameOver && run_) pageGameOver(run_->data(), static_cast<int>(run_->size()));
}

void WebBackend::gameEvent(GameEvent event) {
    switch (event) {
        case GameEvent::crash:
            pageGameEvent("crash");
            break;
    }
}

std::optional<std::string> WebBackend::nextKey() { return pageTypeAhead().take(); }

Interruption WebBackend::interruption() {
    return pageBreakPressed() ? Interruption::breakKey : Interruption::none;
}

void WebBackend::show(const ScreenGrid& screen, RowSet) {
    shown_ = screen;
    blinking_ = anyBlinkingCell(screen);
    pageScreenChanged();
}

// Some browsers start the audio clock a second or more after the key or
// touch that asked for it. The game waits at its tone meanwhile, its clock
// stopped as in a hold, so this tone and all after it are heard whole and
// in rhythm; the page gives up after a while, and the game goes on silent.
void WebBackend::startTone(const Tone& tone) {
    double audioNow = pageAudioNow();
    if (audioNow == kAudioStarting) {
        double from = emscripten_get_now();
        pageAwaitAudio();
        waitedMs_ += emscripten_get_now() - from;
        audioNow = pageAudioNow();
    }
    if (audioNow == kAudioStarting) {
        playPlaced(tone, std::nullopt);
        return;
    }
    if (audioNow <= kNoSound) {
        // No sound before the player's first touch or key: the tone is not heard.
        playPlaced(tone, std::nullopt);
        return;
    }
    playPlaced(tone, toneClock_.place(tone, now(), audioNow));
}

void WebBackend::playPlaced(const Tone& tone, const std::optional<PlacedTone>& placed) {
    auto gameStart = static_cast<double>(tone.start);
    auto gameLength = static_cast<double>(tone.length);
    if (!placed) {
        // Over before the sound could start, or nothing the speaker makes.
        if (tone.hertz > 0 && tone.length > 0) pageToneMissed(tone.hertz, gameStart, gameLength);
        return;
    }
    pageTone(placed->hertz, placed->start, placed->stop, placed->continues, gameStart, gameLength);
}

void WebBackend::announceEnd(const std::string& replay) {
    pageGameEnded(replay.data(), static_cast<int>(replay.size()));
}

void WebBackend::announceReplayEnd(const std::string& note) { pageReplayEnded(note.c_str()); }

void announceCannotShow(const std::string& why) { pageCannotShow(why.c_str()); }

void announceCannotPlay(const std::string& why) { pageCannotPlay(why.c_str()); }

LinkedReplay linkedReplay() {
    int length = pageReplayLength();
    if (length == -1) return {};
    if (length < 0) return {std::nullopt, true};
    std::string text(static_cast<std::size_t>(length), '\0');
    pageReplayCopy(text.data());
    return {std::move(text), false};
}

// Only the cells that differ from the picture on the canvas are drawn (a
// worm's step changes a few), and each run of them in a row is noted as a
// rectangle for the page to put on its canvas. A run's first picture, and
// the first after the held one, are drawn whole.
Micros WebBackend::drawFrame() {
    Micros elapsed = now() - blinkEpoch_;
    bool phase = blinkShowsForegroundAt(elapsed);
    changed_[0] = 0;
    bool whole = !onCanvasKnown_;
    if (!whole) {
        findChangedCells(shown_, phase, onCanvas_, phaseOnCanvas_, cells_);
        cellRuns(cells_, runs_);
        whole = runs_.size() > kMostRectangles;
    }
    if (whole) {
        rasterise(shown_, font_, phase, picture_);
        wholeToBytes();
    } else {
        for (int i : cells_)
            rasteriseCell(shown_, font_, phase, i / kColumns + 1, i % kColumns + 1, picture_);
        for (const CellRun& run : runs_)
            toBytes(run.first * kCellPixels, run.row * kCellPixels,
                    (run.last - run.first + 1) * kCellPixels, kCellPixels);
    }
    onCanvas_ = shown_;
    phaseOnCanvas_ = phase;
    onCanvasKnown_ = true;
    if (!blinking_) return -1;
    return nextBlinkEdge(elapsed) - elapsed;
}

void WebBackend::drawHeldFrame() {
    drawHeldPicture(shown_, font_, picture_);
    changed_[0] = 0;
    wholeToBytes();
    onCanvasKnown_ = false;  // the game's own picture is drawn whole again after
}

void WebBackend::wholeToBytes() { toBytes(0, 0, kPictureWidth, kPictureHeight); }

// The rectangle's pixels into the RGBA bytes (the fourth byte stays opaque),
// noted among the rectangles changed.
void WebBackend::toBytes(int x, int y, int width, int height) {
    for (int line = y; line < y + height; ++line) {
        const std::uint32_t* pixel = &picture_.pixels[line * kPictureWidth + x];
        std::uint8_t* out = &rgba_[(line * kPictureWidth + x) * 4];
        for (int i = 0; i < width; ++i, ++pixel, out += 4) {
            out[0] = static_cast<std::uint8_t>(*pixel >> 16);
            out[1] = static_cast<std::uint8_t>(*pixel >> 8);
            out[2] = static_cast<std::uint8_t>(*pixel);
        }
    }
    std::uint16_t* rectangle = &changed_[1 + 4 * changed_[0]++];
    rectangle[0] = static_cast<std::uint16_t>(x);
    rectangle[1] = static_cast<std::uint16_t>(y);
    rectangle[2] = static_cast<std::uint16_t>(width);
    rectangle[3] = static_cast<std::uint16_t>(height);
}

}  // namespace crawlie

// What the page calls.
extern "C" {

// Draws a frame; its bytes are at crawlie_frame_bytes(). Gives the
// milliseconds until the next blink edge, or -1 when the picture holds.
EMSCRIPTEN_KEEPALIVE double crawlie_draw_frame() {
    if (!crawlie::current) return -1;
    crawlie::Micros wait = crawlie::current->drawFrame();
    return wait < 0 ? -1 : static_cast<double>(wait) / 1000;
}

// The held picture, in the same bytes; it never blinks.
EMSCRIPTEN_KEEPALIVE void crawlie_draw_held_frame() {
    if (crawlie::current) crawlie::current->drawHeldFrame();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* crawlie_frame_bytes() {
    return crawlie::current ? crawlie::current->frameBytes() : nullptr;
}

// The rectangles that the last frame changed in those bytes: their number,
// then x, y, width and height of each.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* crawlie_frame_changed() {
    return crawlie::current ? crawlie::current->changed() : nullptr;
}

// The cells as last shown, row by row: glyph code, then attribute.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* crawlie_shown_cells() {
    static_assert(sizeof(crawlie::ScreenGrid) == crawlie::kRows * crawlie::kColumns * 2);
    if (!crawlie::current) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(&crawlie::current->shown());
}
}
