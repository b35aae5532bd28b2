// The console back end of a real terminal: the screen drawn through curses
// (only the cells that changed, the blinking ones at each blink edge), keys
// read straight from the terminal's bytes, waits that sleep on the
// monotonic clock and wake for keys, signals and blink edges, and the game
// held while the window is too small for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/terminal/blink_schedule.h"
#include "console/terminal/cell_writer.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_answers.h"
#include "console/tone_output.h"
#include "console/type_ahead.h"

namespace crawlie {

// The player pressed Esc or Q at the size notice: the program ends with
// the notice's text.
struct LeftAtSizeNotice {
    std::string notice;
};

// Constructed in game mode (inside runInTerminal); `speaker` may be null.
class TerminalBackend final : public ConsoleBackend {
  public:
    explicit TerminalBackend(ToneOutput* speaker);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    Micros now() override;
    // The game plays through the owed waits (console/owed_waits.h): the
    // waits that reach the terminal are slept.
    void wait(const Wait& what) override;
    std::optional<std::string> nextKey() override;
    void show(const ScreenGrid& screen, RowSet changed) override;
    void startTone(const Tone& tone) override;
    void tonesFrom(Micros when) override;
    Interruption interruption() override;
    void caption(const std::string& words) override;

  private:
    // The one colour pair curses draws with (its clears and the size notice):
    // grey on an explicit black, so a light-themed terminal still shows black.
    static constexpr short kNoticePair = 1;

    Micros clock() const;  // the monotonic clock itself
    void handleSignals();
    void readKeys();
    void interrupt(Interruption why);
    void sleep(std::optional<Micros> deadline, bool untilKey);
    void fitToTerminal();
    void redrawAll();
    // Cells of the screen, row by row: bit c - 1 of [r - 1] is row r, column c.
    using CellSet = std::array<std::uint64_t, kRows>;
    void drawChanges(const CellSet& cells);
    void drawCell(int row, int column, Cell cell);
    Cell seen(Cell cell) const;
    void blinkIfDue(Micros grace);
    std::optional<Micros> nextBlinkAt(std::optional<Micros> deadline) const;
    bool adoptAnswers();
    void drawTooSmall();
    std::string sizeNotice() const;
    void askToGrow();
    void parkCursor();
    void drawCaption();

    ToneOutput* speaker_;
    int alarm_;  // a timer that wakes the waits at their deadline
    KeyDecoder decoder_;
    Micros lastRead_ = 0;  // when the terminal last sent bytes
    CellWriter writer_;
    TypeAhead keys_;
    Interruption interruption_ = Interruption::none;

    TerminalAnswers answers_;  // what the terminal said of itself, or is yet to say
    std::string typedEarly_;   // keys typed while the game waited for its answers
    Micros answersDue_ = 0;    // late answers are taken until then

    ScreenGrid wanted_;      // the last screen the game showed
    ScreenGrid onTerminal_;  // what the terminal shows now, when drawn (no blink bits)
    CellSet blinking_{};              // the wanted screen's blinking cells
    std::uint32_t blinkingRows_ = 0;  // bit r - 1: row r has one
    BlinkSchedule blink_;
    bool drawn_ = false;
    bool tooSmall_ = false;
    int lines_ = 0, columns_ = 0;  // the terminal's size
    int top_ = 0, left_ = 0;       // where screen row 1, column 1 lands
    int cellWidth_ = 1;            // terminal columns per screen cell
    ColourDepth depth_;
    bool utf8_;
    bool cursorHides_;  // else it is parked in the blank column 40
    bool askedToGrow_ = false;
    std::string caption_;  // on the line under the screen, where there is one
};

}  // namespace crawlie
