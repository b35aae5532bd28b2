// A whole game in the window played with a virtual controller only: A on
// the title, the d-pad steering the worm to its first food, then B at the
// continue prompt and B at the question that follows, which ends the game.
// The window is the real back end under a virtual X server; the pad is
// SDL's virtual joystick, read through SDL's game controller database.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/forwarding_backend.h"
#include "console/pc/cp437.h"
#include "console/window/window_backend.h"
#include "game/controls.h"
#include "game/flow.h"
#include "support/autopilot.h"
#include "support/xvfb_harness.h"
#include "tests/needs.h"
#include "tests/window/sdl_in_test.h"
#include "virtual_pad.h"

namespace crawlie {
namespace {

using bench::Heading;

std::string rowText(const ScreenGrid& screen, int row) {
    std::string text;
    for (Cell c : screen.cells[row - 1]) text += static_cast<char>(c.glyph);
    return text;
}

// The number after "TO GO:" on the panel's first row.
std::string foodToGo(const ScreenGrid& screen) {
    std::string text = rowText(screen, 22).substr(10, 3);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The window back end, with a player at the pad who looks at each screen
// the game shows and holds a button for it. A button is held until the
// player's next look, and let go before the next one is pressed, so that
// every press is a press of its own. Only the window looks at the pad, in
// its waits, as in the game.
class PadPlayer final : public ForwardingBackend {
  public:
    PadPlayer(WindowBackend& window, SDL_Joystick* pad) : ForwardingBackend(window), pad_(pad) {}

    // Looks again every 50 ms while the game waits for a key, and gives up
    // after two minutes (the pad's presses never arrived).
    void wait(const Wait& what) override {
        if (what.deadline) {
            inner_.wait(Wait::until(*what.deadline));
            looked_ = true;
            return;
        }
        look();
        inner_.wait(Wait::until(now() + 50000));
        looked_ = true;
        if (now() > giveUp_) throw GaveUp{};
    }
    void show(const ScreenGrid& screen, RowSet changed) override {
        screen_ = screen;
        inner_.show(screen, changed);
        look();
    }

    struct GaveUp {};
    bool sawTitle = false, ateFood = false, sawContinue = false, sawQuestion = false;

  private:
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad_, button, 1);
        held_ = button;
        looked_ = false;
    }

    void look() {
        if (held_ != SDL_CONTROLLER_BUTTON_INVALID) {
            if (!looked_) return;  // the window has not seen the press yet
            SDL_JoystickSetVirtualButton(pad_, held_, 0);
            held_ = SDL_CONTROLLER_BUTTON_INVALID;
            looked_ = false;
            return;
        }
        std::string prompt = rowText(screen_, 25);
        if (prompt.find("Press <SPACE> to play") != std::string::npos ||
            rowText(screen_, 24).find("Press <SPACE> to play") != std::string::npos) {
            sawTitle = true;
            press(SDL_CONTROLLER_BUTTON_A);
        } else if (prompt.find("PRESS <SPACE> TO CONTINUE") != std::string::npos) {
            sawContinue = true;
            press(SDL_CONTROLLER_BUTTON_B);
        } else if (prompt.find("<ESC> TO EXIT") != std::string::npos) {
            sawQuestion = true;
            press(SDL_CONTROLLER_BUTTON_B);
        } else if (foodToGo(screen_) == "9") {
            ateFood = true;  // and left alone from here, it crashes
        } else {
            steer();
        }
    }

    void steer() {
        bench::Field field;
        for (int row = 1; row <= 21; ++row)
            for (int column = 1; column <= 39; ++column)
                field.glyph[row][column] = cp437ToUnicode(screen_.at(row, column).glyph);
        auto head = bench::findHead(field);
        if (!head) return;
        Heading want = bench::chooseHeading(field, *head);
        if (want == head->heading) return;
        constexpr SDL_GameControllerButton kPad[4] = {
            SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
            SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT};
        press(kPad[static_cast<int>(want)]);
    }

    SDL_Joystick* pad_;
    ScreenGrid screen_;
    SDL_GameControllerButton held_ = SDL_CONTROLLER_BUTTON_INVALID;
    bool looked_ = false;  // the window waited (and looked) since the last change
    Micros giveUp_ = monotonicMicros() + 120000000;
};

TEST(PadGame, AVirtualControllerPlaysToTheFirstFoodAndAnswersThePrompts) {
    CRAWLIE_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
    testing_window::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << display.failure();
    FontLoad font = loadFont();
    ASSERT_TRUE(font.font) << font.error;
    ASSERT_EQ(testing_window::startSdlOn(display), "");  // else what failed

    int index = testing_window::attachVirtualPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    bool ended = false;
    {
        WindowBackend window(*font.font, nullptr, nullptr, kPadControls);
        // A pad's buttons reach the window that has the keyboard focus.
        auto found = testing_window::runTool(
            display.name(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Crawlie$"});
        ASSERT_TRUE(found && !found->empty());
        ASSERT_TRUE(testing_window::runTool(
            display.name(), {"xdotool", "windowfocus", "--sync", found->substr(0, found->find('\n'))}));

        PadPlayer player(window, pad);
        Console console(player);
        Game game(console);
        try {
            runGame(game);
            ended = true;
        } catch (const PadPlayer::GaveUp&) {
            ADD_FAILURE() << "the game did not end in two minutes";
        }
        EXPECT_TRUE(player.sawTitle);
        EXPECT_TRUE(player.ateFood) << "the worm never reached its first food";
        EXPECT_TRUE(player.sawContinue);
        EXPECT_TRUE(player.sawQuestion);
    }
    EXPECT_TRUE(ended) << "ESC, ESC from the pad ends the game";
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    // The video stays up until the process ends: quitting it unloads the X
    // libraries SDL opened, and what their input method keeps would show as
    // leaked from an unknown library.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace crawlie
