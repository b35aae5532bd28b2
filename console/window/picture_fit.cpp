// The picture's place and its sampling in the window.
#include "console/window/picture_fit.h"

#include <algorithm>

namespace crawlie {

PictureFit fitPicture(int windowWidth, int windowHeight) {
    PictureFit fit;
    if (windowWidth <= 0 || windowHeight <= 0) return fit;
    if (windowWidth * 3 <= windowHeight * 4) {
        fit.width = windowWidth;
        fit.height = windowWidth * 3 / 4;
    } else {
        fit.height = windowHeight;
        fit.width = windowHeight * 4 / 3;
    }
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

// Window pixel i covers [i, i + 1) of the shown side, which is
// [i * pixels, (i + 1) * pixels) in units of 1 / shown of a picture pixel.
Samples sampleAlong(int shown, int pixels) {
    Samples s;
    s.first.resize(shown);
    s.second.resize(shown);
    s.weight.resize(shown);
    s.from.assign(pixels, shown);
    s.to.assign(pixels, 0);
    for (int i = 0; i < shown; ++i) {
        long start = static_cast<long>(i) * pixels, end = start + pixels;
        int a = static_cast<int>(start / shown);
        int b = static_cast<int>((end - 1) / shown);
        int weight = 0;
        if (shown < pixels) {
            b = a;
        } else if (b != a) {
            weight = static_cast<int>((end - static_cast<long>(b) * shown) * 256 / pixels);
            if (weight == 0) b = a;  // a sliver too thin to show
        }
        s.first[i] = a;
        s.second[i] = b;
        s.weight[i] = weight;
        for (int p : {a, b}) {
            s.from[p] = std::min(s.from[p], i);
            s.to[p] = std::max(s.to[p], i + 1);
        }
    }
    // Shrunk, some picture pixels are shown by no window pixel: theirs is
    // the empty range where the next shown one begins, so that a run of
    // picture pixels still finds all the window pixels that show it.
    int next = shown;
    for (int p = pixels - 1; p >= 0; --p) {
        if (s.from[p] >= s.to[p])
            s.from[p] = s.to[p] = next;
        else
            next = s.from[p];
    }
    return s;
}

}  // namespace crawlie
