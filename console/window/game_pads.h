// Gamepads through SDL's game controller API, whose database of controllers
// names every pad's buttons in the standard layout: the d-pad and the left
// stick steer, the shoulders turn, and the face buttons answer the prompts,
// all as the key texts of the keyboard. Pads come and go while the game runs.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/pad.h"
#include "console/window/device_watch.h"
#include "console/window/key_mapping.h"

namespace crawlie {

// The key text a pad's button gives, if any: SDL's button as the standard
// layout's, in what the game makes of a pad (console/pad.h).
std::optional<std::string> padButtonKey(const PadMeaning& pad, SDL_GameControllerButton button);

// The left stick gives its key once it leans far enough (stickKey): one key
// for each new direction, none while it stays, and back inside it may give
// the same direction again.
class StickSteer {
  public:
    // The stick's position on its two axes (SDL's -32768 to 32767, y down).
    std::optional<std::string> moved(const PadMeaning& pad, int x, int y);

  private:
    std::string pointing_;  // the arrow given last, "" at rest
};

class GamePads {
  public:
    // Needs SDL's game controller subsystem started (else no pad ever shows),
    // with SDL_HINT_AUTO_UPDATE_JOYSTICKS "0": the window looks at the pads
    // itself, through update(), when nextLook() says. The buttons and the
    // stick give the keys `meaning` has for them.
    explicit GamePads(const PadMeaning& meaning);
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // A controller event: a pad plugged in is opened, one pulled out let go;
    // buttons and the stick give keys. Other events mean nothing.
    KeyAction take(const SDL_Event& event);
    std::size_t connected() const { return pads_.size(); }

    // Has SDL look at the pads and the devices now, while a pad is there
    // or the devices have just changed; their events follow. Otherwise SDL
    // is not asked: each of its looks polls the system's device sockets,
    // and the watch on /dev/input says when there is something to see.
    void update(Micros now);
    // When the window's wait should look next: a hundred times a second
    // while any joystick is there, ten times for a while after /dev/input
    // changed (the system may take a moment to let a new pad be opened),
    // else never.
    std::optional<Micros> nextLook(Micros now) const;

    // A joystick is there: SDL's own wait would look at it a thousand times
    // a second, so the window sleeps between its own looks instead.
    static bool anyJoystick();

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int x = 0, y = 0;
        StickSteer stick;
    };
    const PadMeaning& meaning_;
    std::map<SDL_JoystickID, Pad> pads_;
    Uint32 devicesChanged_ = static_cast<Uint32>(-1);  // the watch's event
    std::unique_ptr<DeviceWatch> watch_;
    Micros settleUntil_ = 0;
};

}  // namespace crawlie
