// The game's icon, drawn by the rasteriser from a few cells of the screen:
// the worm as the title draws it, green, heading for a food item.
#pragma once

#include <cstdint>
#include <vector>

#include "console/raster/font.h"

namespace crawlie {

// The size the window hands its window manager.
inline constexpr int kIconSize = 64;

// `size` x `size` pixels as 0xRRGGBB, row by row; `size` a multiple of 32
// keeps the glyphs' pixels square and sharp.
std::vector<std::uint32_t> iconPixels(const FontGlyphs& font, int size);

}  // namespace crawlie
