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

// A capability's text without its padding ($<5> and the like): the delays
// were for real terminals of old that tputs would pad, and sent as they
// are they show as text.
std::string withoutPadding(const char* value) {
    std::string out;
    if (!value) return out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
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
    : cup_("cup"),
      hpa_("hpa"),
      vpa_("vpa"),
      cub1_("cub1"),
      cuf1_("cuf1"),
      cuu1_("cuu1"),
      cub_("cub"),
      cuf_("cuf"),
      cuu_("cuu"),
      cud_("cud"),
      csr_("csr"),
      setaf_("setaf"),
      setab_("setab"),
      sgr0_(stringCapability("sgr0")),
      bold_(stringCapability("bold")),
      blink_(stringCapability("blink")),
      smacs_(stringCapability("smacs")),
      rmacs_(stringCapability("rmacs")),
      depth_(depth),
      utf8_(utf8),
      lineDrawingSet_(128, '\0'),
      lastCellScrolls_(tigetflag("am") > 0 && tigetflag("xenl") <= 0) {
    // acsc pairs a VT100 letter with what this terminal takes for it. Only
    // ASCII answers are used: anything else would be read in the locale's
    // own character set.
    const char* acsc = stringCapability("acsc");
    if (!utf8_ && acsc && smacs_ && rmacs_)
        for (const char* p = acsc; p[0] && p[1]; p += 2) {
            auto letter = static_cast<unsigned char>(p[0]);
            auto sent = static_cast<unsigned char>(p[1]);
            if (letter < 128 && sent >= 32 && sent < 127) lineDrawingSet_[letter] = p[1];
        }
}

void CellWriter::forget() {
    y_ = x_ = -1;
    penKnown_ = false;
}

void CellWriter::wholeScreenScrolls(int height) {
    out_ += csr_(0, height - 1);  // which also takes the cursor home, on some terminals
    forget();
}

void CellWriter::capability(const char* value) { out_ += withoutPadding(value); }

CellWriter::Texts::Texts(const char* name)
    : value_(stringCapability(name)), plain_(withoutPadding(value_)) {}

const std::string& CellWriter::Texts::operator()(int a, int b) {
    int key = a * 4096 + b;
    auto made = made_.find(key);
    if (made != made_.end()) return made->second;
    return made_[key] = value_ ? withoutPadding(tiparm(value_, a, b)) : std::string();
}

std::string CellWriter::Texts::repeated(int n) const {
    std::string out;
    if (!plain_.empty())
        for (int i = 0; i < n; ++i) out += plain_;
    return out;
}

namespace {

// The shorter of two ways, an empty one standing for none.
void keepShorter(std::string& best, std::string way) {
    if (!way.empty() && (best.empty() || way.size() < best.size())) best = std::move(way);
}

}  // namespace

// Steps to row y in the cursor's column; empty when the terminal has none.
// (Down one row is not a newline, which the terminal may take as a return.)
std::string CellWriter::rowMove(int y) {
    std::string best;
    if (y < y_) {
        if (y_ - y <= 2) keepShorter(best, cuu1_.repeated(y_ - y));
        keepShorter(best, cuu_(y_ - y));
    } else {
        keepShorter(best, cud_(y - y_));
    }
    keepShorter(best, vpa_(y));
    return best;
}

// Steps to column x in the cursor's row; empty when the terminal has none.
// (Not a carriage return, which the terminal's output settings may change.)
std::string CellWriter::columnMove(int x) {
    std::string best;
    if (x < x_) {
        if (x_ - x <= 4) keepShorter(best, cub1_.repeated(x_ - x));
        keepShorter(best, cub_(x_ - x));
    } else {
        if (x - x_ <= 2) keepShorter(best, cuf1_.repeated(x - x_));
        keepShorter(best, cuf_(x - x_));
    }
    keepShorter(best, hpa_(x));
    return best;
}

void CellWriter::moveTo(int y, int x) {
    if (y == y_ && x == x_) return;
    std::string best = cup_(y, x);
    if (y_ >= 0 && x_ >= 0) {
        std::string down = y == y_ ? "" : rowMove(y);
        std::string across = x == x_ ? "" : columnMove(x);
        if ((y == y_ || !down.empty()) && (x == x_ || !across.empty()))
            keepShorter(best, down + across);
    }
    out_ += best;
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
    if (depth_ == ColourDepth::direct) {
        out_ += foreground ? "\x1b[38;2;" : "\x1b[48;2;";
        out_ += std::to_string((value >> 16) & 255) + ';' + std::to_string((value >> 8) & 255) +
                ';' + std::to_string(value & 255) + 'm';
    } else if (depth_ == ColourDepth::sixteenBySgr && value >= 8) {
        out_ += "\x1b[" + std::to_string((foreground ? 90 : 100) + value - 8) + 'm';
    } else {
        out_ += (foreground ? setaf_ : setab_)(value);
    }
}

void CellWriter::lineDrawing(bool on) {
    if (on == inLineDrawing_) return;
    capability(on ? smacs_ : rmacs_);
    inLineDrawing_ = on;
}

void CellWriter::glyph(char32_t text) {
    if (utf8_) {
        out_ += encodeUtf8(text);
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
    x_ = (x_ >= 0 && x_ + 1 < COLS) ? x_ + 1 : -1;  // at the margin the cursor waits to wrap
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
