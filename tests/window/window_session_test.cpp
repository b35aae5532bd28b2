// The window's session before any window opens: without the console font
// the program says which package to install and ends with status 1.
#include "console/window/window_session.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace crawlie {
namespace {

TEST(WindowSession, MissingFontIsOneLineNamingThePackage) {
    bool played = false;
    ::testing::internal::CaptureStderr();
    int status = runInWindow(
        nullptr, [&](ConsoleBackend&) { played = true; }, "/nonexistent/FullGreek-VGA8.psf.gz");
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(played);
    EXPECT_EQ(errors.rfind("crawlie-window: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("console-setup-linux"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace crawlie
