// The terminal back end's drawing: only the cells that look different from
// what the terminal shows, the blink drawn by the back end itself, the
// whole screen when it must be, and the caption under it.
#include <array>
#include <bit>
#include <cstring>

#include "console/pc/cp437.h"
#include "console/terminal/cell_style.h"
#include "console/terminal/terminal_backend.h"

namespace crawlie {
namespace {

bool isBlank(char32_t shown) { return shown == U' ' || shown == U'\u00A0'; }

// Two cells look the same when they are equal, or both blank on the same
// background: a blank shows no foreground.
bool looksTheSame(Cell a, Cell b) {
    if (a == b) return true;
    auto blank = [](Cell c) { return c.glyph == 0 || c.glyph == 32 || c.glyph == 255; };
    return blank(a) && blank(b) && ((a.attribute >> 4) & 7) == ((b.attribute >> 4) & 7);
}

// A row of cells as words of four cells each, to compare four at a time:
// a cell is its glyph byte, then its attribute byte.
static_assert(sizeof(Cell) == 2 && kColumns % 4 == 0, "a row of cells is whole words");
constexpr int kCellsPerWord = 4;
constexpr int kRowWords = kColumns / kCellsPerWord;
using RowWords = std::array<std::uint64_t, kRowWords>;
// Bit 7 of each attribute in a word: the cells that blink.
constexpr std::uint64_t kBlinkBits = std::bit_cast<std::uint64_t>(
    std::array<Cell, kCellsPerWord>{Cell{0, 128}, Cell{0, 128}, Cell{0, 128}, Cell{0, 128}});

RowWords wordsOf(const std::array<Cell, kColumns>& row) {
    RowWords words;
    std::memcpy(words.data(), row.data(), sizeof words);
    return words;
}

}  // namespace

void TerminalBackend::show(const ScreenGrid& screen, RowSet rows) {
    // The cells the game changed, in the rows it wrote: a step changes two
    // or three, in as many rows.
    CellSet changed{};
    for (rows &= kAllRows; rows != 0; rows &= rows - 1) {
        int r = std::countr_zero(rows);
        RowWords now = wordsOf(screen.cells[r]), was = wordsOf(wanted_.cells[r]);
        if (now == was) continue;
        std::uint64_t blinks = 0;
        for (int word = 0; word < kRowWords; ++word) {
            if (now[word] == was[word] && (now[word] & kBlinkBits) == 0) continue;
            for (int c = word * kCellsPerWord; c < (word + 1) * kCellsPerWord; ++c) {
                std::uint64_t bit = std::uint64_t{1} << c;
                if (screen.cells[r][c] != wanted_.cells[r][c]) changed[r] |= bit;
                if (screen.cells[r][c].attribute & 128) blinks |= bit;
            }
        }
        wanted_.cells[r] = screen.cells[r];
        blinking_[r] = blinks;
        blinkingRows_ = blinks ? blinkingRows_ | 1u << r : blinkingRows_ & ~(1u << r);
    }
    if (tooSmall_) return;
    if (!drawn_) {
        redrawAll();
        return;
    }
    drawChanges(changed);
}

// Of the given cells, and of the blinking ones when the blink's phase for
// this write is not the one on the terminal, those that look different from
// what the terminal shows now.
void TerminalBackend::drawChanges(const CellSet& cells) {
    bool before = blink_.phase();
    bool blinked = blink_.phaseForWrite(clock()) != before;
    for (int r = 0; r < kRows; ++r) {
        std::uint64_t columns = cells[r] | (blinked ? blinking_[r] : 0);
        while (columns != 0) {
            int c = std::countr_zero(columns);
            columns &= columns - 1;
            Cell want = seen(wanted_.cells[r][c]);
            Cell& shown = onTerminal_.cells[r][c];
            if (!looksTheSame(want, shown)) drawCell(r + 1, c + 1, want);
            shown = want;
        }
    }
    parkCursor();
    if (!writer_.flush()) interrupt(Interruption::hangup);
}

// The terminal draws the blink itself, as the window does, rather than
// leave it to SGR 5, which many terminals do not show: a blinking cell is
// its glyph for one half of the blink and a blank on its background for
// the other.
Cell TerminalBackend::seen(Cell cell) const {
    if (!(cell.attribute & 128)) return cell;
    cell.attribute &= 127;
    if (!blink_.phase()) cell.glyph = 32;
    return cell;
}

// An edge that passed more than `grace` ago, and is not on the terminal yet.
void TerminalBackend::blinkIfDue(Micros grace) {
    if (blinkingRows_ == 0 || !drawn_ || tooSmall_) return;
    if (blink_.due(clock(), grace)) drawChanges(CellSet{});
}

// When a wait until `deadline` wakes for the next blink edge, while a
// blinking cell is on the terminal; nothing wakes a screen that holds still.
std::optional<Micros> TerminalBackend::nextBlinkAt(std::optional<Micros> deadline) const {
    if (blinkingRows_ == 0 || !drawn_ || tooSmall_) return std::nullopt;
    return blink_.wakeFor(deadline);
}

// Where the cursor cannot be hidden it waits in column 40, which the game
// keeps blank, rather than trail the worm.
void TerminalBackend::parkCursor() {
    if (!cursorHides_) writer_.parkCursor(top_, left_ + (kColumns - 1) * cellWidth_);
}

// The whole terminal in one write: the margins around a centred screen
// painted black, then every cell of the screen, so nothing flashes blank.
void TerminalBackend::redrawAll() {
    writer_.wholeScreenScrolls(lines_, columns_);
    CellColours black = cellColours(attributeOf(7, 0), depth_);
    int right = left_ + kColumns * cellWidth_;
    for (int y = 0; y < lines_; ++y)
        for (int x = 0; x < columns_; ++x) {
            bool margin = y < top_ || y >= top_ + kRows || x < left_ || x >= right;
            bool scrolls = writer_.lastCellScrolls() && y == lines_ - 1 && x == columns_ - 1;
            if (margin && !scrolls) writer_.put(y, x, black, true, U' ');
        }
    blink_.phaseForWrite(clock());
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            onTerminal_.at(row, column) = seen(wanted_.at(row, column));
            drawCell(row, column, onTerminal_.at(row, column));
        }
    drawCaption();
    drawn_ = true;
    parkCursor();
    if (!writer_.flush()) interrupt(Interruption::hangup);
}

// The caption sits on the line under the screen, centred; with no such
// line, or one too narrow for it, it is not shown at all.
void TerminalBackend::drawCaption() {
    int y = top_ + kRows;
    if (y >= lines_) return;
    int width = static_cast<int>(caption_.size());
    bool fits = width <= columns_ - 1;
    CellColours colours = cellColours(attributeOf(7, 0), depth_);
    int from = (columns_ - width) / 2;
    // The last column stays as the margin left it, so the line never scrolls.
    for (int x = 0; x < columns_ - 1; ++x) {
        bool inside = fits && x >= from && x < from + width;
        char32_t shown = inside ? static_cast<unsigned char>(caption_[x - from]) : U' ';
        writer_.put(y, x, colours, shown == U' ', shown);
    }
}

void TerminalBackend::caption(const std::string& words) {
    // Plain ASCII only: every terminal shows it as it is.
    std::string kept;
    for (char c : words)
        if (c >= ' ' && c <= '~') kept += c;
    if (kept == caption_) return;
    caption_ = kept;
    if (drawn_ && !tooSmall_) {
        drawCaption();
        parkCursor();
        if (!writer_.flush()) interrupt(Interruption::hangup);
    }
}

void TerminalBackend::drawCell(int row, int column, Cell cell) {
    CellColours colours = cellColours(cell.attribute, depth_);
    WideGlyph glyph =
        cellWidth_ == 2 ? wideGlyph(cell.glyph) : WideGlyph{cp437ToUnicode(cell.glyph), U' '};
    bool invisible = colours.foreground == colours.background && !colours.bold;
    int y = top_ + row - 1;
    int x = left_ + (column - 1) * cellWidth_;
    char32_t shown[2] = {glyph.left, glyph.right};
    for (int part = 0; part < cellWidth_; ++part) {
        // Where writing the last cell would scroll the terminal, it stays as it is.
        if (writer_.lastCellScrolls() && y == lines_ - 1 && x + part == columns_ - 1) continue;
        if (shown[part] == U'█') {
            if (std::optional<CellColours> solid = solidColours(cell.attribute, depth_)) {
                writer_.put(y, x + part, *solid, true, U' ');
                continue;
            }
        }
        bool blank = invisible || isBlank(shown[part]);
        writer_.put(y, x + part, colours, blank, shown[part]);
    }
}

}  // namespace crawlie
