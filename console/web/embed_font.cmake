# Writes the unpacked console font as a C++ source: cmake -DFONT=... -DOUT=... -P
file(READ "${FONT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.new" "// Generated from the console font at build time.
#include \"console/web/embedded_font.h\"

namespace crawlie {

namespace {
const std::uint8_t kFont[${size}] = {
    ${bytes}
};
}  // namespace

std::span<const std::uint8_t> embeddedFont() { return kFont; }

}  // namespace crawlie
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
