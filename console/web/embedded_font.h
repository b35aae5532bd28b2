// The console font's file, unpacked and built into the page's program, so
// the page fetches nothing but itself.
#pragma once

#include <cstdint>
#include <span>

namespace crawlie {

std::span<const std::uint8_t> embeddedFont();

}  // namespace crawlie
