// What the window asks of the machine before SDL starts: a video driver
// only for a display something points to, and the libraries' own lines
// kept off the player's terminal.
#pragma once

namespace crawlie {

// Where neither SDL_VIDEODRIVER nor the environment names a Wayland
// display, SDL is told to leave Wayland out of its search (its library
// would complain on stderr), and the drivers that draw nowhere too, as SDL
// leaves them out unless they are asked for. True if it told SDL so.
bool chooseVideoDrivers();

// Standard error goes to /dev/null while it lives: what SDL's libraries
// print as they start is not the game's to say. A failure is told in the
// game's own words, from SDL's error text.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

}  // namespace crawlie
