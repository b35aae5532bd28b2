// The terminal's answers to the game's questions, picked out of its keys.
#include "console/terminal/terminal_answers.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "console/timing.h"

namespace crawlie {
namespace {

// The numbers of "1;2;3"; empty if anything else is in it.
std::vector<long> numbers(std::string_view text) {
    std::vector<long> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = std::min(text.find(';', start), text.size());
        std::string_view part = text.substr(start, end - start);
        if (part.empty() || part.size() > 9 ||
            part.find_first_not_of("0123456789") != std::string_view::npos)
            return {};
        out.push_back(std::strtol(std::string(part).c_str(), nullptr, 10));
        if (end == text.size()) return out;
        start = end + 1;
    }
}

}  // namespace

bool isXtermAnswer(std::string_view parameters) {
    // The models xterm can be set to report (decTerminalID): VT100 to VT525.
    static constexpr long kModels[] = {0, 1, 2, 18, 19, 24, 41, 61, 64, 65};
    std::vector<long> n = numbers(parameters);
    return n.size() == 3 &&
           std::find(std::begin(kModels), std::end(kModels), n[0]) != std::end(kModels) &&
           n[1] > 0 && n[2] == 0;
}

std::string TerminalAnswers::questions() const {
    std::string out;
    if (outstanding_.utf8) out += "\x1b[H\u00e9\x1b[6n";  // é: C3 A9, two printable bytes
    if (outstanding_.xterm) out += "\x1b[>c";
    if (!out.empty()) out += "\x1b[c";
    return out;
}

bool TerminalAnswers::answer(std::string_view sequence) {
    char final = sequence.back();
    std::string_view body = sequence.substr(2, sequence.size() - 3);
    if (final == 'R' && outstanding_.utf8) {
        // The question left the cursor in row 1, one column on from column
        // 1 (UTF-8) or two: any other report is a key (xterm's Ctrl+F3 is
        // row 1, column 5).
        std::vector<long> at = numbers(body);
        if (at.size() != 2 || at[0] != 1 || (at[1] != 2 && at[1] != 3)) return false;
        utf8_ = at[1] == 2;
        outstanding_.utf8 = false;
        return true;
    }
    if (final == 'c' && !body.empty() && body[0] == '>' && outstanding_.xterm) {
        xterm_ = isXtermAnswer(body.substr(1));
        outstanding_.xterm = false;
        return true;
    }
    if (final == 'c' && !body.empty() && body[0] == '?' && lastToCome_) {
        outstanding_ = Questions{};  // answered last: what is missing will not come
        lastToCome_ = false;
        return true;
    }
    return false;
}

std::string TerminalAnswers::take(std::string_view bytes, bool holdPartial) {
    std::string in = held_;
    in.append(bytes);
    held_.clear();
    std::string keys;
    std::size_t i = 0;
    while (i < in.size()) {
        if (!waiting()) {
            keys.append(in, i, std::string::npos);
            break;
        }
        if (in[i] != '\x1b' || (i + 1 < in.size() && in[i + 1] != '[')) {
            keys += in[i++];
            continue;
        }
        // CSI, its parameters and intermediates, and a final byte.
        std::size_t end = i + 2;
        while (end < in.size() && in[end] >= 0x20 && in[end] <= 0x3F) ++end;
        if (end >= in.size()) {
            if (holdPartial)
                held_ = in.substr(i);
            else
                keys.append(in, i, std::string::npos);
            break;
        }
        std::string_view sequence(in.data() + i, end + 1 - i);
        if (!answer(sequence)) keys.append(sequence);
        i = end + 1;
    }
    return keys;
}

std::string TerminalAnswers::release() {
    std::string keys;
    keys.swap(held_);
    return keys;
}

void askTerminal(TerminalAnswers& answers, Micros patience, std::string& typed) {
    std::string ask = answers.questions();
    for (std::size_t sent = 0; sent < ask.size();) {
        ssize_t n = write(STDOUT_FILENO, ask.data() + sent, ask.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
    Micros deadline = monotonicMicros() + patience;
    while (!answers.answered()) {
        Micros left = deadline - monotonicMicros();
        if (left <= 0) break;
        timespec timeout{static_cast<time_t>(left / 1000000),
                         static_cast<long>(left % 1000000) * 1000};
        pollfd in{STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&in, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // the terminal is gone: the game finds out
        typed += answers.take(std::string_view(buffer, static_cast<std::size_t>(n)), true);
    }
    // An answer cut off when the wait ends stays held for the rest of it.
    if (!answers.waiting()) typed += answers.release();
}

}  // namespace crawlie
