// SDL wakes its own event wait by sending the window an event over a second
// connection to the X server. When the game ends at once (Ctrl+C, a key
// read during that wait), the window can be gone before the X server reads
// that event, and the server answers "BadWindow" on the second connection;
// Xlib's default answer to that is to end the program with status 1.
#pragma once

namespace crawlie {

// Under X11, lets that one harmless error pass and hands every other error
// to SDL's own handler. Call once SDL's video has started.
void forgiveLateWakeUps();

}  // namespace crawlie
