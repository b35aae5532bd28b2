// The scripted player's moves: one steering decision a step from the screen
// last shown, and an answer to every wait for a key.
#include "tests/replays/scripted_player.h"

#include "console/pc/cp437.h"
#include "console/pc/key_texts.h"
#include "support/autopilot.h"

namespace crawlie::replays {
namespace {

constexpr Micros kThought = 1300000;  // how long the player looks before answering

bench::Field fieldOf(const ScreenGrid& screen) {
    bench::Field field;
    for (int r = 1; r <= 21; ++r)
        for (int c = 1; c <= 39; ++c) {
            std::uint8_t glyph = screen.at(r, c).glyph;
            field.glyph[r][c] = cp437ToUnicode(glyph == 0 ? 32 : glyph);
        }
    return field;
}

std::string arrow(bench::Heading heading) {
    static const int kScans[4] = {scan::kUp, scan::kRight, scan::kDown, scan::kLeft};
    return extendedKey(kScans[static_cast<int>(heading)]);
}

}  // namespace

std::string ScriptedPlayer::row(int n) const {
    std::string text;
    for (int c = 1; c <= kColumns; ++c) {
        std::uint8_t glyph = shown().at(n, c).glyph;
        text += glyph >= 32 && glyph < 127 ? static_cast<char>(glyph) : '#';
    }
    return text;
}

int ScriptedPlayer::level() const {
    std::string panel = row(23);
    std::size_t at = panel.find("LEVEL:");
    return at == std::string::npos ? 0 : std::atoi(panel.c_str() + at + 6);
}

std::optional<std::string> ScriptedPlayer::steer() {
    // Only in play (the panel shows), once a step.
    if (now() == decidedAt_ || row(23).find("LEVEL:") == std::string::npos) return std::nullopt;
    decidedAt_ = now();
    bench::Field field = fieldOf(shown());
    std::optional<bench::Head> head = bench::findHead(field);
    if (!head) return std::nullopt;
    ++steps_;
    if (plan_.pauseOnce && !paused_ && steps_ == 40) {
        paused_ = true;
        return " ";
    }
    // West along row 20, then south into the bottom wall at column 6: the
    // prompt that follows (at row 25, column 7) is drawn from a cursor in
    // its own column below row 19, straight down across row 24.
    if (plan_.crashLow) {
        if (head->heading == bench::Heading::north && head->row <= 20)
            return arrow(bench::Heading::west);
        if (head->heading == bench::Heading::west && head->column <= 6)
            return arrow(bench::Heading::south);
        return std::nullopt;
    }
    bool steering = level() <= plan_.worldsToLeave;
    bench::Heading wanted =
        steering ? bench::chooseHeading(field, *head) : bench::crashHeading(field, *head);
    if (wanted == head->heading) return std::nullopt;
    if (!plan_.relativeTurns) return arrow(wanted);
    int turn = (static_cast<int>(wanted) - static_cast<int>(head->heading)) & 3;
    return extendedKey(turn == 3 ? scan::kInsert : scan::kDelete);
}

std::optional<std::string> ScriptedPlayer::nextKey() {
    if (std::optional<std::string> key = MemoryBackend::nextKey()) return key;
    return steer();
}

// Each wait for a key gets its answer, a moment later: the prompts as the
// plan says, and the pause ended with a key the game does not steer with.
void ScriptedPlayer::answerPrompt() {
    std::string last = row(25);
    auto says = [&last](const char* text) { return last.find(text) != std::string::npos; };
    Micros at = now() + kThought;
    if (says("Press <ESC> to EXIT")) {
        pressAt(at, plan_.readInstructions ? "?" : " ");
    } else if (says("Press <SPACE>")) {
        pressAt(at, " ");
    } else if (says("<SPACE> TO PLAY, <ESC> TO EXIT")) {
        pressAt(at, leaving_ ? "\x1b" : " ");
    } else if (says("PRESS <SPACE> TO CONTINUE")) {
        if (plan_.escapeAtPrompt && !escaped_) {
            escaped_ = true;
            pressAt(at, "\x1b");
        } else {
            pressAt(at, " ");
        }
    } else if (says("PRESS <ENTER> TO PLAY")) {
        // The game-over screen stays a while: long enough to be seen.
        at += 3 * kThought;
        if (++gamesOver_ >= plan_.games) {
            leaving_ = true;
            pressAt(at, "\x1b");
        } else {
            pressAt(at, "\r");
        }
    } else {
        pressAt(at, "x");  // paused in play
    }
}

// The game waits for a key: the player answers what the screen asks.
void ScriptedPlayer::wait(const Wait& what) {
    if (what == Wait::forKey() && keysLeft() == 0) answerPrompt();
    MemoryBackend::wait(what);
}

}  // namespace crawlie::replays
