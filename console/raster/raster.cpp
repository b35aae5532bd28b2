// Drawing the cells into the picture, eight pixels a row of each glyph.
#include "console/raster/raster.h"

namespace crawlie {

void rasterise(const ScreenGrid& screen, const FontGlyphs& font, bool blinkShowsForeground,
               bool blanked, Picture& out) {
    out.pixels.assign(kPictureWidth * kPictureHeight, kPalette[0]);
    if (blanked) return;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            Cell cell = screen.cells[row][column];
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
}

bool anyBlinkingCell(const ScreenGrid& screen) {
    for (const auto& line : screen.cells)
        for (Cell cell : line)
            if (cell.attribute & 128) return true;
    return false;
}

}  // namespace crawlie
