// Writes the page's font at build time: the console font cut down to the
// glyphs of the game's 256 codes (codeOrderedFont), so that the page
// carries no glyph it never shows. The font written must draw every code
// as the console font does, or nothing is written.
//   crawlie_page_font CONSOLE_FONT OUTPUT.psf
#include <cstdio>
#include <fstream>

#include "console/raster/font.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crawlie_page_font CONSOLE_FONT OUTPUT.psf\n");
        return 2;
    }
    crawlie::FontLoad console = crawlie::loadFont(argv[1]);
    if (!console.font) {
        std::fprintf(stderr, "crawlie_page_font: %s\n", console.error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> font = crawlie::codeOrderedFont(*console.font);
    crawlie::FontLoad page = crawlie::loadFontFromBytes(font);
    if (!page.font || page.font->byCode != console.font->byCode ||
        page.font->missing != console.font->missing) {
        std::fprintf(stderr, "crawlie_page_font: the page's font would not draw as %s does\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    if (!out) {
        std::fprintf(stderr, "crawlie_page_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
