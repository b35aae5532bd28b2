// The cell writer over the terminal's own capability strings.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/cell_writer.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/pc/cp437.h"

namespace crawlie {
namespace {

const char* stringCapability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

// Exact colours where the terminal says it takes them: COLORTERM, which
// terminals with 24-bit colour set, or an entry with direct colour. An
// 8-colour entry in xterm gets the bright colours all the same.
ColourDepth terminalColourDepth() {
    const char* colourTerm = std::getenv("COLORTERM");
    if (colourTerm &&
        (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0))
        return ColourDepth::direct;
    if (tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetnum("colors") >= 0x1000000)
        return ColourDepth::direct;
    if (COLORS >= 16) return ColourDepth::sixteen;
    // xterm says so in its environment; over ssh only its answer tells.
    const char* xtermVersion = std::getenv("XTERM_VERSION");
    return xtermVersion && *xtermVersion ? ColourDepth::sixteenBySgr : ColourDepth::eight;
}

bool terminalHidesCursor() {
    const char* civis = stringCapability("civis");
    return civis != nullptr && *civis;
}

CellWriter::CellWriter(ColourDepth depth, bool utf8)
    : cup_(stringCapability("cup")),
      hpa_(stringCapability("hpa")),
      vpa_(stringCapability("vpa")),
      cub1_(stringCapability("cub1")),
      cuf1_(stringCapability("cuf1")),
      cuu1_(stringCapability("cuu1")),
      cub_(stringCapability("cub")),
      cuf_(stringCapability("cuf")),
      cuu_(stringCapability("cuu")),
      cud_(stringCapability("cud")),
      csr_(stringCapability("csr")),
      sgr0_(withoutPadding(stringCapability("sgr0"))),
      bold_(withoutPadding(stringCapability("bold"))),
      blink_(withoutPadding(stringCapability("blink"))),
      smacs_(withoutPadding(stringCapability("smacs"))),
      rmacs_(withoutPadding(stringCapability("rmacs"))),
      depth_(depth),
      utf8_(utf8),
      lineDrawingSet_(128, '\0'),
      lastCellScrolls_(tigetflag("am") > 0 && tigetflag("xenl") <= 0),
      width_(COLS) {
    // acsc pairs a VT100 letter with what this terminal takes for it. Only
    // ASCII answers are used: anything else would be read in the locale's
    // own character set.
    const char* acsc = stringCapability("acsc");
    if (!utf8_ && acsc && !smacs_.empty() && !rmacs_.empty())
        for (const char* p = acsc; p[0] && p[1]; p += 2) {
            auto letter = static_cast<unsigned char>(p[0]);
            auto sent = static_cast<unsigned char>(p[1]);
            if (letter < 128 && sent >= 32 && sent < 127) lineDrawingSet_[letter] = p[1];
        }
    const char* setaf = stringCapability("setaf");
    const char* setab = stringCapability("setab");
    for (int value = 0; value < 16; ++value) {
        if (setaf) setaf_[value] = withoutPadding(tiparm(setaf, value));
        if (setab) setab_[value] = withoutPadding(tiparm(setab, value));
    }
}

void CellWriter::forget() {
    y_ = x_ = -1;
    penKnown_ = false;
}

void CellWriter::wholeScreenScrolls(int height, int width) {
    csr_.append(out_, 0, height - 1);  // which also takes the cursor home, on some terminals
    width_ = width;
    forget();
}

CellWriter::Way CellWriter::way(const CapabilityText& text, int a, int b) const {
    return Way{&text, a, b, 0, text.length(a, b)};
}

CellWriter::Way CellWriter::repeated(const CapabilityText& text, int n) const {
    return Way{&text, 0, 0, n, text.repeatedLength(n)};
}

void CellWriter::append(const Way& way) {
    if (way.repeat > 0)
        way.text->appendRepeated(out_, way.repeat);
    else
        way.text->append(out_, way.a, way.b);
}

namespace {

// The shorter of two ways, one of no length standing for none; the first
// of two as short.
template <typename Way>
void keepShorter(Way& best, const Way& way) {
    if (way.length > 0 && (best.length == 0 || way.length < best.length)) best = way;
}

}  // namespace

// Steps to row y in the cursor's column; none when the terminal has none.
// (Down one row is not a newline, which the terminal may take as a return.)
CellWriter::Way CellWriter::rowMove(int y) const {
    Way best;
    if (y < y_) {
        if (y_ - y <= 2) keepShorter(best, repeated(cuu1_, y_ - y));
        keepShorter(best, way(cuu_, y_ - y));
    } else {
        keepShorter(best, way(cud_, y - y_));
    }
    keepShorter(best, way(vpa_, y));
    return best;
}

// Steps to column x in the cursor's row; none when the terminal has none.
// (Not a carriage return, which the terminal's output settings may change.)
CellWriter::Way CellWriter::columnMove(int x) const {
    Way best;
    if (x < x_) {
        if (x_ - x <= 4) keepShorter(best, repeated(cub1_, x_ - x));
        keepShorter(best, way(cub_, x_ - x));
    } else {
        if (x - x_ <= 2) keepShorter(best, repeated(cuf1_, x - x_));
        keepShorter(best, way(cuf_, x - x_));
    }
    keepShorter(best, way(hpa_, x));
    return best;
}

// Only the lengths are compared; the chosen way alone is written.
void CellWriter::moveTo(int y, int x) {
    if (y == y_ && x == x_) return;
    Way absolute = way(cup_, y, x);
    Way down, across;
    bool relative = false;
    if (y_ >= 0 && x_ >= 0) {
        if (y != y_) down = rowMove(y);
        if (x != x_) across = columnMove(x);
        int length = down.length + across.length;
        relative = (y == y_ || down.length > 0) && (x == x_ || across.length > 0) && length > 0 &&
                   (absolute.length == 0 || length < absolute.length);
    }
    if (relative) {
        if (down.length > 0) append(down);
        if (across.length > 0) append(across);
    } else if (absolute.length > 0) {
        append(absolute);
    }
    y_ = y;
    x_ = x;
}

// A blank shows nothing but its background, so it keeps whatever
// foreground is in force. Bold and blink are always set exactly: some
// terminals show a blinking blank as a bar of its own colour.
void CellWriter::usePen(const CellColours& wanted, bool blank) {
    CellColours colours = wanted;
    if (blank && penKnown_) colours.foreground = pen_.foreground;
    if (!penKnown_ || (pen_.bold && !colours.bold) || (pen_.blink && !colours.blink)) {
        lineDrawing(false);  // some terminals' sgr0 also leaves the line-drawing set
        capability(sgr0_);
        pen_ = CellColours{-1, -1, false, false};
        penKnown_ = true;
    }
    if (colours.bold && !pen_.bold) capability(bold_);
    if (colours.blink && !pen_.blink) capability(blink_);
    if (colours.foreground != pen_.foreground) colour(true, colours.foreground);
    if (colours.background != pen_.background) colour(false, colours.background);
    pen_ = colours;
}

// Exact colours go out as ISO 8613-6 RGB, as every direct-colour terminal
// takes them; the bright ones beyond an 8-colour entry as SGR 90-97 and
// 100-107; numbered ones through the entry's own strings.
void CellWriter::colour(bool foreground, int value) {
    auto decimal = [this](int n) {
        if (n >= 100) out_ += static_cast<char>('0' + n / 100);
        if (n >= 10) out_ += static_cast<char>('0' + n / 10 % 10);
        out_ += static_cast<char>('0' + n % 10);
    };
    if (depth_ == ColourDepth::direct) {
        out_ += foreground ? "\x1b[38;2;" : "\x1b[48;2;";
        decimal((value >> 16) & 255);
        out_ += ';';
        decimal((value >> 8) & 255);
        out_ += ';';
        decimal(value & 255);
        out_ += 'm';
    } else if (depth_ == ColourDepth::sixteenBySgr && value >= 8) {
        out_ += "\x1b[";
        decimal((foreground ? 90 : 100) + value - 8);
        out_ += 'm';
    } else {
        out_ += (foreground ? setaf_ : setab_)[value & 15];
    }
}

void CellWriter::lineDrawing(bool on) {
    if (on == inLineDrawing_) return;
    capability(on ? smacs_ : rmacs_);
    inLineDrawing_ = on;
}

void CellWriter::glyph(char32_t text) {
    if (utf8_) {
        appendUtf8(out_, text);
        return;
    }
    NarrowGlyph narrow = narrowGlyph(text);
    char line =
        narrow.lineDrawing ? lineDrawingSet_[static_cast<unsigned char>(narrow.lineDrawing)] : '\0';
    lineDrawing(line != '\0');
    out_ += line != '\0' ? line : narrow.ascii;
}

void CellWriter::put(int y, int x, const CellColours& colours, bool blank, char32_t text) {
    moveTo(y, x);
    usePen(colours, blank);
    glyph(blank ? U' ' : text);
    x_ = (x_ >= 0 && x_ + 1 < width_) ? x_ + 1 : -1;  // at the margin the cursor waits to wrap
}

bool CellWriter::flush() {
    lineDrawing(false);  // curses draws the size notice in the normal set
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
