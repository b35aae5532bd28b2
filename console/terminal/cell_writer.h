// Writes screen cells to the terminal in as few bytes as it can: a cursor
// move only where the next cell is not already under the cursor, and then
// the shortest the terminal has (absolute, along the row or column, or a
// step or two from where the cursor is), colour
// changes only when the colours change, and all of it in one write. Text
// goes out as UTF-8, or as ASCII and the terminal's line-drawing set.
#pragma once

#include <string>
#include <unordered_map>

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

    // Sets the scroll region over all `height` rows of the terminal, as the
    // cursor moves up and down stop at its edges: curses sets it for the
    // size it believes the terminal has, and a resize or a program run
    // while the game was stopped may leave it anywhere. Forgets the cursor.
    void wholeScreenScrolls(int height);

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
    // A cursor capability's texts, each made once (tiparm is slow) and
    // without padding; empty where the terminal has no such capability.
    class Texts {
      public:
        explicit Texts(const char* name);
        const std::string& operator()(int a, int b = 0);
        std::string repeated(int n) const;  // of the plain text, n times

      private:
        const char* value_;
        std::string plain_;
        std::unordered_map<int, std::string> made_;
    };

    void capability(const char* value);
    void moveTo(int y, int x);
    std::string rowMove(int y);
    std::string columnMove(int x);
    void usePen(const CellColours& colours, bool blank);
    void colour(bool foreground, int value);
    void lineDrawing(bool on);
    void glyph(char32_t text);

    std::string out_;
    Texts cup_;
    Texts hpa_;   // to a column of this row
    Texts vpa_;   // to a row, in this column
    Texts cub1_;  // one column left, and so on
    Texts cuf1_;
    Texts cuu1_;
    Texts cub_;  // n columns left, and so on
    Texts cuf_;
    Texts cuu_;
    Texts cud_;
    Texts csr_;  // the scroll region
    Texts setaf_;
    Texts setab_;
    const char* sgr0_;
    const char* bold_;
    const char* blink_;
    const char* smacs_;
    const char* rmacs_;
    ColourDepth depth_;
    bool utf8_;
    std::string lineDrawingSet_;  // what each VT100 line-drawing letter is sent as, by letter
    bool lastCellScrolls_;
    bool inLineDrawing_ = false;
    int y_ = -1, x_ = -1;  // the cursor, -1 when unknown
    bool penKnown_ = false;
    CellColours pen_{};
};

}  // namespace crawlie
