// Reading the console font: unpacked if gzip'd, then the PSF version 1
// layout (a 4-byte header, the glyph bitmaps, then for each glyph the
// Unicode characters it draws).
#include "console/raster/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "console/pc/cp437.h"
#include "console/raster/gunzip.h"
#include "console/raster/mixed_lines.h"

namespace crawlie {
namespace {

constexpr std::uint8_t kPsfMagic[2] = {0x36, 0x04};
constexpr std::uint8_t kModeHas512 = 0x01;
constexpr std::uint8_t kModeHasTable = 0x02;
constexpr std::uint16_t kSequenceStart = 0xFFFE;
constexpr std::uint16_t kGlyphEnd = 0xFFFF;
// A console font is a few kilobytes; anything far larger is not one.
constexpr std::size_t kLargestFont = 1 << 20;

FontLoad failure(std::string why) { return FontLoad{std::nullopt, std::move(why)}; }

bool isGzip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

}  // namespace

FontLoad loadFontFromBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> unpacked;
    if (isGzip(bytes)) {
        auto out = gunzip(bytes, kLargestFont);
        if (!out) return failure("the console font is damaged (its compression does not unpack)");
        unpacked = std::move(*out);
        bytes = unpacked;
    }
    if (bytes.size() < 4 || bytes[0] != kPsfMagic[0] || bytes[1] != kPsfMagic[1])
        return failure("the console font is not a PSF version 1 font");
    std::uint8_t mode = bytes[2];
    std::size_t height = bytes[3];
    if (height != 8) return failure("the console font does not have 8 x 8 glyphs");
    std::size_t count = (mode & kModeHas512) ? 512 : 256;
    if (!(mode & kModeHasTable)) return failure("the console font has no Unicode table");
    std::size_t tableAt = 4 + count * height;
    if (bytes.size() < tableAt) return failure("the console font is cut short");

    // Each glyph's list of characters ends with 0xFFFF; the sequences of
    // combined characters after 0xFFFE are of no use for single cells.
    std::unordered_map<char32_t, std::size_t> glyphOf;
    std::size_t glyph = 0;
    bool inSequence = false;
    for (std::size_t at = tableAt; at + 1 < bytes.size() && glyph < count; at += 2) {
        std::uint16_t value = bytes[at] | (bytes[at + 1] << 8);
        if (value == kGlyphEnd) {
            ++glyph;
            inSequence = false;
        } else if (value == kSequenceStart) {
            inSequence = true;
        } else if (!inSequence) {
            glyphOf.emplace(value, glyph);
        }
    }
    if (glyph < count) return failure("the console font's Unicode table is cut short");

    FontGlyphs font;
    for (int code = 0; code < 256; ++code) {
        char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
        auto found = glyphOf.find(ch);
        // A no-break space looks like a space where a font draws only one.
        if (found == glyphOf.end() && ch == U'\u00A0') found = glyphOf.find(U' ');
        if (found == glyphOf.end()) {
            font.byCode[code] = kStandIn;
            font.missing.push_back(static_cast<std::uint8_t>(code));
            continue;
        }
        const std::uint8_t* rows = bytes.data() + 4 + found->second * height;
        std::copy(rows, rows + 8, font.byCode[code].begin());
    }
    // The font's own mixed glyphs may have thinner strokes, off the columns
    // of its ║ and │ (the worm's head would not meet its body).
    drawMixedLines(font);
    return FontLoad{std::move(font), ""};
}

FontLoad loadFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failure("the console font " + path + " is missing; install Debian's " +
                       kFontPackage + " package");
    std::vector<std::uint8_t> bytes;
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kLargestFont)
            return failure("the console font " + path + " is too large");
    }
    return loadFontFromBytes(bytes);
}

std::vector<std::uint8_t> codeOrderedFont(const FontGlyphs& font) {
    std::vector<std::uint8_t> out = {kPsfMagic[0], kPsfMagic[1], kModeHasTable, 8};
    for (const GlyphRows& rows : font.byCode) out.insert(out.end(), rows.begin(), rows.end());
    auto put16 = [&out](char32_t value) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    for (int code = 0; code < 256; ++code) {
        bool missing = std::find(font.missing.begin(), font.missing.end(), code) != font.missing.end();
        if (!missing) put16(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        put16(kGlyphEnd);
    }
    return out;
}

std::string describeMissing(const FontGlyphs& font) {
    std::string text;
    for (std::uint8_t code : font.missing)
        text += (text.empty() ? "codes " : ", ") + std::to_string(code);
    return text;
}

}  // namespace crawlie
