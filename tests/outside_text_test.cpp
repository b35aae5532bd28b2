// Outside text in the game's messages: control characters shown as escapes
// (ESC, BEL, C1's CSI in UTF-8 and alone), printable UTF-8 kept, and the
// text cut to its length.
#include "console/outside_text.h"

#include <gtest/gtest.h>

namespace crawlie {
namespace {

TEST(OutsideText, ControlCharactersShownAndLengthCut) {
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"xterm-256color", 200, "xterm-256color"},
        {"evil\x1b]0;PWNED\a", 200, "evil\\e]0;PWNED\\x07"},
        {"a\nb\tc\rd\x7f", 200, "a\\nb\\tc\\rd\\x7F"},
        {"\xc2\x9bK", 200, "\\xC2\\x9BK"},  // CSI as a C1 character in UTF-8
        {"\x9bK", 200, "\\x9BK"},           // and as an 8-bit byte
        {"caf\xc3\xa9 \xe2\x96\xa0", 200, "caf\xc3\xa9 \xe2\x96\xa0"},
        {"\xc0\xaf", 200, "\\xC0\\xAF"},  // an overlong "/"
        {"\xc3", 200, "\\xC3"},           // cut off
        {std::string(300, 'x'), 64, std::string(64, 'x') + "..."},
        {"", 200, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text, c.most), c.shown) << c.text;
}

}  // namespace
}  // namespace crawlie
