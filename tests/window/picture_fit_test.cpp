// Where the picture lands in windows of many shapes, and how its pixels are
// sampled: sharp inside each picture pixel, one mixed window pixel at most
// on each edge, mixed by coverage, and no gaps.
#include "console/window/picture_fit.h"

#include <gtest/gtest.h>

namespace crawlie {
namespace {

TEST(PictureFit, LargestFourByThreeRectangleCentred) {
    struct Case {
        int width, height;
        PictureFit expected;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},        // the default window
        {320, 240, {0, 0, 320, 240}},        // the smallest
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: black at the sides
        {800, 1000, {0, 200, 800, 600}},     // tall: black above and below
        {1279, 1023, {0, 32, 1279, 959}},
        {200, 100, {33, 0, 133, 100}},  // smaller than the picture: still drawn
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitPicture(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(PictureFit, SharpInsideEachPixelAndMixedByCoverageOnItsEdge) {
    struct Case {
        int shown, pixels;
        int mixed;  // window pixels that mix two picture pixels
    };
    const Case cases[] = {
        {960, 320, 0},     // three window pixels for each picture pixel
        {720, 200, 160},   // 3.6: of every five edges, one falls between window pixels
        {240, 200, 160},   // 1.2
        {1080, 200, 160},  // 5.4
        {959, 320, 318},   // slivers of 1/320 of a window pixel show nothing
        {320, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " showing " << c.pixels);
        Samples s = sampleAlong(c.shown, c.pixels);
        int mixed = 0;
        for (int i = 0; i < c.shown; ++i) {
            // Exact coverage of [i, i + 1) by the picture pixels, in 1/shown.
            double begin = static_cast<double>(i) * c.pixels / c.shown;
            double end = static_cast<double>(i + 1) * c.pixels / c.shown;
            int a = static_cast<int>(begin);
            ASSERT_EQ(s.first[i], a) << i;
            double share = std::max(0.0, (end - (a + 1)) / (end - begin));
            if (s.weight[i] == 0) {
                ASSERT_EQ(s.second[i], a) << i;
                ASSERT_LT(share, 1.0 / 256) << i;
                continue;
            }
            ++mixed;
            ASSERT_EQ(s.second[i], a + 1) << i;
            ASSERT_NEAR(s.weight[i] / 256.0, share, 1.0 / 256) << i;
            if (i > 0 && c.shown >= 2 * c.pixels) {
                ASSERT_EQ(s.weight[i - 1], 0) << "two mixed pixels side by side at " << i;
            }
        }
        EXPECT_EQ(mixed, c.mixed);
        for (int p = 0; p < c.pixels; ++p) {
            ASSERT_LT(s.from[p], s.to[p]) << p;
            if (p > 0) {
                ASSERT_LE(s.from[p], s.to[p - 1]) << "a gap before " << p;
            }
        }
        EXPECT_EQ(s.from[0], 0);
        EXPECT_EQ(s.to[c.pixels - 1], c.shown);
    }
}

// A window below its minimum size (no window manager keeps it there): each
// window pixel shows the picture pixel at its start, and any run of picture
// pixels (a changed cell, the whole picture) finds exactly the window pixels
// that show it, though some picture pixels are shown by none.
TEST(PictureFit, ShrunkShowsThePixelAtEachStart) {
    const std::pair<int, int> cases[] = {{100, 200}, {200, 320}, {150, 200}, {133, 320}, {1, 8}};
    for (auto [shown, pixels] : cases) {
        SCOPED_TRACE(testing::Message() << shown << " showing " << pixels);
        Samples s = sampleAlong(shown, pixels);
        for (int i = 0; i < shown; ++i) {
            ASSERT_EQ(s.first[i], i * pixels / shown) << i;
            ASSERT_EQ(s.second[i], s.first[i]) << i;
            ASSERT_EQ(s.weight[i], 0) << i;
        }
        // showingFrom[p]: the first window pixel that shows p or a later one.
        std::vector<int> showingFrom(pixels + 1, shown);
        for (int i = shown - 1; i >= 0; --i)
            for (int p = 0; p <= s.first[i]; ++p) showingFrom[p] = i;
        for (int p = 0; p < pixels; ++p)
            for (int q = p + 1; q <= pixels; ++q) {
                ASSERT_EQ(s.from[p], showingFrom[p]) << "run " << p << "-" << q;
                ASSERT_EQ(s.to[q - 1], showingFrom[q]) << "run " << p << "-" << q;
            }
    }
}

}  // namespace
}  // namespace crawlie
