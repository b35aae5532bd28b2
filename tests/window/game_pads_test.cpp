// The gamepads through SDL's own game controller machinery: a virtual
// controller plugged in and pulled out, each of its buttons and its left
// stick as the keys the game gets, and the stick's rule of one key for each
// new direction past half its travel.
#include "console/window/game_pads.h"

#include <gtest/gtest.h>

#include "console/pc/key_texts.h"
#include "game/controls.h"
#include "virtual_pad.h"

namespace crawlie {
namespace {

const std::string kUp = extendedKey(72), kDown = extendedKey(80), kLeft = extendedKey(75),
                  kRight = extendedKey(77), kIns = extendedKey(82), kDel = extendedKey(83);

struct VirtualPad : ::testing::Test {
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Only the virtual pad: none of the machine's own devices.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }

    void SetUp() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        index_ = testing_window::attachVirtualPad();
        ASSERT_GE(index_, 0) << SDL_GetError();
        // The pad plugged in: SDL tells, and GamePads opens it.
        keys();
        ASSERT_EQ(pads_.connected(), 1u);
        joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
        ASSERT_NE(joystick_, nullptr);
    }
    void TearDown() override {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        keys();
    }

    // What SDL has for the game now, as keys.
    std::vector<std::string> keys() {
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        std::vector<std::string> got;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            KeyAction action = pads_.take(e);
            got.insert(got.end(), action.keys.begin(), action.keys.end());
        }
        return got;
    }

    std::vector<std::string> button(SDL_GameControllerButton b, bool down) {
        EXPECT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
        return keys();
    }

    std::vector<std::string> stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        return keys();
    }

    GamePads pads_{kPadControls};
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

using Keys = std::vector<std::string>;

TEST_F(VirtualPad, EachButtonGivesItsKeyOncePerPress) {
    struct Case {
        SDL_GameControllerButton button;
        Keys expected;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {kIns}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {kDel}},
        {SDL_CONTROLLER_BUTTON_A, {" "}},
        {SDL_CONTROLLER_BUTTON_START, {"\r"}},
        {SDL_CONTROLLER_BUTTON_B, {"\x1b"}},
        {SDL_CONTROLLER_BUTTON_BACK, {"\x1b"}},
        {SDL_CONTROLLER_BUTTON_Y, {"?"}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        EXPECT_EQ(button(c.button, true), c.expected);
        EXPECT_EQ(keys(), Keys{}) << "held down, it gives no more";
        EXPECT_EQ(button(c.button, false), Keys{});
    }
}

TEST_F(VirtualPad, StickPastHalfItsTravelIsOneArrowForEachNewDirection) {
    struct Step {
        int x, y;
        Keys expected;
    };
    const Step steps[] = {
        {0, 0, {}},
        {16000, 0, {}},           // not yet half way
        {20000, 0, {kRight}},     // past half: east
        {32767, 3000, {}},        // further the same way: nothing more
        {20000, 30000, {kDown}},  // leaning more down than right: south
        {-20000, 30000, {}},      // still mostly down
        {-32768, 0, {kLeft}},
        {1000, -1000, {}},        // back to the middle
        {-32768, 0, {kLeft}},     // the same way again is a key again
        {0, -32768, {kUp}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.y));
        EXPECT_EQ(stick(s.x, s.y), s.expected);
    }
    // The right stick steers nothing.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_EQ(keys(), Keys{});
}

TEST_F(VirtualPad, PulledOutIsLetGoAndPluggedInAgainWorks) {
    ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0);
    keys();
    EXPECT_EQ(pads_.connected(), 0u);
    SetUp();
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true), Keys{" "});
}

}  // namespace
}  // namespace crawlie
