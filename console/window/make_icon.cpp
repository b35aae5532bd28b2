// Writes the game's icon as a PNG file at build time:
//   crawlie_icon SIZE OUTPUT.png
#include <cstdio>
#include <cstdlib>

#include "console/raster/icon.h"
#include "console/raster/png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crawlie_icon SIZE OUTPUT.png\n");
        return 2;
    }
    int size = std::atoi(argv[1]);
    crawlie::FontLoad font = crawlie::loadFont();
    if (!font.font) {
        std::fprintf(stderr, "crawlie_icon: %s\n", font.error.c_str());
        return 1;
    }
    if (size < 16 ||
        !crawlie::writePng(argv[2], size, size, crawlie::iconPixels(*font.font, size))) {
        std::fprintf(stderr, "crawlie_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
