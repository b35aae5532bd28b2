// Drawing, keys and waits of the terminal back end.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/terminal_backend.h"

#include <curses.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "console/pc/blink.h"
#include "console/pc/cp437.h"
#include "console/terminal/cell_style.h"
#include "console/terminal/entry_keys.h"
#include "console/terminal/game_mode.h"
#include "console/terminal/signal_pipe.h"

namespace crawlie {
namespace {

// Keys typed ahead beyond this are dropped, as a full keyboard buffer would.
constexpr std::size_t kTypeAhead = 64;

bool isBlank(char32_t shown) { return shown == U' ' || shown == U'\u00A0'; }

// Two cells look the same when they are equal, or both blank on the same
// background: a blank shows no foreground.
bool looksTheSame(Cell a, Cell b) {
    if (a == b) return true;
    auto blank = [](Cell c) { return c.glyph == 0 || c.glyph == 32 || c.glyph == 255; };
    return blank(a) && blank(b) && ((a.attribute >> 4) & 7) == ((b.attribute >> 4) & 7);
}

// How long the game waits for the terminal to answer its questions before
// it plays with what the environment says: a terminal nearby answers in a
// millisecond or two, and answers that come later are still taken.
constexpr Micros kAnswerPatience = 100000;
// Answers are looked for among the keys this long after the questions.
constexpr Micros kLateAnswers = 3000000;

// The one colour pair curses draws with (its clears and the size notice):
// grey on an explicit black, so a light-themed terminal still shows black.
constexpr short kNoticePair = 1;

}  // namespace

// The last wait the game asked for is kept to, unless a signal ends it.
TerminalBackend::~TerminalBackend() {
    if (interruption_ == Interruption::none) {
        timespec until{static_cast<time_t>(owed_ / 1000000), static_cast<long>(owed_ % 1000000) * 1000};
        if (owed_ > clock()) clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
    if (alarm_ >= 0) close(alarm_);
}

TerminalBackend::TerminalBackend(ToneOutput* speaker)
    : speaker_(speaker),
      alarm_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
      decoder_(entryKeyStrings(), sendsAltByEscape()),
      writer_(terminalColourDepth(), game_mode::utf8()),
      depth_(terminalColourDepth()),
      utf8_(game_mode::utf8()),
      cursorHides_(terminalHidesCursor()) {
    refresh();  // curses takes the terminal over (its own screen, cleared)
    init_pair(kNoticePair, COLOR_WHITE, COLOR_BLACK);
    bkgdset(' ' | COLOR_PAIR(kNoticePair));
    // Asked on the game's own screen, which the first drawing covers.
    Questions asked{game_mode::localeSaysNothing() && utf8_, depth_ == ColourDepth::eight};
    if (asked.any()) {
        answers_ = TerminalAnswers(asked);
        askTerminal(answers_, kAnswerPatience, typedEarly_);
        lastRead_ = clock();  // for an Esc held as the start of an answer
        adoptAnswers();
        answersDue_ = clock() + kLateAnswers;
    }
    blink_ = BlinkSchedule(clock());
    fitToTerminal();
    if (tooSmall_) askToGrow();
}

// The game's clock: a wait the back end has not slept yet has passed for
// the game all the same.
Micros TerminalBackend::now() { return std::max(clock(), owed_); }

Micros TerminalBackend::clock() const { return monotonicMicros(); }

// A wait ends unseen unless the game then shows something or looks for a
// key: so a wait only notes its end, and the back end sleeps, once, to the
// latest end still owed before the next drawing, key poll or wait for a
// key. The tones of a tune, each played as the one before ends, are placed
// on the speaker's timeline meanwhile and wake nothing.
void TerminalBackend::catchUp() {
    if (owed_ > clock()) wait(owed_, false);
}

void TerminalBackend::startTone(int hertz, Micros start, Micros length) {
    if (speaker_) speaker_->play(hertz, start, length);
}

void TerminalBackend::tonesFrom(Micros when) {
    if (speaker_) speaker_->tonesFrom(when);
}

// Signals are looked at once a wake, in the waits: the game waits at every
// step, and a signal wakes the wait it comes in.
Interruption TerminalBackend::interruption() { return interruption_; }

void TerminalBackend::interrupt(Interruption why) {
    if (interruption_ == Interruption::none) interruption_ = why;
    if (why == Interruption::breakKey) keys_.clear();
}

void TerminalBackend::handleSignals() {
    signals::Pending p = signals::take();
    if (!p.any()) return;
    if (p.stopped) {
        game_mode::suspend();  // back here once continued
        // The continue that woke the game is part of this stop; anything
        // else that came meanwhile still counts.
        signals::Pending meanwhile = signals::take();
        p.interrupted |= meanwhile.interrupted;
        p.hungUp |= meanwhile.hungUp;
        p.terminated |= meanwhile.terminated;
        p.quit |= meanwhile.quit;
        drawn_ = false;
        p.resized = true;  // the window may have changed while stopped
    } else if (p.continued) {
        game_mode::resume();  // stopped and continued from outside
        drawn_ = false;
        p.resized = true;
    }
    if (p.interrupted) interrupt(Interruption::breakKey);
    if (p.hungUp) interrupt(Interruption::hangup);
    if (p.terminated) interrupt(Interruption::terminate);
    if (p.quit) interrupt(Interruption::quit);
    if (p.resized) fitToTerminal();
}

// Every byte waiting now, as one read; with nothing new, the time since
// the last read, which gives out an Esc that has waited long enough.
void TerminalBackend::readKeys() {
    std::string early = std::move(typedEarly_);  // keys already, from before any held bytes
    typedEarly_.clear();
    std::string bytes;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0 || in.revents == 0) break;
        char buffer[256];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            interrupt(Interruption::hangup);  // the terminal is gone
            break;
        }
    }
    bool fresh = !bytes.empty();
    if (fresh) lastRead_ = clock();
    std::string released;  // held as the start of an answer: keys after all
    if (answers_.waiting() && clock() > answersDue_) {
        released = answers_.release();
        answers_.giveUp();
    }
    if (answers_.waiting() && fresh) {
        // An answer later than the game waited for: still taken, not a key,
        // and one cut off is held for its rest.
        bytes = answers_.take(bytes, true);
        if (adoptAnswers() && drawn_ && !tooSmall_) redrawAll();
    } else if (answers_.holdingBareEscape() && clock() - lastRead_ >= KeyDecoder::kEscapeWait) {
        released = answers_.release();  // ESC or ESC [ and nothing more: keys
    }
    bytes = early + released + bytes;
    std::vector<std::string> got;
    if (!bytes.empty()) decoder_.feed(bytes, got);
    if (decoder_.waitingForMore() && (!released.empty() || !fresh))
        decoder_.elapsed(clock() - lastRead_, got);
    if (interruption_ == Interruption::breakKey) return;
    if (tooSmall_) {
        // Nobody sees the game: its keys are not kept, but Esc or Q leave.
        for (const auto& key : got)
            if (key == "\x1b" || key == "q" || key == "Q") throw LeftAtSizeNotice{sizeNotice()};
        return;
    }
    for (auto& key : got)
        if (keys_.size() < kTypeAhead) keys_.push_back(std::move(key));
}

std::optional<std::string> TerminalBackend::nextKey() {
    catchUp();
    // Keys read after a Ctrl+C has come are not the game's.
    if (signals::arrived()) handleSignals();
    readKeys();
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void TerminalBackend::sleepUntil(Micros when) { owed_ = std::max(owed_, when); }

void TerminalBackend::awaitInput() {
    catchUp();
    wait(std::nullopt, true);
}

void TerminalBackend::awaitInputUntil(Micros when) {
    catchUp();
    wait(when, true);
}

// Sleeps in poll on the terminal and the signal pipe. While the window is
// too small the game is held here, past any deadline, until it fits. An
// Esc waiting for the rest of a sequence wakes the wait when its time is up.
//
// The terminal is read when the poll says it has bytes (the game's own key
// polls read it too); a wait woken by its alarm makes no other call.
void TerminalBackend::wait(std::optional<Micros> deadline, bool untilKey) {
    bool readable = !typedEarly_.empty() || answers_.waiting();
    for (;;) {
        handleSignals();
        if (interruption_ != Interruption::none) return;
        // Bytes held as the start of a key or of an answer become keys by
        // the clock, whether or not more bytes come.
        if (readable || decoder_.waitingForMore() || answers_.holding()) readKeys();
        bool atDeadline = !tooSmall_ && deadline && clock() >= *deadline;
        // At the deadline an edge less than a frame old goes out with the
        // step that follows at once.
        blinkIfDue(atDeadline ? kBlinkFrame : 0);
        if (!tooSmall_) {
            if (untilKey && !keys_.empty()) return;
            if (atDeadline) return;
        }
        std::optional<Micros> wake;
        if (deadline && !tooSmall_) wake = *deadline;
        if (std::optional<Micros> edge = nextBlinkAt(tooSmall_ ? std::nullopt : deadline))
            wake = wake ? std::min(*wake, *edge) : *edge;
        if (decoder_.waitingForMore() || answers_.holdingBareEscape()) {
            Micros escapeDue = lastRead_ + KeyDecoder::kEscapeWait;
            wake = wake ? std::min(*wake, escapeDue) : escapeDue;
        }
        if (answers_.holding()) {
            Micros lateDue = answersDue_ + 1;  // what is held is keys after all
            wake = wake ? std::min(*wake, lateDue) : lateDue;
        }
        // A poll's own timeout may run late by a thousandth of its length
        // (2.5 ms on a level's start pause); the alarm clock rings on time.
        timespec timeout{};
        timespec* limit = nullptr;
        bool alarmSet = false;
        if (wake) {
            itimerspec at{};
            at.it_value.tv_sec = static_cast<time_t>(*wake / 1000000);
            at.it_value.tv_nsec = static_cast<long>(*wake % 1000000) * 1000;
            if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
            alarmSet = alarm_ >= 0 && timerfd_settime(alarm_, TFD_TIMER_ABSTIME, &at, nullptr) == 0;
            if (!alarmSet) {
                Micros left = std::max<Micros>(*wake - clock(), 0);
                timeout.tv_sec = static_cast<time_t>(left / 1000000);
                timeout.tv_nsec = static_cast<long>(left % 1000000) * 1000;
                limit = &timeout;
            }
        }
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                         {signals::wakeFd(), POLLIN, 0},
                         {alarmSet ? alarm_ : -1, POLLIN, 0}};
        // The alarm is not read: setting it again, before every poll that
        // watches it, clears its ring.
        int ready = ppoll(fds, 3, limit, nullptr);
        readable = ready < 0 || fds[0].revents != 0;
        if (ready > 0 && fds[1].revents != 0) signals::clearWake();
    }
}

void TerminalBackend::show(const ScreenGrid& screen, bool blanked) {
    if (blanked) return;
    catchUp();
    // The rows the game changed; a step changes two or three.
    static_assert(sizeof(Cell) == 2, "a row of cells compares as bytes");
    std::uint32_t rows = 0;
    for (int r = 0; r < kRows; ++r) {
        if (std::memcmp(screen.cells[r].data(), wanted_.cells[r].data(), sizeof screen.cells[r]) == 0)
            continue;
        wanted_.cells[r] = screen.cells[r];
        rows |= 1u << r;
        bool blinks = std::any_of(screen.cells[r].begin(), screen.cells[r].end(),
                                  [](Cell c) { return (c.attribute & 128) != 0; });
        blinkingRows_ = blinks ? blinkingRows_ | 1u << r : blinkingRows_ & ~(1u << r);
    }
    if (tooSmall_) return;
    if (!drawn_) {
        redrawAll();
        return;
    }
    drawChanges(rows);
}

// Only the cells of the given rows (bit r - 1 for row r) that look
// different from what the terminal shows now, and the blinking ones when
// the blink's phase for this write is not the one on the terminal.
void TerminalBackend::drawChanges(std::uint32_t rows) {
    bool before = blink_.phase();
    if (blink_.phaseForWrite(clock()) != before) rows |= blinkingRows_;
    for (int row = 1; row <= kRows; ++row) {
        if ((rows >> (row - 1) & 1) == 0) continue;
        for (int column = 1; column <= kColumns; ++column) {
            Cell want = seen(wanted_.at(row, column));
            if (!looksTheSame(want, onTerminal_.at(row, column))) drawCell(row, column, want);
            onTerminal_.at(row, column) = want;
        }
    }
    parkCursor();
    if (!writer_.flush()) interrupt(Interruption::hangup);
}

// The terminal draws the blink itself, as the window does, rather than
// leave it to SGR 5, which many terminals do not show: a blinking cell is
// its glyph for one half of the blink and a blank on its background for
// the other.
Cell TerminalBackend::seen(Cell cell) const {
    if (!(cell.attribute & 128)) return cell;
    cell.attribute &= 127;
    if (!blink_.phase()) cell.glyph = 32;
    return cell;
}

// An edge that passed more than `grace` ago, and is not on the terminal yet.
void TerminalBackend::blinkIfDue(Micros grace) {
    if (blinkingRows_ == 0 || !drawn_ || tooSmall_) return;
    if (blink_.due(clock(), grace)) drawChanges(0);
}

// When a wait until `deadline` wakes for the next blink edge, while a
// blinking cell is on the terminal; nothing wakes a screen that holds still.
std::optional<Micros> TerminalBackend::nextBlinkAt(std::optional<Micros> deadline) const {
    if (blinkingRows_ == 0 || !drawn_ || tooSmall_) return std::nullopt;
    return blink_.wakeFor(deadline);
}

// What the terminal's answers change: UTF-8 or not, and the bright colours
// as SGR 90-97 where an 8-colour entry would make them bold. True if the
// cells must be drawn again.
bool TerminalBackend::adoptAnswers() {
    bool utf8 = answers_.utf8().value_or(utf8_);
    ColourDepth depth = depth_ == ColourDepth::eight && answers_.xterm().value_or(false)
                            ? ColourDepth::sixteenBySgr
                            : depth_;
    if (utf8 == utf8_ && depth == depth_) return false;
    utf8_ = utf8;
    depth_ = depth;
    writer_ = CellWriter(depth_, utf8_);
    return true;
}

// Where the cursor cannot be hidden it waits in column 40, which the game
// keeps blank, rather than trail the worm.
void TerminalBackend::parkCursor() {
    if (!cursorHides_) writer_.parkCursor(top_, left_ + (kColumns - 1) * cellWidth_);
}

// The terminal's size now; the layout and a full redraw (or the
// too-small notice) follow from it.
void TerminalBackend::fitToTerminal() {
    game_mode::WindowSize size = game_mode::windowSize();
    if (size.height > 0 && (size.height != LINES || size.width != COLS))
        resizeterm(size.height, size.width);
    lines_ = LINES;
    columns_ = COLS;
    tooSmall_ = lines_ < kRows || columns_ < kColumns;
    cellWidth_ = columns_ >= 2 * kColumns ? 2 : 1;
    top_ = (lines_ - kRows) / 2;
    left_ = (columns_ - kColumns * cellWidth_) / 2;
    if (tooSmall_) {
        drawn_ = false;
        drawTooSmall();
    } else {
        redrawAll();
    }
}

// The whole terminal in one write: the margins around a centred screen
// painted black, then every cell of the screen, so nothing flashes blank.
void TerminalBackend::redrawAll() {
    writer_.wholeScreenScrolls(lines_);
    CellColours black = cellColours(attributeOf(7, 0), depth_);
    int right = left_ + kColumns * cellWidth_;
    for (int y = 0; y < lines_; ++y)
        for (int x = 0; x < columns_; ++x) {
            bool margin = y < top_ || y >= top_ + kRows || x < left_ || x >= right;
            bool scrolls = writer_.lastCellScrolls() && y == lines_ - 1 && x == columns_ - 1;
            if (margin && !scrolls) writer_.put(y, x, black, true, U' ');
        }
    blink_.phaseForWrite(clock());
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            onTerminal_.at(row, column) = seen(wanted_.at(row, column));
            drawCell(row, column, onTerminal_.at(row, column));
        }
    drawCaption();
    drawn_ = true;
    parkCursor();
    if (!writer_.flush()) interrupt(Interruption::hangup);
}

// The caption sits on the line under the screen, centred; with no such
// line, or one too narrow for it, it is not shown at all.
void TerminalBackend::drawCaption() {
    int y = top_ + kRows;
    if (y >= lines_) return;
    int width = static_cast<int>(caption_.size());
    bool fits = width <= columns_ - 1;
    CellColours colours = cellColours(attributeOf(7, 0), depth_);
    int from = (columns_ - width) / 2;
    // The last column stays as the margin left it, so the line never scrolls.
    for (int x = 0; x < columns_ - 1; ++x) {
        bool inside = fits && x >= from && x < from + width;
        char32_t shown = inside ? static_cast<unsigned char>(caption_[x - from]) : U' ';
        writer_.put(y, x, colours, shown == U' ', shown);
    }
}

void TerminalBackend::caption(const std::string& words) {
    catchUp();
    // Plain ASCII only: every terminal shows it as it is.
    std::string kept;
    for (char c : words)
        if (c >= ' ' && c <= '~') kept += c;
    if (kept == caption_) return;
    caption_ = kept;
    if (drawn_ && !tooSmall_) {
        drawCaption();
        parkCursor();
        if (!writer_.flush()) interrupt(Interruption::hangup);
    }
}

void TerminalBackend::drawCell(int row, int column, Cell cell) {
    CellColours colours = cellColours(cell.attribute, depth_);
    std::optional<CellColours> solid = solidColours(cell.attribute, depth_);
    WideGlyph glyph =
        cellWidth_ == 2 ? wideGlyph(cell.glyph) : WideGlyph{cp437ToUnicode(cell.glyph), U' '};
    bool invisible = colours.foreground == colours.background && !colours.bold;
    int y = top_ + row - 1;
    int x = left_ + (column - 1) * cellWidth_;
    char32_t shown[2] = {glyph.left, glyph.right};
    for (int part = 0; part < cellWidth_; ++part) {
        // Where writing the last cell would scroll the terminal, it stays as it is.
        if (writer_.lastCellScrolls() && y == lines_ - 1 && x + part == columns_ - 1) continue;
        if (shown[part] == U'█' && solid) {
            writer_.put(y, x + part, *solid, true, U' ');
            continue;
        }
        bool blank = invisible || isBlank(shown[part]);
        writer_.put(y, x + part, colours, blank, shown[part]);
    }
}

std::string TerminalBackend::sizeNotice() const {
    return "needs a 40 x 25 terminal; this one is " + std::to_string(columns_) + " x " +
           std::to_string(lines_) + ": make the window at least 40 x 25";
}

// Short only of rows (80 x 24 is most terminals' first size) or only of
// columns: the terminal is asked once to grow, which many do and the rest
// ignore. The old size comes back on the way out if it grew.
//
// Konsole is not asked: it reports the size asked for while its window still
// shows the old one, and the top row would be out of sight. It gets the notice.
void TerminalBackend::askToGrow() {
    if (askedToGrow_ || (lines_ < kRows && columns_ < kColumns)) return;
    if (std::getenv("KONSOLE_VERSION") != nullptr) return;
    askedToGrow_ = true;
    int rows = std::max(lines_, kRows), columns = std::max(columns_, kColumns);
    std::string ask = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
    if (write(STDOUT_FILENO, ask.data(), ask.size()) == static_cast<ssize_t>(ask.size()))
        game_mode::restoreSizeOnLeave(lines_, columns_, rows, columns);
}

void TerminalBackend::drawTooSmall() {
    clearok(curscr, TRUE);
    erase();
    std::string message = "Crawlie " + sizeNotice() + ", or press Esc or Q to leave.";
    // Wrapped at spaces to whatever width there is.
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        std::string word = message.substr(start, end - start);
        if (!lines.back().empty() &&
            static_cast<int>(lines.back().size() + 1 + word.size()) > columns_)
            lines.push_back("");
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        start = end + 1;
    }
    int y = std::max(0, (lines_ - static_cast<int>(lines.size())) / 2);
    attrset(COLOR_PAIR(kNoticePair));
    for (const auto& line : lines) {
        if (y >= lines_) break;
        int x = std::max(0, (columns_ - static_cast<int>(line.size())) / 2);
        mvaddnstr(y++, x, line.c_str(), columns_ - x);
    }
    attrset(A_NORMAL);
    refresh();
    writer_.forget();
}

}  // namespace crawlie
