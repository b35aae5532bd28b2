// The cell writer over the terminal's own capability strings.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/cell_writer.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>

#include "console/cp437.h"

namespace crawlie {
namespace {

const char* stringCapability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

CellWriter::CellWriter()
    : cup_(stringCapability("cup")),
      setaf_(stringCapability("setaf")),
      setab_(stringCapability("setab")),
      sgr0_(stringCapability("sgr0")),
      bold_(stringCapability("bold")),
      blink_(stringCapability("blink")),
      lastCellScrolls_(tigetflag("am") > 0 && tigetflag("xenl") <= 0) {}

void CellWriter::forget() {
    y_ = x_ = -1;
    penKnown_ = false;
}

void CellWriter::capability(const char* value) {
    if (value) out_ += value;
}

void CellWriter::moveTo(int y, int x) {
    if (y == y_ && x == x_) return;
    capability(tiparm(cup_, y, x));
    y_ = y;
    x_ = x;
}

// A blank shows nothing but its background, so it keeps whatever
// foreground, bold and blink are in force.
void CellWriter::usePen(const CellColours& wanted, bool blank) {
    CellColours colours = wanted;
    if (blank && penKnown_) {
        colours.foreground = pen_.foreground;
        colours.bold = pen_.bold;
        colours.blink = pen_.blink;
    }
    if (!penKnown_ || (pen_.bold && !colours.bold) || (pen_.blink && !colours.blink)) {
        capability(sgr0_);
        pen_ = CellColours{-1, -1, false, false};
        penKnown_ = true;
    }
    if (colours.bold && !pen_.bold) capability(bold_);
    if (colours.blink && !pen_.blink) capability(blink_);
    if (colours.foreground != pen_.foreground) capability(tiparm(setaf_, colours.foreground));
    if (colours.background != pen_.background) capability(tiparm(setab_, colours.background));
    pen_ = colours;
}

void CellWriter::put(int y, int x, const CellColours& colours, bool blank, char32_t text) {
    moveTo(y, x);
    usePen(colours, blank);
    out_ += encodeUtf8(blank ? U' ' : text);
    x_ = (x_ >= 0 && x_ + 1 < COLS) ? x_ + 1 : -1;  // at the margin the cursor waits to wrap
}

bool CellWriter::flush() {
    std::size_t sent = 0;
    while (sent < out_.size()) {
        ssize_t n = write(STDOUT_FILENO, out_.data() + sent, out_.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            out_.clear();
            return false;
        }
    }
    out_.clear();
    return true;
}

}  // namespace crawlie
