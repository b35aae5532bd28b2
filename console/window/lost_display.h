// The display going away under the game: the X server killed, the game's
// connection cut (xkill), or its window destroyed by another program. Xlib
// then gives the program control once more before it must end; the game
// closes the speaker, says "crawlie-window: the display went away" and ends
// with status 1.
#pragma once

#include "console/tone_output.h"

namespace crawlie {

// Under X11, from here on until stopWatchingTheDisplay(): call once SDL's
// video has started. `speaker` (which may be null) is closed first.
void endWhenTheDisplayGoes(ToneOutput* speaker);
void stopWatchingTheDisplay();

}  // namespace crawlie
