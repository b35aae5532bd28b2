// The console services over a back end: the screen grid and its cursor and
// colours, the key queue, the tone timeline and the counted delays.
#include "console/console.h"

#include <algorithm>

#include "console/pace.h"
#include "console/pc/cp437.h"

namespace crawlie {

Console::Console(ConsoleBackend& backend) : backend_(backend) { pace_ = backend_.now(); }

// --- Text screen ---

void Console::initScreen() {
    foreground_ = 7;
    background_ = 0;
    blanked_ = false;
    clearScreen();
}

void Console::setColour(std::optional<int> foreground, std::optional<int> background) {
    if (foreground) foreground_ = *foreground;
    if (background) background_ = *background;
}

void Console::clearScreen() {
    Cell blank{32, attributeOf(foreground_, background_)};
    for (auto& line : screen_.cells) line.fill(blank);
    row_ = 1;
    column_ = 1;
    changedRows_ = kAllRows;
}

void Console::moveCursor(std::optional<int> row, std::optional<int> column) {
    if (row) row_ = std::clamp(*row, 1, kRows);
    if (column) column_ = std::clamp(*column, 1, kColumns + 1);
}

void Console::writeText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) put(unicodeToCp437(decodeUtf8At(text, i)));
}

void Console::writeTextLine(std::string_view text) {
    writeText(text);
    column_ = 1;
    row_ = std::min(row_ + 1, kRows);
}

void Console::writeInteger(long n) { writeText(integerText(n) + " "); }

void Console::writePicture7(double x) { writeText(picture7Text(x)); }

void Console::tabToColumn(int column) {
    while (column_ < column && column_ <= kColumns) put(32);
}

int Console::readCellGlyph(int row, int column) const {
    int glyph = screen_.at(row, column).glyph;
    return glyph == 0 ? 32 : glyph;
}

int Console::readCellColour(int row, int column) const { return screen_.at(row, column).attribute; }

void Console::blankDisplay() { blanked_ = true; }

void Console::unblankDisplay() {
    blanked_ = false;
    changedRows_ = kAllRows;  // shown whole, as it was drawn unseen
    present();
}

void Console::present() {
    if (changedRows_ == 0 || blanked_) return;
    backend_.show(screen_, changedRows_);
    changedRows_ = 0;
}

// --- Keyboard ---

std::string Console::pollKey() {
    checkBreak();
    return backend_.nextKey().value_or("");
}

Micros Console::awaitKey() {
    present();
    checkBreak();
    Micros start = backend_.now();
    backend_.wait(Wait::forKey());
    // The answer to a prompt is often followed by a jingle at once.
    Micros now = backend_.now();
    backend_.tonesFrom(now);
    checkBreak();
    return now - start;
}

// --- Timing and tones ---

// The schedule runs on exact times so that steps and tones keep a steady
// rhythm however long the work between them takes; once it has fallen well
// behind (the game was held, or waited for a key) it starts again from now.
Micros Console::scheduleNow() {
    Micros real = backend_.now();
    if (real - pace_ > kScheduleSlack) pace_ = real;
    return pace_;
}

void Console::waitUntil(Micros when) {
    if (when <= scheduleNow()) return;
    backend_.tonesFrom(when);
    present();
    for (;;) {
        checkBreak();
        if (backend_.now() >= when) break;
        backend_.wait(Wait::until(when));
    }
    pace_ = std::max(pace_, when);
}

void Console::playTone(int hertz, double ticks) {
    waitUntil(toneEnds_);
    Micros start = std::max(scheduleNow(), toneEnds_);
    Micros length = ticksToMicros(ticks);
    toneEnds_ = start + length;
    backend_.startTone(Tone{hertz, start, length});
}

void Console::countingLoop(long iterations, Micros andRest) {
    waitUntil(scheduleNow() + iterations * kCountingLoopIteration + andRest);
}

void Console::rest(Micros length) { waitUntil(scheduleNow() + length); }

void Console::checkBreak() {
    Interruption why = backend_.interruption();
    if (why != Interruption::none) throw ProgramInterrupted{why};
}

}  // namespace crawlie
