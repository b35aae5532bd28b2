// Turns an `xwd` dump into a PNG file, for looking at the window's
// screenshots:  xwd_to_png IN.xwd OUT.png
#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/raster/png.h"
#include "support/screenshot.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xwd_to_png IN.xwd OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto shot = crawlie::readXwd(bytes.str());
    if (!shot || !crawlie::writePng(argv[2], shot->width, shot->height, shot->pixels)) {
        std::fprintf(stderr, "xwd_to_png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
