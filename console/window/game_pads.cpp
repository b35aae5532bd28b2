// The gamepads' buttons and stick as keys, and the pads plugged in and out.
#include "console/window/game_pads.h"

#include "console/timing.h"

namespace crawlie {
namespace {

// How often the window looks at a pad that is there, and for how long, and
// how often, after a device came or went.
constexpr Micros kPadLook = 10000;
// The settling time runs two seconds from the latest change, with looks 100 ms apart, so about
// twenty looks unless another change extends it.
constexpr Micros kSettling = 2000000, kSettlingLook = 100000;

// SDL's names of the buttons, in the standard layout.
std::optional<PadButton> standardButton(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::south;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::east;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::west;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::north;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::home;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::leftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::rightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::leftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::rightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::dpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::dpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::dpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::dpadRight;
        // Whatever else SDL may report, an invalid button included, has no standard place and so
        // ends as no key in padButtonKey.
        default:
            return std::nullopt;
    }
}

// No key becomes the default action; a key becomes an action of kind `keys` holding just that one.
KeyAction keysOf(std::optional<std::string> key) {
    KeyAction action;
    if (!key) return action;
    action.kind = KeyAction::Kind::keys;
    action.keys.push_back(std::move(*key));
    return action;
}

}  // namespace

std::optional<std::string> padButtonKey(const PadMeaning& pad, SDL_GameControllerButton button) {
    std::optional<PadButton> standard = standardButton(button);
    // An empty text stands for no key, so a button outside the layout and one without a meaning
    // here leave by the same test.
    std::string key = standard ? padKey(pad, *standard) : "";
    if (key.empty()) return std::nullopt;
    return key;
}

// Gives a key only when the direction changes: a stick held over sends many motion events but one
// key. SDL's axis values run from -32768 to 32767, so the division gives -1.0 to just under 1.0;
// 16384 becomes 0.5.
std::optional<std::string> StickSteer::moved(const PadMeaning& pad, int x, int y) {
    std::string pointing = stickKey(pad, x / 32768.0, y / 32768.0);
    if (pointing == pointing_) return std::nullopt;
    // Kept even when empty: the return to the centre must be remembered, or a second push the same
    // way would look like no change.
    pointing_ = pointing;
    if (pointing.empty()) return std::nullopt;
    return pointing;
}

GamePads::GamePads(const PadMeaning& meaning) : meaning_(meaning) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // SDL gives the highest Uint32 when it has no event numbers left; DeviceWatch takes that as
    // its sign to start no thread.
    devicesChanged_ = SDL_RegisterEvents(1);
    watch_ = std::make_unique<DeviceWatch>(devicesChanged_);
}

bool GamePads::anyJoystick() {
    return SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0;
}

void GamePads::update(Micros now) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // A device just plugged in is not counted until SDL has looked, so the settling time must
    // allow looks while the count is still zero.
    if (anyJoystick() || now < settleUntil_) SDL_GameControllerUpdate();
}

// `now` must come from monotonicMicros(), the clock settleUntil_ is set by. A pad present means a
// look every 10 ms, settling or not; with neither, no look is due.
std::optional<Micros> GamePads::nextLook(Micros now) const {
    if (anyJoystick()) return now + kPadLook;
    if (now < settleUntil_) return now + kSettlingLook;
    return std::nullopt;
}

GamePads::~GamePads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

KeyAction GamePads::take(const SDL_Event& event) {
    // The event's number is given at run time, so it cannot be a case of the switch below.
    if (event.type == devicesChanged_) {
        settleUntil_ = monotonicMicros() + kSettling;
        return {};
    }
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is the device's index here, its instance id after.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) return {};
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts the openings of a controller, so closing here gives back only the second
            // one and the pad in the map stays open.
            if (pads_.count(id)) {
                SDL_GameControllerClose(controller);  // told twice of one pad
                return {};
            }
            pads_[id].controller = controller;
            return {};
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A device that was never opened as a controller is not in the map. Erasing a pad
            // drops its stick's last direction too.
            auto pad = pads_.find(event.cdevice.which);
            if (pad == pads_.end()) return {};
            SDL_GameControllerClose(pad->second.controller);
            pads_.erase(pad);
            return {};
        }
        case SDL_CONTROLLERBUTTONDOWN:
            return keysOf(
                padButtonKey(meaning_, static_cast<SDL_GameControllerButton>(event.cbutton.button)));
        case SDL_CONTROLLERAXISMOTION: {
            auto pad = pads_.find(event.caxis.which);
            if (pad == pads_.end()) return {};
            Pad& p = pad->second;
            // An event carries one axis only, so the other keeps its last value and the two are
            // judged together. Other axes, such as the triggers, give no key.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                p.x = event.caxis.value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                p.y = event.caxis.value;
            else
                return {};
            return keysOf(p.stick.moved(meaning_, p.x, p.y));
        }
        default:
            return {};
    }
}

}  // namespace crawlie
