// The 40 x 25 colour text screen as the game sees it: a grid of glyph codes
// and attributes that the game writes and reads back. Walls, food and the
// worm exist only here.
#pragma once

#include <array>
#include <cstdint>

namespace crawlie {

constexpr int kRows = 25;
constexpr int kColumns = 40;

struct Cell {
    std::uint8_t glyph = 32;
    std::uint8_t attribute = 7;
    bool operator==(const Cell&) const = default;
};

// Rows of the screen, as a set: bit r - 1 stands for row r.
using RowSet = std::uint32_t;
constexpr RowSet kAllRows = (RowSet{1} << kRows) - 1;

// Cells indexed [row - 1][column - 1].
struct ScreenGrid {
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    Cell& at(int row, int column) { return cells[row - 1][column - 1]; }
    const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
};

// The attribute of a colour pair: foreground in bits 0-3, background in
// bits 4-6, and a foreground of 16 or more blinks (bit 7).
constexpr std::uint8_t attributeOf(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 15) + 16 * (background & 7) +
                                     (foreground >= 16 ? 128 : 0));
}

}  // namespace crawlie
