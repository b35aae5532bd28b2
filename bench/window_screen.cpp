// Reading cells back from the window's pixels.
#include "bench/window_screen.h"

#include <X11/Xutil.h>

#include <bit>

#include "console/pc/cp437.h"
#include "console/window/picture_fit.h"

namespace crawlie::bench {
namespace {

// Eight rows of eight bits fill the 64 bits exactly, top row highest, so two glyphs share a key
// only if their pictures are the same.
std::uint64_t patternOf(const GlyphRows& rows) {
    std::uint64_t p = 0;
    for (std::uint8_t r : rows) p = (p << 8) | r;
    return p;
}

// Brings a colour channel to 8 bits whatever the visual: mask 0xFF00 takes 0xAB from 0x12AB34,
// while a 5-bit channel's 31 becomes 248.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has 64 trailing zeros, and shifting by that many bits is undefined.
    if (mask == 0) return 0;
    auto v = static_cast<std::uint32_t>((pixel & mask) >> std::countr_zero(mask));
    int bits = std::popcount(mask);
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

}  // namespace

WindowScreen::WindowScreen(const FontGlyphs& font) {
    // Lower codes first: where two codes share a picture, the first stays.
    for (int code = 255; code >= 1; --code)
        byPattern_[patternOf(font.byCode[code])] = cp437ToUnicode(static_cast<std::uint8_t>(code));
    // The console font draws the mixed double and single lines with the
    // single lines' pictures: in the world those are the worm's heads.
    for (std::uint8_t head : {210, 181, 208, 198})
        byPattern_[patternOf(font.byCode[head])] = cp437ToUnicode(head);
}

bool WindowScreen::grab(Display* x, Window window) {
    XWindowAttributes a{};
    // Asking XGetImage for a window that is not viewable is an X error. On each failure here the
    // previous picture stays as it was.
    if (!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(x, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    PictureFit fit = fitPicture(a.width, a.height);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int px = 0; px < kPictureWidth; ++px) {
            // Samples the middle of each scaled pixel, away from its edges: at 960 wide, picture
            // pixel 1 covers 3 to 5 and is read at 4.
            int wx = fit.x + static_cast<int>((px + 0.5) * fit.width / kPictureWidth);
            int wy = fit.y + static_cast<int>((y + 0.5) * fit.height / kPictureHeight);
            unsigned long v = XGetPixel(image, wx, wy);
            picture_.pixels[y * kPictureWidth + px] = (channel(v, image->red_mask) << 16) |
                                                      (channel(v, image->green_mask) << 8) |
                                                      channel(v, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

// Works on the last grab and expects at most two colours in a cell. Rows and columns count from 1,
// so row 23, column 7 starts at pixel (48, 176).
char32_t WindowScreen::glyph(int row, int column) const {
    int x0 = (column - 1) * kCellPixels, y0 = (row - 1) * kCellPixels;
    std::uint32_t first = picture_.at(x0, y0), second = first;
    for (int y = 0; y < kCellPixels; ++y)
        for (int x = 0; x < kCellPixels; ++x)
            if (picture_.at(x0 + x, y0 + y) != first) second = picture_.at(x0 + x, y0 + y);
    if (first == second) return first == 0 ? U' ' : U'█';
    // Black is the background where it shows; else either colour may be.
    for (std::uint32_t foreground : {first == 0 ? second : first, first == 0 ? first : second}) {
        // Bits must lie as in the font's rows: the leftmost pixel is 0x80, the rightmost 0x01.
        GlyphRows rows{};
        for (int y = 0; y < kCellPixels; ++y)
            for (int x = 0; x < kCellPixels; ++x)
                if (picture_.at(x0 + x, y0 + y) == foreground) rows[y] |= 0x80 >> x;
        auto found = byPattern_.find(patternOf(rows));
        if (found != byPattern_.end()) return found->second;
    }
    // A real question mark reads the same as an unknown picture.
    return U'?';
}

// Glyphs outside ASCII take several bytes, so an offset in the text is not always a column.
std::string WindowScreen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) text += encodeUtf8(glyph(row, column));
    return text;
}

// Finds text within one row only; words split over two rows do not match.
bool WindowScreen::shows(const std::string& text) const {
    for (int row = 1; row <= kRows; ++row)
        if (rowText(row).find(text) != std::string::npos) return true;
    return false;
}

// Indexed from 1 like the screen; the panel rows and column 40 are left out.
Field WindowScreen::field() const {
    Field f;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column) f.glyph[row][column] = glyph(row, column);
    return f;
}

}  // namespace crawlie::bench
