// The picture's place and its sampling in the window.
#include "console/window/picture_fit.h"

#include <algorithm>
#include <cmath>

#include "console/raster/raster.h"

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
    fit.factor = std::max(1, std::min(fit.width / kPictureWidth, fit.height / kPictureHeight));
    return fit;
}

// Window pixel i covers [i, i + 1) of the shown side; its centre, carried
// back to the grown picture, falls between two grown pixels. Within one
// picture pixel the grown pixels are the same, so only the centres near a
// picture pixel's edge blend two colours.
Samples sampleAlong(int shown, int pixels, int factor) {
    Samples s;
    s.first.resize(shown);
    s.second.resize(shown);
    s.weight.resize(shown);
    s.from.assign(pixels, shown);
    s.to.assign(pixels, 0);
    int grown = pixels * factor;
    for (int i = 0; i < shown; ++i) {
        double at = (i + 0.5) * grown / shown - 0.5;
        at = std::clamp(at, 0.0, grown - 1.0);
        int below = static_cast<int>(std::floor(at));
        int above = std::min(below + 1, grown - 1);
        int weight = static_cast<int>(std::lround((at - below) * 256));
        int a = below / factor, b = above / factor;
        if (a == b || weight == 0) b = a, weight = 0;
        if (weight == 256) a = b, weight = 0;
        s.first[i] = a;
        s.second[i] = b;
        s.weight[i] = weight;
        for (int p : {a, b}) {
            s.from[p] = std::min(s.from[p], i);
            s.to[p] = std::max(s.to[p], i + 1);
        }
    }
    return s;
}

}  // namespace crawlie
