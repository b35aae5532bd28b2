// The console font reader: the real font covers every glyph code, and a
// small font made here shows the layout, the stand-in for codes without a
// glyph, and damaged files.
#include "console/raster/font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "console/pc/cp437.h"

namespace crawlie {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// A 256-glyph font whose glyph g has every row equal to g, drawing these
// characters: glyph 1 "A" (and a combined sequence that must be ignored),
// glyph 2 "█", glyph 3 "☺" and " ", nothing for the rest.
std::vector<std::uint8_t> smallFont() {
    std::vector<std::uint8_t> out = {0x36, 0x04, 0x02, 8};
    for (int g = 0; g < 256; ++g)
        for (int y = 0; y < 8; ++y) out.push_back(static_cast<std::uint8_t>(g));
    for (int g = 0; g < 256; ++g) {
        if (g == 1) {
            put16(out, 'A');
            put16(out, 0xFFFE);
            put16(out, 'B');  // "B" only as part of a sequence
            put16(out, 0x0301);
        }
        if (g == 2) put16(out, 0x2588);
        if (g == 3) {
            put16(out, 0x263A);
            put16(out, ' ');
        }
        put16(out, 0xFFFF);
    }
    return out;
}

std::vector<std::uint8_t> gzipped(const std::vector<std::uint8_t>& raw) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> out(deflateBound(&z, raw.size()) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

GlyphRows rowsOf(std::uint8_t v) {
    GlyphRows r;
    r.fill(v);
    return r;
}

// The font draws the characters of several code pages, not all of the
// PC's: these eleven, none of which the game writes, show the stand-in.
TEST(ConsoleFont, CodesWithoutAGlyphInTheConsoleFont) {
    FontLoad load = loadFont();
    ASSERT_TRUE(load.font) << load.error;
    // "►", "◄", "å", "ì", "Å", "ò", "₧", "⌐", "∞", "∩", "≡"
    EXPECT_EQ(load.font->missing,
              (std::vector<std::uint8_t>{16, 17, 134, 141, 143, 149, 158, 169, 236, 239, 240}))
        << "without a glyph: " << describeMissing(*load.font);
    for (std::uint8_t code : load.font->missing) EXPECT_EQ(load.font->byCode[code], kStandIn);
    // Spot checks of the font's pictures: the solid block, the upper half
    // block, the space, and a letter that is not blank.
    EXPECT_EQ(load.font->byCode[219], rowsOf(0xFF));
    EXPECT_EQ(load.font->byCode[223], (GlyphRows{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(load.font->byCode[32], rowsOf(0));
    EXPECT_NE(load.font->byCode['A'], rowsOf(0));
    EXPECT_NE(load.font->byCode[254], rowsOf(0));
}

// The worm and the title's frame are drawn in double lines: a font that
// shows them as single lines (several console fonts fold the two together)
// would not draw the game's picture.
TEST(ConsoleFont, DoubleLinesAreNotSingleLines) {
    FontLoad load = loadFont();
    ASSERT_TRUE(load.font) << load.error;
    const auto& g = load.font->byCode;
    const std::pair<int, int> doubleAndSingle[] = {
        {186, 179},  // "║" "│"
        {205, 196},  // "═" "─"
        {201, 218},  // "╔" "┌"
        {187, 191},  // "╗" "┐"
        {200, 192},  // "╚" "└"
        {210, 194},  // "╥" "┬"
        {181, 180},  // "╡" "┤"
        {208, 193},  // "╨" "┴"
        {198, 195},  // "╞" "├"
        {30, 24},    // "▲" "↑"
        {31, 25},    // "▼" "↓"
    };
    for (auto [twin, single] : doubleAndSingle) EXPECT_NE(g[twin], g[single]) << twin;
}

TEST(ConsoleFont, EachCodeGoesThroughItsCharacterToTheGlyph) {
    for (const auto& bytes : {smallFont(), gzipped(smallFont())}) {
        FontLoad load = loadFontFromBytes(bytes);
        ASSERT_TRUE(load.font) << load.error;
        const FontGlyphs& font = *load.font;
        EXPECT_EQ(font.byCode['A'], rowsOf(1));
        EXPECT_EQ(font.byCode[219], rowsOf(2));  // "█"
        EXPECT_EQ(font.byCode[1], rowsOf(3));    // "☺"
        EXPECT_EQ(font.byCode[32], rowsOf(3));
        EXPECT_EQ(font.byCode[0], rowsOf(3));    // code 0 shows as a blank
        EXPECT_EQ(font.byCode[255], rowsOf(3));  // the no-break space as a space
        // "B" is drawn only inside a sequence: the font has no glyph for it.
        EXPECT_EQ(font.byCode['B'], kStandIn);
        EXPECT_EQ(font.missing.size(), 256u - 6u);
        EXPECT_EQ(describeMissing(font).substr(0, 15), "codes 2, 3, 4, ");
    }
}

// The glyphs written as a font of their own, in the order of the codes, read
// back as the same glyphs, codes without a glyph included; of the console
// font it keeps the 256 glyphs and one character each, nothing more.
TEST(ConsoleFont, CodeOrderedFontReadsBackAsTheSameGlyphs) {
    FontLoad console = loadFont();
    ASSERT_TRUE(console.font) << console.error;
    FontLoad small = loadFontFromBytes(smallFont());
    ASSERT_TRUE(small.font) << small.error;
    for (const FontGlyphs* glyphs : {&*console.font, &*small.font}) {
        std::vector<std::uint8_t> bytes = codeOrderedFont(*glyphs);
        FontLoad again = loadFontFromBytes(bytes);
        ASSERT_TRUE(again.font) << again.error;
        EXPECT_EQ(again.font->byCode, glyphs->byCode);
        EXPECT_EQ(again.font->missing, glyphs->missing);
        // The header, 256 glyphs of 8 rows, and for each code its end
        // marker with its character before it (none for a missing code).
        EXPECT_EQ(bytes.size(), 4 + 256 * 8 + 256 * 2 + (256 - glyphs->missing.size()) * 2);
    }
}

TEST(ConsoleFont, MissingFileNamesThePackage) {
    FontLoad load = loadFont("/nonexistent/FullGreek-VGA8.psf.gz");
    EXPECT_FALSE(load.font);
    EXPECT_NE(load.error.find("console-setup-linux"), std::string::npos) << load.error;
    EXPECT_EQ(load.error.find('\n'), std::string::npos);
}

TEST(ConsoleFont, DamagedFontsAreRefusedWithAReason) {
    std::vector<std::uint8_t> good = smallFont();
    std::vector<std::uint8_t> packed = gzipped(good);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"wrong magic", {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}},
        {"no table", {0x36, 0x04, 0x00, 8}},
        {"16 rows", {0x36, 0x04, 0x02, 16}},
        {"glyphs cut short", {good.begin(), good.begin() + 1000}},
        {"table cut short", {good.begin(), good.end() - 3}},
        {"gzip cut short", {packed.begin(), packed.begin() + packed.size() / 2}},
        {"gzip garbage", {0x1F, 0x8B, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        FontLoad load = loadFontFromBytes(c.bytes);
        EXPECT_FALSE(load.font) << c.what;
        EXPECT_FALSE(load.error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace crawlie
