// Reseeding the food's generator from a real number.
#include "console/pc/random.h"

#include <cstring>

namespace crawlie {

void RandomGenerator::seed(double n) {
    // The double's bits (std::bit_cast, which the web build's library lacks).
    std::uint64_t bits;
    std::memcpy(&bits, &n, sizeof bits);
    auto upper = static_cast<std::uint32_t>(bits >> 32);
    std::uint32_t mixed = (upper >> 16) ^ (upper & 0xFFFF);
    state = (mixed << 8) | (state & 0xFF);
}

}  // namespace crawlie
