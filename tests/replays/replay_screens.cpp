// Finding the checkpoints of a replay, and the NAME.screens files.
#include "tests/replays/replay_screens.h"

#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/pc/cp437.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"
#include "programs/replay_check.h"

namespace crawlie::replays {
namespace {

// The in-memory screen, noting the game-over screen once each time it
// comes with its prompt.
class Watched final : public MemoryBackend {
  public:
    explicit Watched(bool prompts) : prompts_(prompts) {}
    std::vector<Checkpoint> checkpoints;

    // The whole grid is read on each call, whatever `changed` says, since the texts looked for may
    // stand in rows that this call did not touch.
    void show(const ScreenGrid& screen, RowSet changed) override {
        MemoryBackend::show(screen, changed);
        std::vector<std::string> rows = rowsOf(screen);
        // The rows here count from 0 and the grid's from 1, so rows[10] is screen row 11 and
        // rows[24] is row 25.
        bool gameOver = rows[10].find("GAME OVER") != std::string::npos &&
                        rows[24].find("PRESS <ENTER> TO PLAY") != std::string::npos;
        // Noted only when the last call did not show it: redraws of the same screen add nothing,
        // and once the texts have gone a later game over counts again.
        if (gameOver && !atGameOver_) checkpoints.push_back({"game over", rows, screen});
        atGameOver_ = gameOver;
        bool prompt = rows[24].find("PRESS <SPACE> TO CONTINUE") != std::string::npos;
        if (prompts_ && prompt && !atPrompt_) checkpoints.push_back({"prompt", rows, screen});
        atPrompt_ = prompt;
    }

  private:
    bool prompts_;
    bool atGameOver_ = false;
    bool atPrompt_ = false;
};

// One glyph of a row as UTF-8, and how many bytes it took.
std::size_t glyphLength(const std::string& text, std::size_t at) {
    // `at` must stand on the first byte of a glyph, as that byte alone gives the length: "■"
    // begins with 0xe2, so it takes 3.
    unsigned char lead = static_cast<unsigned char>(text[at]);
    return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

std::vector<std::string> glyphsOf(const std::string& row) {
    std::vector<std::string> glyphs;
    for (std::size_t at = 0; at < row.size();) {
        std::size_t length = glyphLength(row, at);
        glyphs.push_back(row.substr(at, length));
        at += length;
    }
    return glyphs;
}

}  // namespace

std::vector<std::string> rowsOf(const ScreenGrid& screen) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kRows; ++r) {
        std::string text;
        for (int c = 1; c <= kColumns; ++c) {
            std::uint8_t glyph = screen.at(r, c).glyph;
            // A cell holding 0 becomes a space, so that a cell never written and a blanked one
            // compare equal. A row has one glyph per column, but more bytes than that once a glyph
            // lies outside ASCII.
            text += encodeUtf8(cp437ToUnicode(glyph == 0 ? 32 : glyph));
        }
        rows.push_back(text);
    }
    return rows;
}

std::vector<Checkpoint> checkpointsOf(const Replay& replay, bool prompts) {
    Watched memory(prompts);
    ReplayBackend player(memory, replay);
    Console console(player);
    Game game(console);
    // ReplayOver leaves the loop from inside a stage; the checkpoints noted so far live in
    // `memory`, outside the try, and are still returned.
    try {
        for (Stage stage = Stage::startUp; stage != Stage::programEnd;) {
            // runStage gives back the stage to come, so firstStep is seen here before it runs.
            // World screens go into the same list that `show` fills, which keeps them all in
            // playing order.
            stage = runStage(game, stage);
            // The world as the start pause shows it; the pause changes nothing.
            if (stage == Stage::firstStep)
                memory.checkpoints.push_back({"world " + std::to_string(game.level),
                                              rowsOf(console.screen()), console.screen()});
        }
    } catch (const ReplayOver&) {
    }
    return memory.checkpoints;
}

std::string screensText(const std::vector<Checkpoint>& checkpoints) {
    std::string text;
    for (const Checkpoint& checkpoint : checkpoints) {
        text += "= " + checkpoint.name + "\n";
        for (const std::string& row : checkpoint.rows) text += "|" + row + "|\n";
    }
    return text;
}

std::vector<Checkpoint> readScreens(const std::string& text) {
    std::vector<Checkpoint> checkpoints;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("= ", 0) == 0) {
            // Only name and rows come from the file; the grid stays a default one, so colours
            // cannot be compared from it. A row starts with a bar and so is never taken for a
            // name.
            checkpoints.push_back({line.substr(2), {}, {}});
        } else if (!checkpoints.empty() && line.size() >= 2) {
            checkpoints.back().rows.push_back(line.substr(1, line.size() - 2));
        }
    }
    return checkpoints;
}

bool showsCheckpoint(const std::vector<std::string>& shown, const Checkpoint& checkpoint) {
    if (shown.size() != checkpoint.rows.size()) return false;
    for (std::size_t r = 0; r < shown.size(); ++r) {
        if (shown[r] == checkpoint.rows[r]) continue;
        // Compared by glyph, not by byte: "■" takes three bytes and the blank in its place one, so
        // byte positions after it would not match. The allowance goes one way: food where a blank
        // is wanted is a difference.
        std::vector<std::string> seen = glyphsOf(shown[r]), wanted = glyphsOf(checkpoint.rows[r]);
        if (seen.size() != wanted.size()) return false;
        for (std::size_t c = 0; c < seen.size(); ++c)
            if (seen[c] != wanted[c] && !(wanted[c] == "■" && seen[c] == " ")) return false;
    }
    return true;
}

std::string faultOfACutRecording(const std::string& file, const std::string& second) {
    ReplayRead read = readReplayFile(file);
    if (!read.replay) return describe(read.error, file);
    const Replay& replay = *read.replay;
    if (!replay.seed) return "no seed in " + readFile(file);
    if (replay.endedAt) return "an end in " + readFile(file);
    // The size is tested first, so that keys[0] and keys[1] are only reached when both exist.
    if (replay.keys.size() != 2 || replay.keys[0].key != " " || replay.keys[1].key != second)
        return "other keys than SPACE and the second in " + readFile(file);
    ReplayCheck check = checkReplay(replay);
    if (!check.playedToItsEnd) return "did not play to its end: " + check.line;
    // Playing to the end does not tell whether the keys lasted, so the check's line is searched as
    // well.
    if (check.line.find("the keys ran out") == std::string::npos)
        return "the keys did not run out: " + check.line;
    return "";
}

}  // namespace crawlie::replays
