// The PC character set as Unicode, both ways.
#include "console/pc/cp437.h"

#include <array>
#include <vector>

namespace crawlie {
namespace {

// Codes 0-31 and 127 are the PC's picture glyphs, not control codes.
constexpr char32_t kLow[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                               U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                               U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Indexed by code minus 128, so the order must not change: the first entry is code 128 and the
// last, the no-break space, 255.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',     U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',     U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',     U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',     U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',     U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',     U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',     U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',     U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

// Unicode back to glyph codes without a search: the characters of the set
// lie on a few pages of 256 (Latin-1, Greek, the box drawing and so on), so
// a page's number picks its table and the low byte the code.
struct ReverseTable {
    std::array<std::uint8_t, 256> pageOf{};  // 0: no character of the set there
    // Table 0 holds only question marks and serves every page without a character of the set, so a
    // lookup needs no test for a missing page.
    std::vector<std::array<std::uint8_t, 256>> pages{1};

    ReverseTable() {
        pages[0].fill('?');
        // Code 0 looks like a blank but is entered as U+0000, so that a NUL in a text keeps code 0
        // and the space keeps 32.
        for (int code = 255; code >= 0; --code) set(code == 0 ? U'\0' : cp437ToUnicode(code), code);
        set(U' ', 32);
    }
    void set(char32_t ch, int code) {
        // The reference points into pageOf, not pages, so it stays valid when emplace_back below
        // moves the tables.
        std::uint8_t& page = pageOf[ch >> 8];
        if (page == 0) {
            page = static_cast<std::uint8_t>(pages.size());
            pages.emplace_back();
            // Characters that share this page but are outside the set must come back as '?', so
            // the new table starts full of them.
            pages.back().fill('?');
        }
        pages[page][ch & 255] = static_cast<std::uint8_t>(code);
    }
    std::uint8_t operator()(char32_t ch) const {
        // The range test comes first because pageOf has just 256 entries. For example, U+2591
        // takes page 0x25 and low byte 0x91, which gives code 176.
        return ch > 0xFFFF ? '?' : pages[pageOf[ch >> 8]][ch & 255];
    }
};

const ReverseTable& reverseTable() {
    static const ReverseTable table;
    return table;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
    if (code < 32) return kLow[code];
    if (code == 127) return U'⌂';
    if (code < 128) return code;
    return kHigh[code - 128];
}

std::uint8_t unicodeToCp437(char32_t ch) {
    // 127 is left out: that code shows a house glyph, so U+007F goes to the table and becomes '?'.
    if (ch >= 32 && ch < 127) return static_cast<std::uint8_t>(ch);
    return reverseTable()(ch);
}

// The caller must keep `i` below the text's size, as the first byte is read unchecked.
char32_t decodeUtf8At(std::string_view text, std::size_t& i) {
    unsigned char b = text[i];
    // The lead byte's top bits give the number of bytes to follow; a stray continuation byte gives
    // -1 and fails.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    bool ok = extra >= 0 && i + extra < text.size();
    // The mask keeps the lead byte's payload bits. For E2 96 91, extra is 2 and the mask 0x0F, so
    // 2 grows to 0x96 and then to 0x2591.
    char32_t ch = ok ? (extra == 0 ? b : b & (0x3F >> extra)) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
        unsigned char c = text[i + k];
        ok = (c & 0xC0) == 0x80;
        ch = (ch << 6) | (c & 0x3F);
    }
    if (!ok) {
        // Only one byte is skipped, so a good character after a broken lead survives: C3 41 gives
        // U+FFFD and then A.
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return ch;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // Ends on any input, since each call moves `i` on by at least one byte.
    for (std::size_t i = 0; i < text.size();) out.push_back(decodeUtf8At(text, i));
    return out;
}

std::string encodeUtf8(char32_t ch) {
    std::string s;
    appendUtf8(s, ch);
    return s;
}

void appendUtf8(std::string& s, char32_t ch) {
    if (ch < 0x80) {
        s.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        s.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        s.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        s.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

std::vector<std::uint8_t> textToGlyphs(std::string_view text) {
    std::vector<std::uint8_t> glyphs;
    // One glyph for each code point, not each byte; a malformed byte arrives as U+FFFD, which is
    // outside the set, and so becomes '?'.
    for (char32_t ch : decodeUtf8(text)) glyphs.push_back(unicodeToCp437(ch));
    return glyphs;
}

}  // namespace crawlie
