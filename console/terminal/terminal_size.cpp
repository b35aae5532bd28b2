// The terminal back end and the terminal's size: the layout that follows
// from it, the ask to grow, and the notice shown while the game does not fit.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/terminal/game_mode.h"
#include "console/terminal/terminal_backend.h"

namespace crawlie {

// The terminal's size now; the layout and a full redraw (or the
// too-small notice) follow from it.
void TerminalBackend::fitToTerminal() {
    game_mode::WindowSize size = game_mode::windowSize();
    if (size.height > 0 && (size.height != LINES || size.width != COLS))
        resizeterm(size.height, size.width);
    lines_ = LINES;
    columns_ = COLS;
    tooSmall_ = lines_ < kRows || columns_ < kColumns;
    cellWidth_ = columns_ >= 2 * kColumns ? 2 : 1;
    top_ = (lines_ - kRows) / 2;
    left_ = (columns_ - kColumns * cellWidth_) / 2;
    if (tooSmall_) {
        drawn_ = false;
        drawTooSmall();
    } else {
        redrawAll();
    }
}

std::string TerminalBackend::sizeNotice() const {
    return "needs a 40 x 25 terminal; this one is " + std::to_string(columns_) + " x " +
           std::to_string(lines_) + ": make the window at least 40 x 25";
}

// Short only of rows (80 x 24 is most terminals' first size) or only of
// columns: the terminal is asked once to grow, which many do and the rest
// ignore. The old size comes back on the way out if it grew.
//
// Konsole is not asked: it reports the size asked for while its window still
// shows the old one, and the top row would be out of sight. It gets the notice.
void TerminalBackend::askToGrow() {
    if (askedToGrow_ || (lines_ < kRows && columns_ < kColumns)) return;
    if (std::getenv("KONSOLE_VERSION") != nullptr) return;
    askedToGrow_ = true;
    int rows = std::max(lines_, kRows), columns = std::max(columns_, kColumns);
    std::string ask = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
    if (write(STDOUT_FILENO, ask.data(), ask.size()) == static_cast<ssize_t>(ask.size()))
        game_mode::restoreSizeOnLeave(lines_, columns_, rows, columns);
}

void TerminalBackend::drawTooSmall() {
    clearok(curscr, TRUE);
    erase();
    std::string message = "Crawlie " + sizeNotice() + ", or press Esc or Q to leave.";
    // Wrapped at spaces to whatever width there is.
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        std::string word = message.substr(start, end - start);
        if (!lines.back().empty() &&
            static_cast<int>(lines.back().size() + 1 + word.size()) > columns_)
            lines.push_back("");
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        start = end + 1;
    }
    int y = std::max(0, (lines_ - static_cast<int>(lines.size())) / 2);
    attrset(COLOR_PAIR(kNoticePair));
    for (const auto& line : lines) {
        if (y >= lines_) break;
        int x = std::max(0, (columns_ - static_cast<int>(line.size())) / 2);
        mvaddnstr(y++, x, line.c_str(), columns_ - x);
    }
    attrset(A_NORMAL);
    refresh();
    writer_.forget();
}

}  // namespace crawlie
