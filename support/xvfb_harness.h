// The real crawlie-window under a virtual X server of its own (Xvfb on a
// display number it picks itself), driven with xdotool's keys and watched
// through xwd's screenshots, and the pictures the tests expect of it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/raster/raster.h"
#include "console/screen.h"
#include "console/window/picture_fit.h"
#include "support/screenshot.h"

namespace crawlie::testing_window {

// An X server with one 1280 x 1024 true-colour screen, and no window
// manager: a window keeps the size and place it asks for.
class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // Ends the server at once, as a crash or a killed session would.
    void kill();
    const std::string& name() const { return name_; }  // ":N"
    const std::string& failure() const { return failure_; }

  private:
    pid_t server_ = -1;
    std::string name_;
    std::string failure_;
};

// A program's result: its exit status (the code, or 128 + signal) and
// everything it wrote on stderr.
struct Ended {
    int status = -1;
    std::string errors;
};

// Runs `args` with the display and `environment` ("NAME=value") added, and
// gives its standard output, or nullopt if it failed.
std::optional<std::string> runTool(const std::string& display,
                                   const std::vector<std::string>& args);

class WindowGame {
  public:
    // Starts the program on the display; `environment` entries are added,
    // in place of inherited ones of the same names, and a bare NAME unsets
    // it (SDL_VIDEODRIVER is never inherited).
    // `arguments` follow the program's name on its command line.
    WindowGame(const std::string& program, const std::string& display,
               const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {});
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // Waits (generously) for the window titled "Crawlie" (or "Crawlie - "
    // and a caption) to be mapped and
    // takes the keyboard focus for it.
    bool findWindow(double seconds = 30);
    unsigned long window() const { return window_; }

    // Keys as xdotool names them ("space", "Escape", "ctrl+c").
    bool press(const std::vector<std::string>& keys);
    // Asks the window to close, as a window manager's close button does.
    bool askToClose();
    bool resize(int width, int height);
    // The keyboard focus back to the game's window; the window unmapped (as
    // a window manager hides it) and mapped again with the focus.
    bool focus();
    bool unmap();
    bool map();

    std::optional<Screenshot> screenshot();
    // Screenshots until `seen` holds for one; false after `seconds`.
    bool waitFor(const std::function<bool(const Screenshot&)>& seen, double seconds = 30,
                 Screenshot* last = nullptr);

    // The program's end, or nullopt if it is still running after `seconds`.
    std::optional<Ended> waitForExit(double seconds = 30);
    pid_t pid() const { return program_; }

  private:
    void collectErrors();

    std::string display_;
    pid_t program_ = -1;
    int errors_ = -1;
    std::string errorText_;
    unsigned long window_ = 0;
    std::optional<Ended> ended_;
};

// A plain window of another program on the display, which can take the
// keyboard focus away from the game.
class OtherWindow {
  public:
    explicit OtherWindow(const std::string& display);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    bool takeFocus();

  private:
    void* display_ = nullptr;  // Xlib's Display
    unsigned long window_ = 0;
};

// What a screenshot shows where the picture's pixels lie: the window pixel
// under the centre of each picture pixel, for a window of the shot's size.
Picture pictureInShot(const Screenshot& shot);

// The cells (1-based row and column) whose pixels in `shown` differ from
// `screen` as the rasteriser draws it; a blinking cell may show either phase.
std::vector<std::pair<int, int>> cellsThatDiffer(const Picture& shown, const ScreenGrid& screen,
                                                 const FontGlyphs& font,
                                                 const std::function<bool(int, int)>& compared);

}  // namespace crawlie::testing_window
