// The terminal back end's waits: the clock, the signals looked at once a
// wake, and the one poll that sleeps for keys, signals, blink edges and
// deadlines.
#define _XOPEN_SOURCE_EXTENDED 1
#include "console/terminal/terminal_backend.h"

#include <curses.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "console/terminal/entry_keys.h"
#include "console/terminal/game_mode.h"
#include "console/terminal/signal_pipe.h"

namespace crawlie {
namespace {

// How long the game waits for the terminal to answer its questions before
// it plays with what the environment says: a terminal nearby answers in a
// millisecond or two, and answers that come later are still taken.
constexpr Micros kAnswerPatience = 100000;
// Answers are looked for among the keys this long after the questions.
constexpr Micros kLateAnswers = 3000000;

// Waits up to this long sleep in the poll's own timeout, which is late by a
// thousandth of it at most.
constexpr Micros kPollKeepsTime = 250000;

}  // namespace

TerminalBackend::~TerminalBackend() {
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

Micros TerminalBackend::now() { return clock(); }

Micros TerminalBackend::clock() const { return monotonicMicros(); }

void TerminalBackend::startTone(const Tone& tone) {
    if (speaker_) speaker_->play(tone);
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

void TerminalBackend::wait(const Wait& what) { sleep(what.deadline, what.endsAtKey); }

// Sleeps in poll on the terminal and the signal pipe. While the window is
// too small the game is held here, past any deadline, until it fits. An
// Esc waiting for the rest of a sequence wakes the wait when its time is up.
//
// The terminal is watched only when the wait is for a key, or bytes it sent
// must be read before the deadline: keys typed during a step's sleep wait
// in the terminal for the game's own key poll, and wake nothing. It is read
// when the poll says it has bytes; a wait that ends at its time makes no
// other call.
void TerminalBackend::sleep(std::optional<Micros> deadline, bool untilKey) {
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
        // A poll's own timeout may run late by a thousandth of its length:
        // a step's, at most a quarter of a millisecond, but 2.5 ms on a
        // level's start pause. Longer waits set the alarm, which rings on
        // time, at the cost of a call.
        timespec timeout{};
        timespec* limit = nullptr;
        bool alarmSet = false;
        Micros untilWake = wake ? *wake - clock() : 0;  // one reading serves both
        bool shortSleep = wake && untilWake <= kPollKeepsTime;
        if (wake && !shortSleep) {
            itimerspec at{};
            at.it_value.tv_sec = static_cast<time_t>(*wake / 1000000);
            at.it_value.tv_nsec = static_cast<long>(*wake % 1000000) * 1000;
            if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
            alarmSet = alarm_ >= 0 && timerfd_settime(alarm_, TFD_TIMER_ABSTIME, &at, nullptr) == 0;
        }
        if (wake && !alarmSet) {
            // Read again only after the alarm was tried, and failed.
            Micros left = std::max<Micros>(shortSleep ? untilWake : *wake - clock(), 0);
            timeout.tv_sec = static_cast<time_t>(left / 1000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000) * 1000;
            limit = &timeout;
        }
        bool watchTerminal = untilKey || tooSmall_ || !typedEarly_.empty() || answers_.waiting() ||
                             answers_.holding() || decoder_.waitingForMore();
        // A short sleep leaves the signal pipe out too, as the poll then
        // watches nothing else: a signal to this thread interrupts the poll
        // itself, and one that came just before it, or went to another
        // thread, is taken when the sleep ends, within a quarter second.
        bool watchSignals = !shortSleep || watchTerminal;
        pollfd fds[3] = {{watchTerminal ? STDIN_FILENO : -1, POLLIN, 0},
                         {watchSignals ? signals::wakeFd() : -1, POLLIN, 0},
                         {alarmSet ? alarm_ : -1, POLLIN, 0}};
        // The alarm is not read: setting it again, before every poll that
        // watches it, clears its ring.
        int ready = ppoll(fds, 3, limit, nullptr);
        readable = ready < 0 || fds[0].revents != 0;
        if (ready > 0 && fds[1].revents != 0) signals::clearWake();
    }
}

}  // namespace crawlie
