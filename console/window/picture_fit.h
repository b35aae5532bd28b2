// Where the 320 x 200 picture lands in a window of any size, and how its
// pixels are scaled there: the largest 4:3 rectangle that fits, centred
// with black around it. A picture pixel covers a whole number of window
// pixels or a little more (3.6 rows at 720 high); the window pixels inside
// it show it exactly, and the one window pixel on the edge between two
// mixes them by how much of it each covers. So the glyphs stay sharp at
// any size, and the rows stay even.
#pragma once

#include <cstdint>
#include <vector>

namespace crawlie {

struct PictureFit {
    int x = 0, y = 0;           // top left of the picture in the window
    int width = 0, height = 0;  // the 4:3 rectangle; 0 x 0 when nothing fits
    bool operator==(const PictureFit&) const = default;
};

PictureFit fitPicture(int windowWidth, int windowHeight);

// For each window pixel along one side of the picture, the two picture
// pixels it shows and how much of the second (0-256).
struct Samples {
    std::vector<int> first, second, weight;
    // The window pixels (relative to the picture's edge) that show picture
    // pixel p at all: [from[p], to[p]), empty for a pixel that none shows.
    // Picture pixels [p, q) are shown by window pixels [from[p], to[q - 1]).
    std::vector<int> from, to;
};

// `shown` window pixels showing `pixels` picture pixels. Shrunk below its
// size, each window pixel shows the picture pixel at its start.
Samples sampleAlong(int shown, int pixels);

}  // namespace crawlie
