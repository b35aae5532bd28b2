// Reseeding the food's generator from a real number.
#include "console/random.h"

#include <bit>

namespace crawlie {

void RandomGenerator::seed(double n) {
    auto bits = std::bit_cast<std::uint64_t>(n);
    auto upper = static_cast<std::uint32_t>(bits >> 32);
    std::uint32_t mixed = (upper >> 16) ^ (upper & 0xFFFF);
    state = (mixed << 8) | (state & 0xFF);
}

}  // namespace crawlie
