// The text screen as the colour adapter draws it: 40 x 25 cells of 8 x 8
// pixels make a 320 x 200 picture, shown at the shape of a 4:3 monitor.
// Front ends that draw the screen themselves (the window, the web page)
// only scale and show this picture.
#pragma once

#include <cstdint>
#include <vector>

#include "console/pc/blink.h"
#include "console/pc/palette.h"
#include "console/raster/font.h"
#include "console/screen.h"

namespace crawlie {

inline constexpr int kCellPixels = 8;
inline constexpr int kPictureWidth = kColumns * kCellPixels;  // 320
inline constexpr int kPictureHeight = kRows * kCellPixels;    // 200

// Pixels as 0xRRGGBB, row by row from the top left.
struct Picture {
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(kPictureWidth * kPictureHeight, 0);
    std::uint32_t at(int x, int y) const { return pixels[y * kPictureWidth + x]; }
};

// Draws the screen. A cell with attribute bit 7 shows its foreground only
// while `blinkShowsForeground`, else all background.
void rasterise(const ScreenGrid& screen, const FontGlyphs& font, bool blinkShowsForeground,
               Picture& out);

// Draws one cell (row 1-25, column 1-40) of `out` afresh, as `rasterise`
// would: a front end that knows which cells changed redraws only those.
void rasteriseCell(const ScreenGrid& screen, const FontGlyphs& font, bool blinkShowsForeground,
                   int row, int column, Picture& out);

// The cells whose picture differs between `shown`, drawn in blink phase
// `shownPhase`, and `wanted` in phase `phase`: those that changed, and the
// blinking ones when the phase did. Each is (row - 1) * 40 + column - 1, in
// order; `cells` is cleared first.
void findChangedCells(const ScreenGrid& wanted, bool phase, const ScreenGrid& shown,
                      bool shownPhase, std::vector<int>& cells);

// A run of cells side by side in one row (row 0-24, columns 0-39, first to
// last): what a front end puts on its canvas as one rectangle.
struct CellRun {
    int row;
    int first;
    int last;
    bool operator==(const CellRun&) const = default;
};

// The changed cells (in order, as findChangedCells gives them) as runs;
// `runs` is cleared first.
void cellRuns(const std::vector<int>& cells, std::vector<CellRun>& runs);

}  // namespace crawlie
