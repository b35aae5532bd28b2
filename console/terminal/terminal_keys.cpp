// The terminal back end's keys: the terminal's bytes read at once, its late
// answers taken out of them, and the rest decoded into the type-ahead queue.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "console/terminal/signal_pipe.h"
#include "console/terminal/terminal_backend.h"

namespace crawlie {
// Every byte waiting now, as one read; with nothing new, the time since
// the last read, which gives out an Esc that has waited long enough.
void TerminalBackend::readKeys() {
    std::string early = std::move(typedEarly_);  // keys already, from before any held bytes
    typedEarly_.clear();
    std::string bytes;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0 || in.revents == 0) break;
        char buffer[256];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            // Less than asked for is all there was: no second poll to learn it.
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            interrupt(Interruption::hangup);  // the terminal is gone
            break;
        }
    }
    bool fresh = !bytes.empty();
    // Nothing came and nothing is held: a step's key poll ends here.
    if (!fresh && early.empty() && !answers_.waiting() && !answers_.holding() &&
        !decoder_.waitingForMore())
        return;
    if (fresh) lastRead_ = clock();
    std::string released;  // held as the start of an answer: keys after all
    if (answers_.waiting() && clock() > answersDue_) {
        released = answers_.release();
        answers_.giveUp();
    }
    if (answers_.waiting() && fresh) {
        // An answer later than the game waited for: still taken, not a key,
        // and one cut off is held for its rest.
        bytes = answers_.take(bytes, true);
        if (adoptAnswers() && drawn_ && !tooSmall_) redrawAll();
    } else if (answers_.holdingBareEscape() && clock() - lastRead_ >= KeyDecoder::kEscapeWait) {
        released = answers_.release();  // ESC or ESC [ and nothing more: keys
    }
    bytes = early + released + bytes;
    std::vector<std::string> got;
    if (!bytes.empty()) decoder_.feed(bytes, got);
    if (decoder_.waitingForMore() && (!released.empty() || !fresh))
        decoder_.elapsed(clock() - lastRead_, got);
    if (interruption_ == Interruption::breakKey) return;
    if (tooSmall_) {
        // Nobody sees the game: its keys are not kept, but Esc or Q leave.
        for (const auto& key : got)
            if (key == "\x1b" || key == "q" || key == "Q") throw LeftAtSizeNotice{sizeNotice()};
        return;
    }
    for (auto& key : got) keys_.hand(std::move(key));
}

std::optional<std::string> TerminalBackend::nextKey() {
    // Keys read after a Ctrl+C has come are not the game's.
    if (signals::arrived()) handleSignals();
    readKeys();
    return keys_.take();
}

// What the terminal's answers change: UTF-8 or not, and the bright colours
// as SGR 90-97 where an 8-colour entry would make them bold. True if the
// cells must be drawn again.
bool TerminalBackend::adoptAnswers() {
    bool utf8 = answers_.utf8().value_or(utf8_);
    ColourDepth depth = depth_ == ColourDepth::eight && answers_.xterm().value_or(false)
                            ? ColourDepth::sixteenBySgr
                            : depth_;
    if (utf8 == utf8_ && depth == depth_) return false;
    utf8_ = utf8;
    depth_ = depth;
    writer_ = CellWriter(depth_, utf8_);
    return true;
}

}  // namespace crawlie
