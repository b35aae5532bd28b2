// The page's hold (the rules in console/hold.h): the page's script reports
// the tab hidden or shown, the focus lost or back, and the player's keys
// and taps; what the hold decides goes back to the script.
#include <emscripten.h>

#include "console/web/web_backend.h"

namespace crawlie {

namespace {

// clang-format off
// The speaker and the wake lock rest, the held picture shows, and the
// game's sleep wakes to wait for the player instead.
EM_JS(void, pageHoldBegan, (), {
    Module.page.holdBegan();
});
// The game's picture again, and its wait anew.
EM_JS(void, pageHoldEnded, (), {
    Module.page.holdEnded();
});
EM_JS(void, pageHoldBack, (), {
    Module.page.holdBack();
});
// clang-format on

Micros gameNow() {
    WebBackend* backend = WebBackend::playing();
    return backend ? backend->now() : 0;
}

}  // namespace

Hold& pageHold() {
    static Hold hold;
    return hold;
}

void followPageHold(HoldStep step) {
    switch (step) {
        case HoldStep::began:
            pageHoldBegan();
            break;
        case HoldStep::ended:
            pageHoldEnded();
            break;
        case HoldStep::back:
            pageHoldBack();
            break;
        case HoldStep::none:
        case HoldStep::taken:
            break;
    }
}

}  // namespace crawlie

// What the page reports.
extern "C" {

// `why` as Away numbers it; `away` 1 for away, 0 for back.
EMSCRIPTEN_KEEPALIVE void crawlie_hold_away(int why, int away) {
    crawlie::followPageHold(crawlie::pageHold().away(static_cast<crawlie::Away>(why), away != 0));
}

// A key or a pad's button: 1 when the hold takes it, and the game must
// not see it.
EMSCRIPTEN_KEEPALIVE int crawlie_hold_input() {
    crawlie::HoldStep step = crawlie::pageHold().input(crawlie::gameNow());
    crawlie::followPageHold(step);
    return step == crawlie::HoldStep::none ? 0 : 1;
}

// A part of a click or a tap (a GesturePart): its GestureFate.
EMSCRIPTEN_KEEPALIVE int crawlie_hold_gesture(int part) {
    crawlie::GestureVerdict verdict =
        crawlie::pageHold().gesture(static_cast<crawlie::GesturePart>(part), crawlie::gameNow());
    crawlie::followPageHold(verdict.step);
    return static_cast<int>(verdict.fate);
}

EMSCRIPTEN_KEEPALIVE int crawlie_held() { return crawlie::pageHold().held() ? 1 : 0; }
}
