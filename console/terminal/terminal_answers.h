// Asking the terminal what the environment does not say: whether it takes
// UTF-8 (one two-byte character moves its cursor one column, not two), and
// whether it is an xterm, which takes SGR 90-97 and 100-107 for the bright
// colours. The answers come in among the keys and are picked out of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace crawlie {

struct Questions {
    bool utf8 = false;   // the locale says nothing of a character set
    bool xterm = false;  // an 8-colour entry without XTERM_VERSION
    bool any() const { return utf8 || xterm; }
};

// The answers to the questions asked, as the terminal's bytes come in.
class TerminalAnswers {
  public:
    TerminalAnswers() = default;
    explicit TerminalAnswers(Questions asked) : outstanding_(asked), lastToCome_(asked.any()) {}

    // What to send: the cursor home, the character, a cursor position
    // report, the xterm question, and the primary device attributes that
    // every terminal answers last, so that nothing more is coming after.
    std::string questions() const;

    // Takes bytes the terminal sent and gives back those that are keys.
    // `holdPartial` keeps an answer cut off at the end for the next bytes.
    std::string take(std::string_view bytes, bool holdPartial);
    // The bytes held back as the start of an answer, as keys after all.
    std::string release();
    // Whether bytes are held, and whether they are no more than ESC or
    // ESC [, which may as well be the Esc key.
    bool holding() const { return !held_.empty(); }
    bool holdingBareEscape() const { return !held_.empty() && held_.size() <= 2; }
    // Answers are no longer looked for: what looks like one is a key (a
    // cursor position report is also how xterm sends F3 with Shift, Ctrl or Alt).
    void giveUp() { outstanding_ = Questions{}, lastToCome_ = false; }

    // Whether every question has its answer; the primary attributes that
    // come after them may still be on their way.
    bool answered() const { return !outstanding_.any(); }
    // Whether anything is still to come, the primary attributes included.
    bool waiting() const { return outstanding_.any() || lastToCome_; }
    // Answered so far; unset while unanswered or not asked.
    std::optional<bool> utf8() const { return utf8_; }
    std::optional<bool> xterm() const { return xterm_; }

  private:
    // One complete control sequence: true if it was an answer (and is dropped).
    bool answer(std::string_view sequence);

    Questions outstanding_;
    bool lastToCome_ = false;  // the primary attributes, answered after the rest
    std::optional<bool> utf8_, xterm_;
    std::string held_;
};

// Whether a secondary device attributes answer (the parameters between
// "CSI >" and "c") is xterm's: a DEC model, its patch number, and 0.
bool isXtermAnswer(std::string_view parameters);

// Writes the questions and reads the terminal's answers for at most
// `patience`, or until it has answered all. Keys typed meanwhile are
// appended to `typed`. Answers still missing are taken when they come; an
// answer cut off when the wait ends stays held in `answers`.
void askTerminal(TerminalAnswers& answers, Micros patience, std::string& typed);

}  // namespace crawlie
