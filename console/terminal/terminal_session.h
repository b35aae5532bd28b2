// Running the game on the player's terminal: checks that it can show the
// game, enters game mode, plays, and gives the terminal back however the
// game ends. The result is the program's exit status.
#pragma once

#include <functional>

#include "console/backend.h"
#include "console/tone_output.h"

namespace crawlie {

// 0 when `play` returns; 130 after Ctrl+C (with a "Break" notice), 131
// after Ctrl+\, 129 when the terminal hung up, 143 when told to terminate;
// 1, with one line on stderr, when the terminal cannot show the game or
// `play` fails.
int runInTerminal(ToneOutput* speaker, const std::function<void(ConsoleBackend&)>& play);

}  // namespace crawlie
