// Reading a replay: the header, the key lines and the end, each checked so
// that a damaged, cut or hostile file is refused with the line at fault.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/outside_text.h"
#include "console/replay/replay.h"

namespace crawlie {
namespace {

// Turns replay text into a Replay or into one error with its line, and converts key texts to and
// from their quoted form. A file is read whole into memory, then split into lines; the first three
// go to the header checks by their number, the later ones to the body checks. These share one
// Reader, which holds the replay so far and the current line number, so lines must reach it in
// file order. The first failed check ends the reading, and nothing of a half-read replay is handed
// out.
constexpr std::string_view kMagic = "crawlie-replay ";
// Fifteen digits hold any poll count or time of a real run (31 years in
// microseconds) and cannot overflow.
constexpr std::size_t kLongestNumber = 15;

// Takes plain decimal digits only: a sign, a space or an empty text gives nullopt, while leading
// zeros pass, so "007" is 7. The length is checked before any arithmetic, which keeps the
// multiplication below from overflowing.
std::optional<std::int64_t> number(std::string_view digits) {
    if (digits.empty() || digits.size() > kLongestNumber) return std::nullopt;
    std::int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The state of one reading. Each check returns true, or false with `error` filled in; after a
// false the replay may be partly filled and must not be used.
struct Reader {
    Replay replay;
    ReplayError error;
    // Counted from 1 and raised by readReplay before it hands a line over: it picks the header
    // check and is the number an error carries.
    int line = 0;
    bool ended = false;

    // Returns false so that a check can refuse with `return fail(...)` in one step.
    bool fail(std::string reason) {
        error = ReplayError{line, std::move(reason)};
        return false;
    }

    bool header(std::string_view text) {
        if (line == 1) {
            if (text.substr(0, kMagic.size()) != kMagic)
                return fail("this is not a Crawlie replay");
            auto format = number(text.substr(kMagic.size()));
            if (!format || *format < 1) return fail("the format's number is damaged");
            if (*format > kReplayFormat)
                return fail("the replay is in format " + std::to_string(*format) +
                            ", newer than this Crawlie reads (" + std::to_string(kReplayFormat) +
                            ")");
            replay.format = static_cast<int>(*format);
            return true;
        }
        if (line == 2) {
            constexpr std::string_view kProgram = "program ";
            // substr throws when its start lies past the end, so a line shorter than the prefix
            // starts at its own end and yields an empty version.
            std::string_view version = text.substr(std::min(text.size(), kProgram.size()));
            if (text.substr(0, kProgram.size()) != kProgram || version.empty())
                return fail("the program's version is missing");
            for (char c : version)
                if (c <= ' ' || c > '~') return fail("the program's version is damaged");
            replay.programVersion = std::string(version);
            return true;
        }
        constexpr std::string_view kSeed = "seed ";
        if (text.substr(0, kSeed.size()) != kSeed) return fail("the seed is missing");
        std::string_view value = text.substr(kSeed.size());
        // The seed stays empty here, which is how a replay says that none was chosen.
        if (value == "none") return true;
        auto seed = number(value);
        if (!seed) return fail("the seed is not a number");
        // Checked while still 64 bits wide, so the cast to int below cannot change the value.
        if (*seed < kLowestSeed || *seed > kHighestSeed)
            return fail("the seed " + std::string(value) + " is out of range (" +
                        std::to_string(kLowestSeed) + "-" + std::to_string(kHighestSeed) + ")");
        replay.seed = static_cast<int>(*seed);
        return true;
    }

    Micros lastTime() const { return replay.keys.empty() ? 0 : replay.keys.back().at; }

    // Sets `at` only on success. Equal times are accepted, and before the first key any number
    // passes, since lastTime is then 0. The end's time is held to the last key's in the same way.
    bool time(std::string_view text, Micros& at) {
        auto n = number(text);
        if (!n) return fail("the time is not a number of microseconds");
        if (*n < lastTime()) return fail("the time goes backwards");
        at = *n;
        return true;
    }

    // "score 1100 worlds 2 screen 5d1c0e9a7b3f2c10", after the end's time.
    bool outcome(std::string_view text) {
        ReplayOutcome read;
        std::string_view words[6];
        // Cuts six words at single spaces. When the text runs out early the remaining words are
        // empty, and a doubled space gives an empty word too, so the checks below refuse both.
        for (auto& word : words) {
            std::size_t space = text.find(' ');
            word = text.substr(0, space);
            text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        }
        auto score = number(words[1]);
        auto worlds = number(words[3]);
        bool digest = words[5].size() == 16 &&
                      words[5].find_first_not_of("0123456789abcdef") == std::string_view::npos;
        if (words[0] != "score" || words[2] != "worlds" || words[4] != "screen" || !score ||
            !worlds || *worlds > 1000000 || !digest || !text.empty())
            return fail("the run's outcome is damaged (score, worlds, screen)");
        read.score = *score;
        read.worlds = static_cast<int>(*worlds);
        read.screen = std::string(words[5]);
        replay.outcome = std::move(read);
        return true;
    }

    bool body(std::string_view text) {
        if (ended) return fail("there is more after the end");
        // The space belongs to the match: a bare "end" falls through to the key line checks and is
        // refused there.
        if (text.substr(0, 4) == "end ") {
            std::string_view rest = text.substr(4);
            std::size_t space = rest.find(' ');
            Micros at;
            if (!time(rest.substr(0, space), at)) return false;
            replay.endedAt = at;
            ended = true;
            if (space == std::string_view::npos) return true;
            return outcome(rest.substr(space + 1));
        }
        // The key text may itself be a space, so the poll count ends at the first space and the
        // time starts after the last. In `1893 " " 2113000` these are at 4 and 8, leaving the
        // three characters `" "` between them.
        std::size_t firstSpace = text.find(' ');
        std::size_t lastSpace = text.rfind(' ');
        if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
            return fail("this is not a key line (poll count, key text, time)");
        auto poll = number(text.substr(0, firstSpace));
        if (!poll || *poll < 1) return fail("the poll count is not a number from 1 up");
        // Strictly upwards, because one poll returns at most one key; a repeated count is refused
        // as well.
        if (!replay.keys.empty() && *poll <= replay.keys.back().poll)
            return fail("the poll count goes backwards (" + std::to_string(*poll) + " after " +
                        std::to_string(replay.keys.back().poll) + ")");
        auto key = unescapeKey(text.substr(firstSpace + 1, lastSpace - firstSpace - 1));
        if (!key) return fail("the key text is damaged");
        if (!isKeyText(*key)) return fail("the key text " + escapeKey(*key) + " is not a key");
        Micros at;
        if (!time(text.substr(lastSpace + 1), at)) return false;
        replay.keys.push_back(ReplayKey{*poll, std::move(*key), at});
        return true;
    }
};

}  // namespace

bool isKeyText(std::string_view key) {
    if (key.size() == 1) return key[0] != '\0';
    return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

std::string escapeKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    // Unsigned, so that a byte from 0x80 up gives a shift of 8 to 15 as an index into kHex, not a
    // negative one.
    for (unsigned char c : key) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case 0x1b:
                out += "\\e";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (c >= ' ' && c <= '~') {
                    out += static_cast<char>(c);
                } else {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
        }
    }
    return out + "\"";
}

std::optional<std::string> unescapeKey(std::string_view quoted) {
    // The size test comes first because a lone quote is both front and back, and would pass the
    // other two.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string key;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '"') return std::nullopt;
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~')
            return std::nullopt;  // the writer escapes every other byte
        if (c != '\\') {
            key += c;
            continue;
        }
        // A backslash as the last character escapes nothing: the text `"\"` has its closing quote
        // taken off already, so it is refused.
        if (++i == inner.size()) return std::nullopt;
        switch (inner[i]) {
            case '\\':
                key += '\\';
                break;
            case '"':
                key += '"';
                break;
            case 'e':
                key += '\x1b';
                break;
            case 'r':
                key += '\r';
                break;
            case 'n':
                key += '\n';
                break;
            case 't':
                key += '\t';
                break;
            case 'b':
                key += '\b';
                break;
            case '0':
                // Appends a real zero byte, which std::string counts like any other: `"\0H"`
                // becomes two bytes, the form isKeyText accepts for scan codes.
                key += '\0';
                break;
            case 'x': {
                // Here `i` stands on the x and both digits must lie inside the quotes. `\x1b`
                // gives 1 * 16 + 11 = 27; `i` then moves to the last digit and the loop steps past
                // it.
                if (i + 2 >= inner.size()) return std::nullopt;
                int high = hexDigit(inner[i + 1]), low = hexDigit(inner[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                key += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return key;
}

ReplayRead readReplay(std::string_view text) {
    Reader reader;
    auto refuse = [&reader]() { return ReplayRead{std::nullopt, reader.error}; };
    if (text.size() > kLargestReplay) {
        reader.fail("the file is larger than any recording (" +
                    std::to_string(kLargestReplay >> 20) + " MiB)");
        return refuse();
    }
    std::size_t from = 0;
    while (from < text.size()) {
        ++reader.line;
        std::size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
        // Measured before a carriage return is taken off, and before the check for a missing line
        // feed, so an endless line is reported as too long.
        if (line.size() > kLongestReplayLine) {
            reader.fail("the line is too long (over " + std::to_string(kLongestReplayLine) +
                        " characters)");
            return refuse();
        }
        // A last line without its line feed is refused even if it looks whole: a time of 2113000
        // cut to 2113 would still read as a number.
        if (end == std::string_view::npos) {
            reader.fail("the line is cut short: the file is truncated");
            return refuse();
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            reader.fail("the line is empty");
            return refuse();
        }
        bool fine = reader.line <= 3 ? reader.header(line) : reader.body(line);
        if (!fine) return refuse();
        from = end + 1;
    }
    if (reader.line < 3) {
        ++reader.line;
        reader.fail(reader.line == 1 ? "the file is empty" : "the file ends inside its header");
        return refuse();
    }
    // A missing end line is no error: `endedAt` stays empty, as for a run that was cut short.
    return ReplayRead{std::move(reader.replay), {}};
}

ReplayRead readReplayFile(const std::string& path) {
    auto refused = [](std::string why) { return ReplayRead{std::nullopt, {0, std::move(why)}}; };
    // Never waiting to open: a FIFO or a device would hold the program
    // before it could say a word.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refused("it cannot be opened (" + std::string(std::strerror(errno)) + ")");
    struct stat file {};
    // Asks about the open descriptor, not the path, so the file judged is the very one read below,
    // even if the name is replaced meanwhile.
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        return refused(S_ISDIR(file.st_mode) ? "it is a folder, not a replay file"
                                             : "it is not a regular file, so not a replay");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return refused("the file cannot be read (" + std::string(std::strerror(errno)) + ")");
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Stops a file that keeps growing: the text passes the limit by at most one buffer.
        if (text.size() > kLargestReplay) break;  // readReplay refuses it whole
    }
    ::close(fd);
    return readReplay(text);
}

std::string describe(const ReplayError& error, std::string_view name) {
    // A file's name is outside text: none of its bytes may act on a terminal.
    std::string text = visibleText(name, 400);
    if (error.line > 0) text += ", line " + std::to_string(error.line);
    return text + ": " + error.reason;
}

}  // namespace crawlie
