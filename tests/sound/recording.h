// Listening to what the speaker wrote: a recording split into the tones
// heard in it, each with its first and last sample and its frequency.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace crawlie {

struct HeardTone {
    std::int64_t begin;  // first sample
    std::int64_t end;    // one past the last
    double hertz;
};

// Sound is told apart from silence by 2 ms without a loud sample; within a
// stretch of sound a new tone begins where the period of the wave changes.
std::vector<HeardTone> hearTones(std::span<const std::int16_t> samples, int sampleRate);

// Whether every sample in [begin, end) is exactly zero.
bool silent(std::span<const std::int16_t> samples, std::int64_t begin, std::int64_t end);

}  // namespace crawlie
