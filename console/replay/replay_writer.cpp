// Writing a replay as the run goes: a line at a time, each flushed at once.
#include <ostream>

#include "console/replay/replay.h"

namespace crawlie {

// Builds the replay text in order: a header with format, program version and seed, then key lines,
// then the end line. Keys noted before the seed is known are held and go out with the header in a
// single write. All output passes through put, which remembers a failure.
ReplayWriter::ReplayWriter(std::ostream& out, std::string_view programVersion)
    : ReplayWriter(
          [&out](const std::string& lines) {
              // The stream is held by reference and must outlive the writer, whose destructor may
              // still write.
              out << lines;
              out.flush();
              return static_cast<bool>(out);
          },
          programVersion) {}

ReplayWriter::ReplayWriter(Sink sink, std::string_view programVersion)
    : sink_(std::move(sink)), programVersion_(programVersion) {}

ReplayWriter::~ReplayWriter() {
    // A run that never got a seed still leaves its held keys, under "seed none".
    if (!headerWritten_) writeHeader(std::nullopt);
}

void ReplayWriter::put(const std::string& line) {
    if (failed_) return;
    // One failed write ends the output for good, so no later line follows a gap.
    if (!sink_(line)) failed_ = true;
}

void ReplayWriter::writeHeader(std::optional<int> seed) {
    headerWritten_ = true;
    put("crawlie-replay " + std::to_string(kReplayFormat) + "\nprogram " + programVersion_ +
        "\nseed " + (seed ? std::to_string(*seed) : std::string("none")) + "\n" + heldKeys_);
    heldKeys_.clear();
}

void ReplayWriter::noteSeed(int seed) {
    // Only the first seed counts, and none after the header is out.
    if (!headerWritten_) writeHeader(seed);
}

void ReplayWriter::noteKey(std::int64_t poll, std::string_view key, Micros at) {
    std::string line =
        std::to_string(poll) + " " + escapeKey(key) + " " + std::to_string(at) + "\n";
    if (headerWritten_)
        put(line);
    else
        heldKeys_ += line;
}

void ReplayWriter::noteEnd(Micros at, const std::optional<ReplayOutcome>& outcome) {
    if (!headerWritten_) writeHeader(std::nullopt);
    put("end " + std::to_string(at) + (outcome ? " " + outcomeText(*outcome) : "") + "\n");
}

std::string outcomeText(const ReplayOutcome& outcome) {
    return "score " + std::to_string(outcome.score) + " worlds " + std::to_string(outcome.worlds) +
           " screen " + outcome.screen;
}

}  // namespace crawlie
