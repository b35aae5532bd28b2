// Whether the window would be seen at all. Without a display SDL falls back
// to a video driver that draws nowhere (offscreen, dummy), and the game
// would play on in a window nobody sees and never end.
#pragma once

#include <string_view>

namespace crawlie {

// True for a driver that draws nowhere when the player did not ask for it:
// `asked` is SDL_VIDEODRIVER (null or empty when unset), a driver's name or
// a list of them separated by commas, as SDL takes it.
bool unseenUnasked(std::string_view driver, const char* asked);

}  // namespace crawlie
