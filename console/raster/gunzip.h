// Unpacking a gzip'd console font. The programs unpack through zlib; the web
// page carries its font unpacked and has no zlib, so its build gives an
// unpacker that refuses (console/web/no_gzip.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace crawlie {

// The unpacked bytes, or nullopt when they do not unpack whole within `most`.
std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t> packed,
                                                std::size_t most);

}  // namespace crawlie
