// The hold's rules, as every front end follows them: when it holds (a
// timed wait while the player is away, never a wait for input alone), what
// it takes (every key and tap while held, the first one back going on, and
// the rest of that tap's gesture), and the wait that starts afresh with its
// whole length after the hold.
#include "console/hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crawlie {
namespace {

// One report to the hold and what must follow from it.
struct Report {
    // Selects the Hold method the test calls and which of the fields below it reads: `at` for
    // waitBegins, input and gesture, `length` for waitBegins alone. It has no default, so each
    // builder function sets it. The builders use designated initialisers, which must follow
    // declaration order, so moving a field here means moving it in them too.
    enum Kind { waitBegins, waitEnds, lookAway, comeBack, input, gesture } kind;
    Micros at = 0;
    Micros length = 0;                      // waitBegins
    Away why = Away::hidden;                // lookAway, comeBack
    GesturePart part = GesturePart::press;  // gesture
    // What must follow.
    HoldStep step = HoldStep::none;
    bool held = false;
    // Empty both when no timed wait runs and when one is held. It is compared with the hold's own
    // value only after waitBegins and input.
    std::optional<Micros> deadline;
    // Compared for gestures only; the other kinds leave the default, which says nothing about
    // them.
    GestureFate fate = GestureFate::goesOn;
    const char* what = "";
};

// Works out the rest from `step`: a wait that begins held has no deadline, any other ends at `at`
// plus `length`, with a negative length counted as zero. So begins(0, 100, none) expects 100, and
// begins(500, -20, none) expects 500, not 480.
Report begins(Micros at, Micros length, HoldStep step, const char* what = "") {
    return {.kind = Report::waitBegins,
            .at = at,
            .length = length,
            .step = step,
            .held = step == HoldStep::began,
            .deadline = step == HoldStep::began ? std::nullopt
                                                : std::optional(at + std::max<Micros>(length, 0)),
            .what = what};
}
// Expects no step and no hold afterwards, through the defaults, whether or not the wait was held
// when it ended.
Report ends(const char* what = "") {
    return {.kind = Report::waitEnds, .deadline = std::nullopt, .what = what};
}
// The player looking away for `why` (`on`), or coming back from it.
Report presence(bool on, Away why, HoldStep step, bool held, const char* what) {
    // Carries no time, because Hold::away takes none: coming back does not restart the wait. The
    // key or tap that follows does, and gives the moment to count from.
    return {.kind = on ? Report::lookAway : Report::comeBack,
            .why = why,
            .step = step,
            .held = held,
            .deadline = std::nullopt,
            .what = what};
}
Report away(Away why, HoldStep step, bool held, const char* what = "") {
    return presence(true, why, step, held, what);
}
Report back(Away why, HoldStep step, bool held, const char* what = "") {
    return presence(false, why, step, held, what);
}
// `deadline`: the wait's end when the input does not leave it held.
Report key(Micros at, HoldStep step, bool held, std::optional<Micros> deadline,
           const char* what = "") {
    // The deadline is written out by the caller, since it depends on the length given to an
    // earlier waitBegins. A wait of 400 begun at 1000 and let go by a key at 9000 must end at
    // 9400, however much of it had passed.
    return {.kind = Report::input,
            .at = at,
            .step = step,
            .held = held,
            .deadline = deadline,
            .what = what};
}
// States neither a time nor a real deadline: `at` stays 0, and the test does not compare the
// deadline after a gesture unless the wait is still held.
Report touch(GesturePart part, GestureFate fate, HoldStep step, bool held, const char* what = "") {
    return {.kind = Report::gesture,
            .part = part,
            .step = step,
            .held = held,
            .deadline = std::nullopt,
            .fate = fate,
            .what = what};
}

// Short names keep the table below readable. HoldStep::back becomes `cameBack` because `back` is
// already the function above.
constexpr auto none = HoldStep::none, began = HoldStep::began, cameBack = HoldStep::back,
               taken = HoldStep::taken, wentOn = HoldStep::ended;
constexpr auto press = GesturePart::press, lift = GesturePart::lift, click = GesturePart::click,
               between = GesturePart::other;
// The third value lies between the other two: the gesture part is passed on but marked as taken.
// The table expects it for lifts, both while held and for the lift of the tap that ended the hold.
constexpr auto goesOn = GestureFate::goesOn, stops = GestureFate::stops,
               goesOnTaken = GestureFate::goesOnTaken;

// A sequence of reports to one Hold, where each expectation depends on all the reports before it,
// so rows cannot be reordered or dropped on their own.
struct Case {
    const char* name;
    std::vector<Report> reports;
};

const Case kCases[] = {
    {"a wait holds while hidden, and starts afresh after the key",
     {begins(0, 100, none),
      away(Away::hidden, began, true, "hidden during the wait: held, no end while held"),
      key(10060, taken, true, std::nullopt, "a key while hidden is taken, and does not go on"),
      back(Away::hidden, cameBack, true, "shown again: the held picture is drawn, still held"),
      key(10060, wentOn, false, 10160,
          "the first key back is taken, goes on, the whole length again"),
      ends(), key(10200, none, false, std::nullopt, "keys go to the game again")}},
    {"unfocused: held at the next wait; a tap goes on only once focused",
     {away(Away::unfocused, none, false, "no wait, no hold: a prompt waits for a key anyway"),
      key(0, none, false, std::nullopt, "a key at a prompt is the game's"),
      begins(0, 50, began, "the next timed wait holds from its start"),
      touch(press, stops, taken, true, "a tap while unfocused is taken"),
      back(Away::unfocused, cameBack, true),
      touch(press, stops, wentOn, false, "the tap that goes on is taken"),
      touch(press, goesOn, none, false, "the next tap is the page's")}},
    {"the gesture that goes on stays with the hold until its click",
     {begins(0, 50, none), away(Away::unfocused, began, true),
      touch(lift, goesOnTaken, none, true, "a lift while held goes on, marked taken"),
      touch(between, stops, none, true), back(Away::unfocused, cameBack, true),
      touch(press, stops, wentOn, false),
      touch(between, stops, none, false, "the rest of the gesture that went on stays"),
      touch(lift, goesOnTaken, none, false, "and its lift is marked taken"),
      touch(click, stops, none, false, "its click ends it"),
      touch(click, goesOn, none, false, "the next click is the page's"),
      touch(between, goesOn, none, false)}},
    {"back once shown and focused, the tab shown last",
     {begins(0, 50, none), away(Away::unfocused, began, true),
      away(Away::hidden, none, true, "a second reason: still the same hold"),
      back(Away::unfocused, none, true, "focused alone: still away"),
      back(Away::hidden, cameBack, true, "drawn once back"),
      back(Away::unfocused, none, true, "told again: nothing more to draw")}},
    {"back once shown and focused, the focus last",
     {begins(0, 50, none), away(Away::unfocused, began, true), away(Away::hidden, none, true),
      back(Away::hidden, none, true, "shown alone: still away"),
      key(70, taken, true, std::nullopt, "a key while still away does not go on"),
      back(Away::unfocused, cameBack, true, "drawn once back")}},
    {"a window minimised and hidden is back when both have gone",
     {away(Away::minimised, none, false), away(Away::hidden, none, false),
      begins(1000, 400, began, "away as the wait begins: held from its start"),
      back(Away::minimised, none, true), back(Away::hidden, cameBack, true),
      key(9000, wentOn, false, 9400, "the whole length from the key on")}},
    {"a wait for input alone never holds",
     {away(Away::hidden, none, false), key(5, none, false, std::nullopt),
      back(Away::hidden, none, false, "no hold to come back to")}},
    {"a wait that ends while held ends its hold",
     {begins(0, 100, none), away(Away::hidden, began, true), ends("interrupted, as by Ctrl+Break"),
      key(200, none, false, std::nullopt, "the next key is the game's"),
      begins(300, 100, began, "still hidden: the next wait holds")}},
    {"a wait already over holds the same",
     {begins(500, -20, none, "no time left: it ends at once"), away(Away::hidden, began, true),
      back(Away::hidden, cameBack, true),
      key(900, wentOn, false, 900, "and at once again after the hold")}},
};

// Labels a failure with the zero-based position in the case. An empty `what` has its terminator at
// index 0, so the colon is left out.
std::string describe(const Report& report, std::size_t index) {
    return "report " + std::to_string(index) +
           (report.what[0] ? std::string(": ") + report.what : "");
}

TEST(HoldTest, FollowsEachReportAsTheRulesSay) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new Hold for each case, so that reasons for being away, a running wait or an
        // unfinished gesture do not leak into the next one.
        Hold hold;
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            const Report& r = c.reports[i];
            SCOPED_TRACE(describe(r, i));
            // Stays none for waitEnds, which returns no step to compare.
            HoldStep step = HoldStep::none;
            switch (r.kind) {
                case Report::waitBegins:
                    step = hold.timedWaitBegins(r.at, r.length);
                    break;
                case Report::waitEnds:
                    hold.waitEnds();
                    break;
                case Report::lookAway:
                    step = hold.away(r.why, true);
                    break;
                case Report::comeBack:
                    step = hold.away(r.why, false);
                    break;
                case Report::input:
                    step = hold.input(r.at);
                    break;
                case Report::gesture: {
                    // The fate is checked here because only a gesture has one; its step joins the
                    // common check below.
                    GestureVerdict verdict = hold.gesture(r.part, r.at);
                    EXPECT_EQ(verdict.fate, r.fate);
                    step = verdict.step;
                    break;
                }
            }
            EXPECT_EQ(step, r.step);
            EXPECT_EQ(hold.held(), r.held);
            // The other builders put an empty deadline in their rows even where a wait may be
            // running, as after a tap that ends the hold, so comparing it there would prove
            // nothing.
            if (r.kind == Report::waitBegins || r.kind == Report::input) {
                EXPECT_EQ(hold.deadline(), r.deadline);
            }
            // Applies to every kind of report, so looking away, coming back and taps are also
            // checked for leaving a held wait without an end.
            if (r.held) {
                EXPECT_EQ(hold.deadline(), std::nullopt) << "a held wait has no end";
            }
        }
    }
}

}  // namespace
}  // namespace crawlie
