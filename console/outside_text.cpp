// Control characters in outside text, shown rather than sent.
#include "console/outside_text.h"

#include <string>

namespace crawlie {
namespace {

std::string escaped(unsigned char byte) {
    switch (byte) {
        case 0x1b:
            return "\\e";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default: {
            // By hand rather than through printf, whose formatting would
            // weigh on the web page's download.
            const char* digits = "0123456789ABCDEF";
            return std::string{'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        }
    }
}

// The length of the printable UTF-8 character at the start of `text`, or 0
// for a byte that is none (a C1 control such as U+009B, CSI, among them).
std::size_t printableCharacter(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0                 ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 0;
    if (length == 0 || text.size() < length) return 0;
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    bool shortest = point >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
    bool valid = shortest && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    return valid && point >= 0xA0 ? length : 0;
}

}  // namespace

std::string visibleText(std::string_view text, std::size_t most) {
    bool cut = text.size() > most;
    if (cut) text = text.substr(0, most);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
        } else if (std::size_t n = byte >= 0x80 ? printableCharacter(text.substr(i)) : 0) {
            out.append(text, i, n);
            i += n;
        } else {
            out += escaped(byte);
            ++i;
        }
    }
    return cut ? out + "..." : out;
}

}  // namespace crawlie
