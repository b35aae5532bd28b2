// The window's screen read back for the benchmark: the window's pixels
// grabbed from the X server, scaled back to the 320 x 200 picture, and each
// cell's 8 x 8 pixels matched against the console font to learn its glyph.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <optional>
#include <string>

#include "console/raster/raster.h"
#include "support/autopilot.h"

namespace crawlie::bench {

class WindowScreen {
  public:
    explicit WindowScreen(const FontGlyphs& font);

    // Takes the window's picture now; false if the window cannot be read.
    bool grab(Display* x, Window window);
    const Picture& picture() const { return picture_; }

    // The glyph a cell shows (row 1-25, column 1-40): a uniform cell is a
    // blank when black and a full block otherwise.
    char32_t glyph(int row, int column) const;
    std::string rowText(int row) const;  // UTF-8
    bool shows(const std::string& text) const;
    Field field() const;

  private:
    std::map<std::uint64_t, char32_t> byPattern_;
    Picture picture_;
};

}  // namespace crawlie::bench
