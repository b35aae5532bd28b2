// The real game in a pseudo-terminal, as the tests read it back: where its
// screen lands, its rows, the worm's head, the whole of level 1, and one
// run of the game from the title to its end.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/terminal/pty_harness.h"

namespace crawlie::testing_pty {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

inline const std::string kGame = CRAWLIE_PATH;
inline const std::string kContinue = "PRESS <SPACE> TO CONTINUE";
// Level 1 unsteered: about 2.5 s of start pause and 20 steps to the top wall.
constexpr double kToPrompt = 30;

// Where the game's 40 x 25 screen lands on the terminal: centred, two
// terminal columns per cell from 80 columns on.
struct Fit {
    int top, left, width;
};

inline Fit fitOf(const PtyTerminal& pty) {
    int width = pty.columns() >= 80 ? 2 : 1;
    return {(pty.rows() - 25) / 2, (pty.columns() - 40 * width) / 2, width};
}

// The glyph the game shows at screen cell (row, column), 1-based; a full
// block shown as a blank in its colour reads as the block.
inline std::string glyphAt(const PtyTerminal& pty, int row, int column) {
    Fit f = fitOf(pty);
    VTermScreenCell cell = pty.cell(f.top + row - 1, f.left + (column - 1) * f.width);
    return looksSolid(cell) ? "█" : glyphOf(cell);
}

inline std::string gameRow(const PtyTerminal& pty, int row) {
    std::string text;
    for (int column = 1; column <= 40; ++column) text += glyphAt(pty, row, column);
    return text;
}

inline std::string gameScreen(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return "(too small) " + pty.allText();
    std::string text = "\n";
    for (int row = 1; row <= 25; ++row) text += gameRow(pty, row) + "|\n";
    return text;
}

inline bool rowHas(const PtyTerminal& pty, int row, const std::string& text) {
    return pty.rows() >= 25 && pty.columns() >= 40 &&
           gameRow(pty, row).find(text) != std::string::npos;
}

inline bool atPrompt(const PtyTerminal& pty) { return rowHas(pty, 25, kContinue); }

// SPACE has been taken at the prompt: the world is drawn again, panel and
// all, with the prompt gone (a screen caught mid-redraw is neither).
inline bool restarted(const PtyTerminal& pty) {
    return !atPrompt(pty) && rowHas(pty, 23, "LEVEL:");
}

// The worm's head (╥ ╡ ╨ ╞) in the world, or nullopt.
inline std::optional<std::pair<int, int>> head(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return std::nullopt;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column) {
            std::string g = glyphAt(pty, row, column);
            if (g == "╥" || g == "╡" || g == "╨" || g == "╞") return std::pair{row, column};
        }
    return std::nullopt;
}

inline int headRow(const PtyTerminal& pty) {
    auto h = head(pty);
    return h ? h->first : -1;
}

// All of level 1 on the terminal: the walls, the status panel with its
// labels, the worm, and nothing outside the game's own cells.
inline AssertionResult screenWhole(const PtyTerminal& pty) {
    if (pty.rows() < 25 || pty.columns() < 40) return AssertionFailure() << "terminal too small";
    if (pty.shows("40 x 25")) return AssertionFailure() << "still the size notice";
    for (int column = 1; column <= 39; ++column) {
        std::string top = glyphAt(pty, 1, column);
        if (top != "█" && top != "╥") return AssertionFailure() << "top wall at " << column;
    }
    for (int row = 1; row <= 21; ++row)
        if (glyphAt(pty, row, 1) != "█" || glyphAt(pty, row, 39) != "█")
            return AssertionFailure() << "side wall at row " << row;
    const std::pair<int, const char*> panel[] = {{22, "■ TO GO:"},   {22, "■ VALUE: 100"},
                                                 {23, "══╡ TO GO:"}, {23, "LEVEL: 1"},
                                                 {24, "SCORE:"},     {24, "HIGH SCORE:"}};
    for (auto [row, text] : panel)
        if (!rowHas(pty, row, text)) return AssertionFailure() << "panel lacks " << text;
    if (!head(pty)) return AssertionFailure() << "no worm";
    Fit f = fitOf(pty);
    for (int row = 0; row < pty.rows(); ++row)
        for (int column = 0; column < pty.columns(); ++column) {
            bool inside = row >= f.top && row < f.top + 25 && column >= f.left &&
                          column < f.left + 40 * f.width;
            if (!inside && glyphOf(pty.cell(row, column)) != " ")
                return AssertionFailure() << "left over at " << row << "," << column;
        }
    return AssertionSuccess();
}

// One run of the game on its own terminal, silent.
struct Session {
    PtyTerminal pty;
    termios before;

    Session(int rows, int columns) : pty(rows, columns), before(pty.modes()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    AssertionResult start(
        bool asJob = false, const std::string& term = "xterm-256color",
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        pty.start({kGame}, term, asJob, environment);
        if (!pty.waitUntil([&] { return rowHas(pty, 24, "Press <SPACE> to play"); }))
            return AssertionFailure() << "no title: " << gameScreen(pty);
        return AssertionSuccess();
    }

    // SPACE on the title, until the worm has come into its world and moved
    // (the title's picture has a worm's head of its own).
    AssertionResult play() {
        pty.type(" ");
        if (!pty.waitUntil([&] { return screenWhole(pty) && headRow(pty) <= 19; }))
            return AssertionFailure() << "the worm never came in: " << gameScreen(pty);
        return AssertionSuccess();
    }

    AssertionResult reachPrompt() {
        if (!pty.waitUntil([&] { return atPrompt(pty); }, kToPrompt))
            return AssertionFailure() << "no continue prompt: " << gameScreen(pty);
        return AssertionSuccess();
    }

    // The player's terminal as it was before the game.
    AssertionResult restored() const {
        if (!sameModes(pty.modes(), before))
            return AssertionFailure() << "modes: " << modeDifference(pty.modes(), before);
        if (!pty.cursorVisible()) return AssertionFailure() << "cursor hidden";
        if (pty.altScreen()) return AssertionFailure() << "still on the game's screen";
        return AssertionSuccess();
    }

    AssertionResult inGameMode() const {
        if (pty.modes().c_lflag & (ICANON | ECHO)) return AssertionFailure() << "line mode";
        if (pty.cursorVisible()) return AssertionFailure() << "cursor shown";
        if (!pty.altScreen()) return AssertionFailure() << "normal screen";
        return AssertionSuccess();
    }

    // ESC at the continue prompt, ESC again to confirm: the normal end.
    AssertionResult leaveFromPrompt() {
        if (auto r = reachPrompt(); !r) return r;
        pty.type("\x1b");
        if (!pty.waitUntil([&] { return rowHas(pty, 25, "<SPACE> TO PLAY, <ESC> TO EXIT"); }))
            return AssertionFailure() << "no exit question: " << gameScreen(pty);
        pty.type("\x1b");
        auto status = pty.waitForExit(20);
        if (status != 0) return AssertionFailure() << "status " << status.value_or(-1);
        if (auto r = restored(); !r) return r;
        if (pty.allText() != "") return AssertionFailure() << "left on screen: " << pty.allText();
        return AssertionSuccess();
    }
};

// Keeps reading what the game writes for the whole time (pump returns at
// the first output).
inline void readFor(PtyTerminal& pty, double seconds) {
    pty.waitUntil([] { return false; }, seconds);
}

}  // namespace crawlie::testing_pty
