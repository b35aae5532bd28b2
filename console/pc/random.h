// The food's pseudo-random generator: a 24-bit linear congruential state.
#pragma once

#include <cstdint>

namespace crawlie {

struct RandomGenerator {
    std::uint32_t state = 327680;

    // A real in [0, 1).
    double unit() {
        state =
            static_cast<std::uint32_t>((std::uint64_t{state} * 16598013u + 12820163u) & 0xFFFFFF);
        return state / 16777216.0;
    }

    // The two 16-bit words of the upper half of n as a double, XORed,
    // replace bits 8-23 of the state; bits 0-7 stay.
    void seed(double n);
};

}  // namespace crawlie
