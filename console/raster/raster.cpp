// Drawing the cells into the picture, eight pixels a row of each glyph.
#include "console/raster/raster.h"

namespace crawlie {

namespace {

// Turns cells of glyph and attribute into pixels, and works out how little of the picture needs
// redrawing. The full pass and the one-cell pass share the same cell drawing, which counts rows
// and columns from 0 and relies on its caller to have sized the picture. A front end can compare
// two screens, redraw the cells that differ and join them into runs.
void drawCell(Cell cell, const FontGlyphs& font, bool blinkShowsForeground, int row, int column,
              Picture& out) {
    // The mask keeps bit 7, the blink, out of the colour: attribute 0x9E gives background 1 and
    // foreground 14.
    std::uint32_t background = kPalette[(cell.attribute >> 4) & 7];
    bool hidden = (cell.attribute & 128) && !blinkShowsForeground;
    std::uint32_t foreground = hidden ? background : kPalette[cell.attribute & 15];
    const GlyphRows& glyph = font.byCode[cell.glyph];
    for (int y = 0; y < kCellPixels; ++y) {
        std::uint32_t* line =
            &out.pixels[(row * kCellPixels + y) * kPictureWidth + column * kCellPixels];
        for (int x = 0; x < kCellPixels; ++x)
            line[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
    }
}

}  // namespace

void rasterise(const ScreenGrid& screen, const FontGlyphs& font, bool blinkShowsForeground,
               Picture& out) {
    out.pixels.resize(kPictureWidth * kPictureHeight);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            drawCell(screen.cells[row][column], font, blinkShowsForeground, row, column, out);
}

void rasteriseCell(const ScreenGrid& screen, const FontGlyphs& font, bool blinkShowsForeground,
                   int row, int column, Picture& out) {
    out.pixels.resize(kPictureWidth * kPictureHeight);
    // The caller's row and column count from 1, drawCell's from 0.
    drawCell(screen.at(row, column), font, blinkShowsForeground, row - 1, column - 1, out);
}

void findChangedCells(const ScreenGrid& wanted, bool phase, const ScreenGrid& shown,
                      bool shownPhase, std::vector<int>& cells) {
    cells.clear();
    for (int i = 0; i < kRows * kColumns; ++i) {
        Cell want = wanted.cells[i / kColumns][i % kColumns];
        Cell had = shown.cells[i / kColumns][i % kColumns];
        bool blinks = (want.attribute & 128) && phase != shownPhase;
        if (!(want == had) || blinks) cells.push_back(i);
    }
}

void cellRuns(const std::vector<int>& cells, std::vector<CellRun>& runs) {
    runs.clear();
    for (int i : cells) {
        int row = i / kColumns, column = i % kColumns;
        // Both tests are needed: cells 5 and 46 are columns 5 and 6, but of rows 0 and 1, so they
        // stay apart.
        if (!runs.empty() && runs.back().row == row && runs.back().last == column - 1)
            runs.back().last = column;
        else
            runs.push_back(CellRun{row, column, column});
    }
}

}  // namespace crawlie
