// The recorder: a counter of polls and a line for every key that came.
#include "console/replay/recording_backend.h"

namespace crawlie {

RecordingBackend::RecordingBackend(ConsoleBackend& inner, ReplayWriter& writer)
    : inner_(inner), writer_(writer), start_(inner.now()) {}

std::optional<std::string> RecordingBackend::nextKey() {
    ++polls_;
    std::optional<std::string> key = inner_.nextKey();
    if (key) writer_.noteKey(polls_, *key, inner_.now() - start_);
    return key;
}

double RecordingBackend::chooseSeed(double titleSeed) {
    double seed = inner_.chooseSeed(titleSeed);
    writer_.noteSeed(static_cast<int>(seed));
    return seed;
}

void RecordingBackend::finish() { writer_.noteEnd(inner_.now() - start_); }

}  // namespace crawlie
