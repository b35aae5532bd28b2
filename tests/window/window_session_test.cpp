// The window's session before any window opens: without the console font
// the program says which package to install and ends with status 1, and
// without a display to show the window on it says so instead of playing
// unseen, unless the player asked for a driver that draws nowhere.
#include "console/window/window_session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "console/window/unseen_driver.h"
#include "game/controls.h"

namespace crawlie {
namespace {

struct Refusal {
    int status;
    bool played;
    std::string errors;
};

Refusal runWindow(const std::string& fontPath = kFontPath) {
    bool played = false;
    ::testing::internal::CaptureStderr();
    int status = runInWindow(
        nullptr, [&](ConsoleBackend&) { played = true; }, kPadControls, fontPath);
    return {status, played, ::testing::internal::GetCapturedStderr()};
}

void expectOneLineRefusal(const Refusal& r, const std::string& starting) {
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.played);
    EXPECT_EQ(r.errors.rfind(starting, 0), 0u) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

TEST(WindowSession, MissingFontIsOneLineNamingThePackage) {
    Refusal r = runWindow("/nonexistent/FullGreek-VGA8.psf.gz");
    expectOneLineRefusal(r, "crawlie-window: ");
    EXPECT_NE(r.errors.find("console-setup-linux"), std::string::npos) << r.errors;
}

// Sets the display variables for one test and puts back what was there.
class DisplayEnvironment {
  public:
    explicit DisplayEnvironment(const char* videoDriver) {
        for (const char* name : kNames) {
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        if (videoDriver) setenv("SDL_VIDEODRIVER", videoDriver, 1);
        // A login gives its user a runtime folder; without one, Wayland's
        // library says so on stderr as SDL looks for a Wayland display.
        if (mkdtemp(runtimeFolder_.data()))
            setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
        else
            ADD_FAILURE() << "no runtime folder " << runtimeFolder_;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    ~DisplayEnvironment() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        rmdir(runtimeFolder_.c_str());
    }

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                             "XDG_RUNTIME_DIR"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    // An empty folder of the test's own: no display's socket in it.
    std::string runtimeFolder_ = ::testing::TempDir() + "crawlie-runtime-XXXXXX";
};

// A user's environment with no display (ssh without X forwarding, a text
// console): SDL would fall back to drawing off screen.
TEST(WindowSession, NoDisplayAndNoDriverAskedForIsOneLine) {
    DisplayEnvironment none(nullptr);
    Refusal r = runWindow();
    expectOneLineRefusal(r, "crawlie-window: the window could not be opened (no display");
}

// The drivers that draw nowhere still play when asked for by name.
TEST(WindowSession, ADriverThatDrawsNowherePlaysWhenAskedFor) {
    for (const char* driver : {"offscreen", "dummy"}) {
        DisplayEnvironment asked(driver);
        Refusal r = runWindow();
        EXPECT_EQ(r.status, 0) << driver << ": " << r.errors;
        EXPECT_TRUE(r.played) << driver;
        EXPECT_EQ(r.errors, "") << driver;
    }
}

TEST(WindowSession, WhichDriversAreUnseenUnasked) {
    struct Case {
        const char* driver;
        const char* asked;  // SDL_VIDEODRIVER
        bool refused;
    };
    const Case cases[] = {
        {"offscreen", nullptr, true},
        {"dummy", nullptr, true},
        {"offscreen", "", true},
        {"offscreen", "x11", true},  // asked for another, fell back
        {"offscreen", "x11,wayland", true},
        {"offscreen", "off", true},  // a name is matched whole
        {"offscreen", "offscreen", false},
        {"offscreen", "OffScreen", false},  // as SDL matches names
        {"dummy", "x11,dummy", false},
        {"dummy", "dummy,", false},
        {"x11", nullptr, false},
        {"wayland", nullptr, false},
        {"KMSDRM", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unseenUnasked(c.driver, c.asked), c.refused)
            << c.driver << " with SDL_VIDEODRIVER=" << (c.asked ? c.asked : "(unset)");
}

}  // namespace
}  // namespace crawlie
