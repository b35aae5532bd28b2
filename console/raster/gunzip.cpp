// Unpacking gzip through zlib.
#include "console/raster/gunzip.h"

#include <zlib.h>

namespace crawlie {

// Inflates in 16 KB chunks into a growing vector, and hands it over only if zlib reached the
// stream's end.
std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t> packed,
                                                std::size_t most) {
    z_stream z{};
    // 15 is the largest window; the added 16 makes zlib expect gzip's header and trailer.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    std::vector<std::uint8_t> out;
    int status = Z_OK;
    while (status == Z_OK && out.size() < most) {
        std::uint8_t chunk[16384];
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
    }
    inflateEnd(&z);
    // A stream still unfinished when the loop stops at the limit leaves Z_OK here, so it is
    // refused too.
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace crawlie
