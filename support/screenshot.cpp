// The XWD layout: a header of big-endian 32-bit fields, the window's name,
// the colour map, then the pixels in the header's byte order.
#include "support/screenshot.h"

#include <bit>

namespace crawlie {
namespace {

// Each value is a field's place in 32-bit words, so field n starts at byte 4n and the order must
// stay. kFields covers five more words after kColours.
enum Field {
    kHeaderSize,
    kVersion,
    kFormat,
    kDepth,
    kWidth,
    kHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitOrder,
    kPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kMapEntries,
    kColours,
    kFields = 25
};

// The casts to unsigned bytes keep a char of 0x80 or more from spreading its sign over the higher
// bytes.
std::uint32_t big32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Brings a channel of any width to 8 bits: a full five-bit channel, 31, becomes 31 << 3 = 248. A
// zero mask leaves early, as its 32 trailing zeros would be too far to shift.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    std::uint32_t v = (pixel & mask) >> std::countr_zero(mask);
    int bits = std::popcount(mask);
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

}  // namespace

std::optional<Screenshot> readXwd(const std::string& bytes) {
    if (bytes.size() < kFields * 4) return std::nullopt;
    std::uint32_t h[kFields];
    for (int i = 0; i < kFields; ++i) h[i] = big32(bytes, i * 4);
    if (h[kVersion] != 7 || h[kFormat] != 2 || (h[kBitsPerPixel] != 32 && h[kBitsPerPixel] != 24))
        return std::nullopt;
    // The header size already includes the window's name; each colour map entry takes 12 bytes.
    std::size_t at = h[kHeaderSize] + static_cast<std::size_t>(h[kColours]) * 12;
    std::size_t perPixel = h[kBitsPerPixel] / 8;
    if (bytes.size() < at + static_cast<std::size_t>(h[kBytesPerLine]) * h[kHeight])
        return std::nullopt;
    Screenshot shot;
    shot.width = static_cast<int>(h[kWidth]);
    shot.height = static_cast<int>(h[kHeight]);
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    bool msbFirst = h[kByteOrder] == 1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            // Rows are stepped by the header's line length, which may include padding after the
            // last pixel.
            std::size_t p = at + static_cast<std::size_t>(y) * h[kBytesPerLine] + x * perPixel;
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < perPixel; ++k) {
                std::uint32_t byte = std::uint8_t(bytes[p + k]);
                // Bytes 12 34 56 (hex) become 0x123456 with the high byte first, else 0x563412.
                v |= msbFirst ? byte << (8 * (perPixel - 1 - k)) : byte << (8 * k);
            }
            shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
                (channel(v, h[kRedMask]) << 16) | (channel(v, h[kGreenMask]) << 8) |
                channel(v, h[kBlueMask]);
        }
    return shot;
}

}  // namespace crawlie
