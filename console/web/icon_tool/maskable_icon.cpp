// Writes the installed app's maskable icon at build time: the game's icon
// inside the middle of a black square, clear of whatever round or rounded
// mask the phone cuts it with (the circle of 80 % of the width is safe).
//   crawlie_maskable_icon SIZE OUTPUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/raster/icon.h"
#include "console/raster/png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crawlie_maskable_icon SIZE OUTPUT.png\n");
        return 2;
    }
    int size = std::atoi(argv[1]);
    crawlie::FontLoad font = crawlie::loadFont();
    if (!font.font) {
        std::fprintf(stderr, "crawlie_maskable_icon: %s\n", font.error.c_str());
        return 1;
    }
    // The largest square of whole glyph pixels (a multiple of 32) whose
    // corners lie inside the safe circle: side * sqrt(2) <= 0.8 * size.
    int inner = static_cast<int>(size * 0.8 / 1.41422) / 32 * 32;
    if (inner < 32) {
        std::fprintf(stderr, "crawlie_maskable_icon: %d is too small\n", size);
        return 1;
    }
    std::vector<std::uint32_t> icon = crawlie::iconPixels(*font.font, inner);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0x000000);
    int at = (size - inner) / 2;
    for (int y = 0; y < inner; ++y) {
        for (int x = 0; x < inner; ++x) {
            pixels[static_cast<std::size_t>(at + y) * size + at + x] = icon[static_cast<std::size_t>(y) * inner + x];
        }
    }
    if (!crawlie::writePng(argv[2], size, size, pixels)) {
        std::fprintf(stderr, "crawlie_maskable_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
