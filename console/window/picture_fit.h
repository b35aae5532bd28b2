// Where the 320 x 200 picture lands in a window of any size, and how its
// pixels are scaled there: the largest 4:3 rectangle that fits, centred
// with black around it; each pixel first grows by a whole number, so the
// glyphs stay sharp, and only the rest of the stretch to 4:3 blends the
// edges between neighbouring pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace crawlie {

struct PictureFit {
    int x = 0, y = 0;           // top left of the picture in the window
    int width = 0, height = 0;  // the 4:3 rectangle; 0 x 0 when nothing fits
    int factor = 1;             // the whole-number growth before the stretch
    bool operator==(const PictureFit&) const = default;
};

PictureFit fitPicture(int windowWidth, int windowHeight);

// For each window pixel along one side of the picture, the two picture
// pixels it shows and how much of the second (0-256).
struct Samples {
    std::vector<int> first, second, weight;
    // The window pixels (relative to the picture's edge) that show picture
    // pixel p at all: [from[p], to[p]).
    std::vector<int> from, to;
};

// `shown` window pixels showing `pixels` picture pixels, grown by `factor`.
Samples sampleAlong(int shown, int pixels, int factor);

}  // namespace crawlie
