// The box glyphs that mix single and double lines (the worm's heads ╥ ╡ ╨ ╞,
// the panel's ╡, and the rest of ╒ ╓ ╕ ╖ ╘ ╙ ╛ ╜ ╟ ╢ ╤ ╧ ╪ ╫), drawn afresh
// from the font's own ║ │ ═ ─ so that they meet the lines beside them.
#pragma once

#include "console/raster/font.h"

namespace crawlie {

// Redraws the mixed glyphs of `font` from its ║ (columns of a double
// vertical), │ (a single one), ═ (rows of a double horizontal) and ─ (a
// single one). A font whose four lines are not plain full-length strokes
// keeps its own mixed glyphs.
void drawMixedLines(FontGlyphs& font);

}  // namespace crawlie
