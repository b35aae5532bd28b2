// Screenshots of the window under a virtual X server: `xwd`'s dump of a
// window read back as 0xRRGGBB pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crawlie {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An XWD file (true colour, as a 24-bit virtual screen writes it).
std::optional<Screenshot> readXwd(const std::string& bytes);

}  // namespace crawlie
