// The PC character set: the 256 glyph codes the screen stores, and the
// Unicode characters they look like. Game texts are written as the
// characters the player sees (UTF-8) and stored as these codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crawlie {

// The Unicode character that shows glyph `code` (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t code);

// The glyph code for a character; characters outside the set become '?'.
std::uint8_t unicodeToCp437(char32_t ch);

// UTF-8 text to code points; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// The code point at byte `i`, which moves on past it.
char32_t decodeUtf8At(std::string_view text, std::size_t& i);
std::string encodeUtf8(char32_t ch);
void appendUtf8(std::string& out, char32_t ch);

// A UTF-8 text as glyph codes. The character U+0000 stays code 0.
std::vector<std::uint8_t> textToGlyphs(std::string_view text);

}  // namespace crawlie
