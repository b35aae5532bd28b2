// The picture of a game held while the player looked away: the screen as it
// stood, dimmed, with one line over it saying how to go on. Both the window
// and the page show it; the game's own cells are never written.
#pragma once

#include <string_view>

#include "console/raster/raster.h"

namespace crawlie {

inline constexpr std::string_view kHeldNotice = "Held - press a key or tap to go on";

// The notice's row, and its colours: bright white on blue, across the screen.
inline constexpr int kHeldNoticeRow = 13;
inline constexpr int kHeldNoticeForeground = 15, kHeldNoticeBackground = 1;

// Draws `screen` dimmed (blinking cells in their shown phase, so the held
// picture stands still) and the notice over it.
void drawHeldPicture(const ScreenGrid& screen, const FontGlyphs& font, Picture& out);

}  // namespace crawlie
