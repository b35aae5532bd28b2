// Writes screen cells to the terminal in as few bytes as it can: a cursor
// move only where the next cell is not already under the cursor, and then
// the shortest the terminal has (absolute, along the row or column, or a
// step or two from where the cursor is), colour
// changes only when the colours change, and all of it in one write. Text
// goes out as UTF-8, or as ASCII and the terminal's line-drawing set.
#pragma once

#include <array>
#include <string>

#include "console/terminal/capability_text.h"
#include "console/terminal/cell_style.h"

namespace crawlie {

// What the terminal in use can show (curses must have set it up): its
// colours, and whether it can hide the cursor.
ColourDepth terminalColourDepth();
bool terminalHidesCursor();

class CellWriter {
  public:
    // Reads the terminal's capabilities; curses must have set the terminal up.
    CellWriter(ColourDepth depth, bool utf8);

    // Forget what the terminal shows: after curses has drawn, or after a stop.
    void forget();

    // Sets the scroll region over all `height` rows of the terminal (now
    // `width` columns wide), as the cursor moves up and down stop at its
    // edges: curses sets it for the size it believes the terminal has, and a
    // resize or a program run while the game was stopped may leave it
    // anywhere. Forgets the cursor.
    void wholeScreenScrolls(int height, int width);

    // `text` at terminal row y, column x (0-based), one column wide.
    void put(int y, int x, const CellColours& colours, bool blank, char32_t text);

    // Leaves the cursor at terminal row y, column x, for a terminal that
    // cannot hide it.
    void parkCursor(int y, int x) { moveTo(y, x); }

    // Sends what was written; returns false if the terminal is gone.
    bool flush();

    // Whether writing the terminal's bottom-right cell would scroll it.
    bool lastCellScrolls() const { return lastCellScrolls_; }

  private:
    // One way to move the cursor: a capability with its numbers, or one
    // without, `repeat` times over.
    struct Way {
        const CapabilityText* text = nullptr;
        int a = 0, b = 0;
        int repeat = 0;  // 0: once, with the numbers
        int length = 0;  // 0: no such way
    };
    Way way(const CapabilityText& text, int a, int b = 0) const;
    Way repeated(const CapabilityText& text, int n) const;
    void append(const Way& way);

    void capability(const std::string& text) { out_ += text; }
    void moveTo(int y, int x);
    Way rowMove(int y) const;
    Way columnMove(int x) const;
    void usePen(const CellColours& colours, bool blank);
    void colour(bool foreground, int value);
    void lineDrawing(bool on);
    void glyph(char32_t text);

    std::string out_;
    CapabilityText cup_;
    CapabilityText hpa_;   // to a column of this row
    CapabilityText vpa_;   // to a row, in this column
    CapabilityText cub1_;  // one column left, and so on
    CapabilityText cuf1_;
    CapabilityText cuu1_;
    CapabilityText cub_;  // n columns left, and so on
    CapabilityText cuf_;
    CapabilityText cuu_;
    CapabilityText cud_;
    CapabilityText csr_;  // the scroll region
    // The colour texts for the terminal's colours 0-15, made once each.
    std::array<std::string, 16> setaf_;
    std::array<std::string, 16> setab_;
    // The capabilities without numbers, without their padding; empty where
    // the terminal has none.
    std::string sgr0_;
    std::string bold_;
    std::string blink_;
    std::string smacs_;
    std::string rmacs_;
    ColourDepth depth_;
    bool utf8_;
    std::string lineDrawingSet_;  // what each VT100 line-drawing letter is sent as, by letter
    bool lastCellScrolls_;
    bool inLineDrawing_ = false;
    int width_;            // the terminal's columns
    int y_ = -1, x_ = -1;  // the cursor, -1 when unknown
    bool penKnown_ = false;
    CellColours pen_{};
};

}  // namespace crawlie
