// The held picture: the rasteriser's picture at half brightness, then the
// notice's row drawn afresh from a screen of its own.
#include "console/raster/held_picture.h"

#include "console/pc/cp437.h"

namespace crawlie {

void drawHeldPicture(const ScreenGrid& screen, const FontGlyphs& font, Picture& out) {
    rasterise(screen, font, true, out);
    for (std::uint32_t& pixel : out.pixels) pixel = (pixel >> 1) & 0x7F7F7F;

    ScreenGrid notice;
    std::uint8_t colour = attributeOf(kHeldNoticeForeground, kHeldNoticeBackground);
    for (Cell& cell : notice.cells[kHeldNoticeRow - 1]) cell = Cell{32, colour};
    std::vector<std::uint8_t> glyphs = textToGlyphs(kHeldNotice);
    int column = (kColumns - static_cast<int>(glyphs.size())) / 2 + 1;
    for (std::uint8_t glyph : glyphs) notice.at(kHeldNoticeRow, column++) = Cell{glyph, colour};
    for (int c = 1; c <= kColumns; ++c)
        rasteriseCell(notice, font, true, kHeldNoticeRow, c, out);
}

}  // namespace crawlie
