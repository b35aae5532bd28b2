// Writing a picture as a PNG file (8-bit RGB, compressed with zlib): the
// icon the build makes, and screenshots the tests keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crawlie {

// `pixels` are 0xRRGGBB, row by row. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels);

}  // namespace crawlie
