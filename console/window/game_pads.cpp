// The gamepads' buttons and stick as keys, and the pads plugged in and out.
#include "console/window/game_pads.h"

#include <cstdlib>

#include "console/key_texts.h"
#include "console/tone_output.h"

namespace crawlie {
namespace {

// Past this the stick is leaning: half of its travel.
constexpr int kHalfTravel = 16384;

// How often the window looks at a pad that is there, and for how long, and
// how often, after a device came or went.
constexpr Micros kPadLook = 10000;
constexpr Micros kSettling = 2000000, kSettlingLook = 100000;

struct ButtonKey {
    SDL_GameControllerButton button;
    const char* key;  // one character, or "" for an extended key
    int scan;
};

// The one table of what the buttons mean.
constexpr ButtonKey kButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "", scan::kUp},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "", scan::kRight},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "", scan::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "", scan::kLeft},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "", scan::kInsert},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "", scan::kDelete},
    {SDL_CONTROLLER_BUTTON_A, " ", 0},
    {SDL_CONTROLLER_BUTTON_START, "\r", 0},
    {SDL_CONTROLLER_BUTTON_B, "\x1b", 0},
    {SDL_CONTROLLER_BUTTON_BACK, "\x1b", 0},
    {SDL_CONTROLLER_BUTTON_Y, "?", 0},
};

KeyAction keysOf(std::optional<std::string> key) {
    KeyAction action;
    if (!key) return action;
    action.kind = KeyAction::Kind::keys;
    action.keys.push_back(std::move(*key));
    return action;
}

}  // namespace

std::optional<std::string> padButtonKey(SDL_GameControllerButton button) {
    for (const ButtonKey& b : kButtonKeys)
        if (b.button == button) return b.scan ? extendedKey(b.scan) : std::string(b.key);
    return std::nullopt;
}

std::optional<std::string> StickSteer::moved(int x, int y) {
    std::string pointing;
    if (std::abs(x) > kHalfTravel || std::abs(y) > kHalfTravel) {
        if (std::abs(x) >= std::abs(y))
            pointing = extendedKey(x > 0 ? scan::kRight : scan::kLeft);
        else
            pointing = extendedKey(y > 0 ? scan::kDown : scan::kUp);
    }
    if (pointing == pointing_) return std::nullopt;
    pointing_ = pointing;
    if (pointing.empty()) return std::nullopt;
    return pointing;
}

GamePads::GamePads() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    devicesChanged_ = SDL_RegisterEvents(1);
    watch_ = std::make_unique<DeviceWatch>(devicesChanged_);
}

bool GamePads::anyJoystick() {
    return SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0;
}

void GamePads::update() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerUpdate();
}

std::optional<Micros> GamePads::nextLook(Micros now) const {
    if (anyJoystick()) return now + kPadLook;
    if (now < settleUntil_) return now + kSettlingLook;
    return std::nullopt;
}

GamePads::~GamePads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

KeyAction GamePads::take(const SDL_Event& event) {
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
            if (pads_.count(id)) {
                SDL_GameControllerClose(controller);  // told twice of one pad
                return {};
            }
            pads_[id].controller = controller;
            return {};
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto pad = pads_.find(event.cdevice.which);
            if (pad == pads_.end()) return {};
            SDL_GameControllerClose(pad->second.controller);
            pads_.erase(pad);
            return {};
        }
        case SDL_CONTROLLERBUTTONDOWN:
            return keysOf(padButtonKey(static_cast<SDL_GameControllerButton>(event.cbutton.button)));
        case SDL_CONTROLLERAXISMOTION: {
            auto pad = pads_.find(event.caxis.which);
            if (pad == pads_.end()) return {};
            Pad& p = pad->second;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                p.x = event.caxis.value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                p.y = event.caxis.value;
            else
                return {};
            return keysOf(p.stick.moved(p.x, p.y));
        }
        default:
            return {};
    }
}

}  // namespace crawlie
