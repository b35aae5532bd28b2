// Gamepads through SDL's game controller API, whose database of controllers
// names every pad's buttons in the standard layout: the d-pad and the left
// stick steer, the shoulders turn, and the face buttons answer the prompts,
// all as the key texts of the keyboard. Pads come and go while the game runs.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "console/window/key_mapping.h"

namespace crawlie {

// The key text a pad's button gives, if any:
//   d-pad              the arrows (north, east, south, west)
//   left shoulder      Ins (turn left)     right shoulder  Del (turn right)
//   A (south)          SPACE               Start           ENTER
//   B (east), Back     ESC                 Y (north)       ?
std::optional<std::string> padButtonKey(SDL_GameControllerButton button);

// The left stick counts as an arrow once it is past half its travel, along
// the axis it leans on most: one key for each new direction, none while it
// stays, and back inside half it may give the same direction again.
class StickSteer {
  public:
    // The stick's position on its two axes (SDL's -32768 to 32767, y down).
    std::optional<std::string> moved(int x, int y);

  private:
    std::string pointing_;  // the arrow given last, "" at rest
};

class GamePads {
  public:
    // Needs SDL's game controller subsystem started (else no pad ever shows).
    GamePads() = default;
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // A controller event: a pad plugged in is opened, one pulled out let go;
    // buttons and the stick give keys. Other events mean nothing.
    KeyAction take(const SDL_Event& event);
    std::size_t connected() const { return pads_.size(); }

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int x = 0, y = 0;
        StickSteer stick;
    };
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace crawlie
