// The page carries its console font unpacked and has no zlib: a packed font
// would read as damaged rather than fail to link.
#include "console/raster/gunzip.h"

namespace crawlie {

std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t>, std::size_t) {
    return std::nullopt;
}

}  // namespace crawlie
