// Text builders the game composes its texts with. Texts are UTF-8, written
// as the characters the player sees; lengths and positions count characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crawlie {

std::string integerText(long n);     // " 5", "-5"
std::string picture7Text(double x);  // "      0"; longer: "%12345678"
std::string repeatGlyph(int n, std::uint8_t code);
std::string spaces(int n);
std::string leftText(std::string_view text, int n);
std::string charText(std::uint8_t code);  // code 0 is the character U+0000
int textLength(std::string_view text);
int findText(std::string_view text, std::string_view part);  // 1-based, 0 if absent

}  // namespace crawlie
