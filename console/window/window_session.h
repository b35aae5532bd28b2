// Running the game in a window of its own: loads the console font, opens
// the window, plays, and closes it however the game ends. The result is
// the program's exit status.
#pragma once

#include <functional>
#include <string>

#include "console/backend.h"
#include "console/pad.h"
#include "console/raster/font.h"
#include "console/tone_output.h"

namespace crawlie {

// 0 when `play` returns or the player closes the window; 130 after Ctrl+C
// or Ctrl+Break (with a "Break" notice), 129 on a hang-up, 143 when told to
// terminate; 1, with one line on stderr, when the font is missing or the
// window cannot be opened or `play` fails, or when the display goes away
// (the program then ends from inside the X library, the speaker closed).
// A gamepad's buttons and stick give the keys `pad` has for them.
int runInWindow(ToneOutput* speaker, const std::function<void(ConsoleBackend&)>& play,
                const PadMeaning& pad, const std::string& fontPath = kFontPath);

}  // namespace crawlie
