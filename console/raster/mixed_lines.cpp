// Composing a mixed box glyph from its arms: which of up, down, left and
// right it has, each drawn with the strokes of the font's plain lines.
#include "console/raster/mixed_lines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/pc/cp437.h"

namespace crawlie {
namespace {

// A run of pixels across a glyph, first to last inclusive; empty when
// first > last.
struct Band {
    int first, last;
};

struct MixedGlyph {
    char32_t ch;
    bool up, down, left, right;
    bool doubleVertical;  // else the horizontal arms are the double ones
};

constexpr MixedGlyph kMixedGlyphs[] = {
    {U'╒', false, true, false, true, false}, {U'╓', false, true, false, true, true},
    {U'╕', false, true, true, false, false}, {U'╖', false, true, true, false, true},
    {U'╘', true, false, false, true, false}, {U'╙', true, false, false, true, true},
    {U'╛', true, false, true, false, false}, {U'╜', true, false, true, false, true},
    {U'╞', true, true, false, true, false},  {U'╟', true, true, false, true, true},
    {U'╡', true, true, true, false, false},  {U'╢', true, true, true, false, true},
    {U'╤', false, true, true, true, false},  {U'╥', false, true, true, true, true},
    {U'╧', true, false, true, true, false},  {U'╨', true, false, true, true, true},
    {U'╪', true, true, true, true, false},   {U'╫', true, true, true, true, true},
};

constexpr int kLast = 7;  // the last pixel of a glyph's eight, across or down

bool lit(std::uint8_t row, int x) { return row & (0x80 >> x); }

// The runs of lit pixels along a line of eight.
std::vector<Band> runs(auto isLit) {
    std::vector<Band> found;
    for (int at = 0; at <= kLast; ++at) {
        if (!isLit(at)) continue;
        if (!found.empty() && found.back().last == at - 1)
            found.back().last = at;
        else
            found.push_back({at, at});
    }
    return found;
}

// The columns of a vertical line that runs the glyph's full height the
// same on every row, or nothing.
std::optional<std::vector<Band>> verticalStrokes(const GlyphRows& g) {
    if (std::any_of(g.begin(), g.end(), [&](std::uint8_t row) { return row != g[0]; }))
        return std::nullopt;
    return runs([&](int x) { return lit(g[0], x); });
}

// The rows of a horizontal line that runs the glyph's full width, or
// nothing.
std::optional<std::vector<Band>> horizontalStrokes(const GlyphRows& g) {
    if (std::any_of(g.begin(), g.end(), [](std::uint8_t row) { return row != 0 && row != 0xFF; }))
        return std::nullopt;
    return runs([&](int y) { return g[y] == 0xFF; });
}

void fill(GlyphRows& g, Band rows, Band columns) {
    for (int y = rows.first; y <= rows.last; ++y)
        for (int x = columns.first; x <= columns.last; ++x) g[y] |= 0x80 >> x;
}

// Where lines run on through a glyph and an arm meets them from one side
// only, the arm stops at the near line (╟, ╡); anywhere else it reaches
// across both (╖, ╥, ╫), as the PC's glyphs are drawn.

// Two vertical strokes `a` (left) and `b`, a single horizontal `h`.
GlyphRows doubleVertical(const MixedGlyph& m, Band a, Band b, Band h) {
    GlyphRows g{};
    for (Band stroke : {a, b}) {
        if (m.up) fill(g, {0, h.first - 1}, stroke);
        if (m.down) fill(g, {h.last + 1, kLast}, stroke);
        if (m.up && m.down) fill(g, h, stroke);
    }
    bool runOn = m.up && m.down;
    if (m.left) fill(g, h, {0, runOn && !m.right ? a.last : b.last});
    if (m.right) fill(g, h, {runOn && !m.left ? b.first : a.first, kLast});
    return g;
}

// One vertical stroke `s`, two horizontal ones `t` (upper) and `u`.
GlyphRows doubleHorizontal(const MixedGlyph& m, Band s, Band t, Band u) {
    GlyphRows g{};
    for (Band stroke : {t, u}) {
        if (m.left) fill(g, stroke, {0, s.last});
        if (m.right) fill(g, stroke, {s.first, kLast});
    }
    bool runOn = m.left && m.right;
    if (m.up) fill(g, {0, runOn && !m.down ? t.first - 1 : u.last}, s);
    if (m.down) fill(g, {runOn && !m.up ? u.last + 1 : t.first, kLast}, s);
    return g;
}

}  // namespace

void drawMixedLines(FontGlyphs& font) {
    auto glyphOf = [&](char32_t ch) -> GlyphRows& { return font.byCode[unicodeToCp437(ch)]; };
    auto doubleColumns = verticalStrokes(glyphOf(U'║'));
    auto singleColumns = verticalStrokes(glyphOf(U'│'));
    auto doubleRows = horizontalStrokes(glyphOf(U'═'));
    auto singleRows = horizontalStrokes(glyphOf(U'─'));
    auto exactly = [](const auto& strokes, std::size_t count) {
        return strokes && strokes->size() == count;
    };
    if (!exactly(doubleColumns, 2) || !exactly(singleColumns, 1) || !exactly(doubleRows, 2) ||
        !exactly(singleRows, 1))
        return;
    Band a = (*doubleColumns)[0], b = (*doubleColumns)[1], s = (*singleColumns)[0];
    Band t = (*doubleRows)[0], u = (*doubleRows)[1], h = (*singleRows)[0];

    for (const MixedGlyph& m : kMixedGlyphs) {
        std::uint8_t code = unicodeToCp437(m.ch);
        font.byCode[code] =
            m.doubleVertical ? doubleVertical(m, a, b, h) : doubleHorizontal(m, s, t, u);
        std::erase(font.missing, code);
    }
}

}  // namespace crawlie
