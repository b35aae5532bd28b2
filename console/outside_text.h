// Text from outside the game (an environment variable, a library's error,
// a path) made fit for a message on the player's terminal: its control
// characters shown as escapes, so that none acts on the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crawlie {

// `text` with every control character (C0, DEL, C1, and bytes that are no
// UTF-8) written as \e, \n, \t or \xNN, and cut after `most` bytes of the
// original with "..." where it was longer.
std::string visibleText(std::string_view text, std::size_t most = 200);

}  // namespace crawlie
