// The glyphs the PC's 8 x 8 character cells are drawn with, read from a
// console font (PSF version 1 with a Unicode table) and arranged by the
// game's glyph codes: each code goes through its Unicode character to the
// font's glyph.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crawlie {

// The font the picture is drawn with, and the Debian package it comes in.
inline constexpr const char* kFontPath = "/usr/share/consolefonts/FullGreek-VGA8.psf.gz";
inline constexpr const char* kFontPackage = "console-setup-linux";

// Eight rows of eight pixels, the leftmost pixel in the top bit.
using GlyphRows = std::array<std::uint8_t, 8>;

struct FontGlyphs {
    // The picture of every glyph code 0-255.
    std::array<GlyphRows, 256> byCode{};
    // Codes the font has no glyph for; they show `kStandIn`.
    std::vector<std::uint8_t> missing;
};

// What a code without a glyph shows: a hollow box, never a blank.
inline constexpr GlyphRows kStandIn = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};

// A font, or why there is none (a text fit for one line on stderr).
struct FontLoad {
    std::optional<FontGlyphs> font;
    std::string error;
};

// From a file; a missing file's error names the package to install.
FontLoad loadFont(const std::string& path = kFontPath);

// From the bytes of the file already in memory, gzip-compressed or not.
// The box glyphs that mix single and double lines are drawn from the font's
// plain lines (console/raster/mixed_lines.h), not taken from the font.
FontLoad loadFontFromBytes(std::span<const std::uint8_t> bytes);

// The glyphs as a console font of their own (PSF version 1): the 256 codes'
// glyphs in the order of the codes, each with its one Unicode character and
// a code the font lacks with none, which loadFontFromBytes reads back as
// `font`. It holds no glyph the game never draws.
std::vector<std::uint8_t> codeOrderedFont(const FontGlyphs& font);

// The codes 0-255 the font lacks, listed as "codes 1, 7" (empty when none).
std::string describeMissing(const FontGlyphs& font);

}  // namespace crawlie
