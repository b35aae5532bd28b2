// Text builders over UTF-8 texts of screen characters.
#include "console/pc/text.h"

#include <cmath>

#include "console/pc/cp437.h"

namespace crawlie {

// Works on characters, not bytes: what counts, cuts or searches decodes the UTF-8 first, and glyph
// codes become text through charText, so one character may take several bytes.
std::string integerText(long n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

std::string picture7Text(double x) {
    std::string digits = std::to_string(std::llround(x));
    // The field is seven wide, a minus sign included: 1234567 just fits, 12345678 becomes
    // %12345678.
    if (digits.size() > 7) return "%" + digits;
    return std::string(7 - digits.size(), ' ') + digits;
}

std::string repeatGlyph(int n, std::uint8_t code) {
    std::string out;
    for (int i = 0; i < n; ++i) out += charText(code);
    return out;
}

std::string spaces(int n) { return std::string(n > 0 ? n : 0, ' '); }

std::string leftText(std::string_view text, int n) {
    std::string out;
    int count = 0;
    for (char32_t ch : decodeUtf8(text)) {
        if (count++ >= n) break;
        out += encodeUtf8(ch);
    }
    return out;
}

std::string charText(std::uint8_t code) {
    // The explicit length keeps the zero byte, which a C string would end at.
    if (code == 0) return std::string(1, '\0');
    return encodeUtf8(cp437ToUnicode(code));
}

int textLength(std::string_view text) { return static_cast<int>(decodeUtf8(text).size()); }

int findText(std::string_view text, std::string_view part) {
    std::u32string whole = decodeUtf8(text);
    std::u32string piece = decodeUtf8(part);
    std::size_t at = whole.find(piece);
    // The shift to 1-based leaves 0 free for absent; an empty part gives 1.
    return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace crawlie
