// The console services the whole game talks to: the text screen, the
// keyboard, the speaker, counted delays and the random generator. One of six
// back ends (backend.h) supplies the clock, the keys and the speaker: the
// terminal, the window, the web page or the in-memory one of the tests, on
// its own or wrapped by the recording of the run or the playing of a replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/pc/random.h"
#include "console/screen.h"
#include "console/pc/text.h"

namespace crawlie {

// Thrown by checkBreak (and every wait) when the program must stop now.
struct ProgramInterrupted {
    Interruption why;
};

class Console {
  public:
    explicit Console(ConsoleBackend& backend);

    // --- Text screen ---
    void initScreen();
    void setColour(std::optional<int> foreground, std::optional<int> background = std::nullopt);
    void clearScreen();
    void moveCursor(std::optional<int> row, std::optional<int> column = std::nullopt);
    void writeText(std::string_view text);
    // One glyph by its PC code, as writeText(charText(code)) writes it.
    void writeGlyph(std::uint8_t code) { put(code); }
    void writeTextLine(std::string_view text);
    void writeInteger(long n);
    void writePicture7(double x);
    void tabToColumn(int column);
    int readCellGlyph(int row, int column) const;
    int readCellColour(int row, int column) const;
    void blankDisplay();
    void unblankDisplay();

    const ScreenGrid& screen() const { return screen_; }
    bool displayBlanked() const { return blanked_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // Glyphs that would have gone past column 40 and were cut off.
    long clippedGlyphs() const { return clipped_; }

    // --- Keyboard ---
    // "" when no key waits, else one character, or code 0 and a scan code.
    std::string pollKey();
    // Waits, without spinning, until a key is waiting (pollKey then has it);
    // gives how long the wait lasted.
    Micros awaitKey();
    // Tells the front end what the keys do from now on (nothing for the game).
    void keysNow(KeysNow keys) { backend_.keysNow(keys); }
    // Tells the front end what just happened (nothing for the game either).
    void tell(GameEvent event) { backend_.gameEvent(event); }

    // --- Speaker ---
    // Waits until the previous tone has ended, starts this one, returns.
    void playTone(int hertz, double ticks);

    // --- Timing ---
    // A counting loop, and `andRest` more on top, in one sleep.
    void countingLoop(long iterations, Micros andRest = 0);
    void rest(Micros length);

    // --- Random numbers ---
    double randomUnit() { return random_.unit(); }
    void seedRandom(double n) { random_.seed(backend_.chooseSeed(n)); }
    const RandomGenerator& random() const { return random_; }

    // Stops the program (throws ProgramInterrupted) on Ctrl+Break or a signal.
    void checkBreak();

  private:
    void put(std::uint8_t glyph);
    void present();
    Micros scheduleNow();
    void waitUntil(Micros when);

    ConsoleBackend& backend_;
    ScreenGrid screen_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    bool blanked_ = false;
    RowSet changedRows_ = kAllRows;  // written since the last show
    long clipped_ = 0;
    Micros pace_ = 0;      // where the schedule stands; waits advance it exactly
    Micros toneEnds_ = 0;  // when the tone sounding now ends
    RandomGenerator random_;
};

// A glyph at the cursor. Nothing is written past column 40: a text that
// would run off the screen is cut there, never wrapped.
inline void Console::put(std::uint8_t glyph) {
    if (column_ <= kColumns) {
        screen_.at(row_, column_) = Cell{glyph, attributeOf(foreground_, background_)};
        changedRows_ |= RowSet{1} << (row_ - 1);
        ++column_;
    } else {
        ++clipped_;
    }
}

}  // namespace crawlie
