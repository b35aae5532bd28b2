// The recorder: a counter of polls and a line for every key that came.
#include "console/replay/recording_backend.h"

namespace crawlie {

RecordingBackend::RecordingBackend(ConsoleBackend& inner, ReplayWriter& writer)
    : ForwardingBackend(inner), writer_(writer), start_(inner.now()) {}

std::optional<std::string> RecordingBackend::nextKey() {
    ++polls_;
    std::optional<std::string> key = inner_.nextKey();
    if (key) {
        writer_.noteKey(polls_, *key, inner_.now() - start_);
        noticeFailure();
    }
    return key;
}

void RecordingBackend::show(const ScreenGrid& screen, RowSet changed) {
    lastShown_ = screen;
    inner_.show(screen, changed);
}

// Told once, as it happens: the player keeps playing, knowing the run is
// not being kept.
void RecordingBackend::noticeFailure() {
    if (failureTold_ || !writer_.failed() || failureWords_.empty()) return;
    failureTold_ = true;
    inner_.caption(failureWords_);
}

double RecordingBackend::chooseSeed(double titleSeed) {
    double seed = inner_.chooseSeed(titleSeed);
    writer_.noteSeed(static_cast<int>(seed));
    noticeFailure();
    return seed;
}

void RecordingBackend::finish(const std::optional<ReplayOutcome>& outcome) {
    writer_.noteEnd(inner_.now() - start_, outcome);
    noticeFailure();
}

}  // namespace crawlie
