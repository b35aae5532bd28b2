// A back end that notes every call made on it, with its arguments, and
// answers with values of its own; and every call a back end takes, each
// made once. What a wrapper passes on to the back end inside it shows in
// the notes, and what it gives back can be held against the answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "console/backend.h"

namespace crawlie::testing {

inline std::string describe(const std::optional<Micros>& when) {
    return when ? std::to_string(*when) : "never";
}

class CallLogBackend final : public ConsoleBackend {
  public:
    std::vector<std::string> calls;

    Micros now() override { return note("now"), 1234; }
    void wait(const Wait& what) override {
        note("wait " + describe(what.deadline) + (what.endsAtKey ? " or a key" : ""));
    }
    std::optional<std::string> nextKey() override { return note("nextKey"), "k"; }
    void show(const ScreenGrid& screen, RowSet changed) override {
        note("show " + std::to_string(screen.at(3, 4).glyph) + " rows " + std::to_string(changed));
    }
    void startTone(const Tone& tone) override {
        note("startTone " + std::to_string(tone.hertz) + " " + std::to_string(tone.start) + " " +
             std::to_string(tone.length));
    }
    void tonesFrom(Micros when) override { note("tonesFrom " + std::to_string(when)); }
    Interruption interruption() override { return note("interruption"), Interruption::hangup; }
    double chooseSeed(double titleSeed) override {
        return note("chooseSeed " + std::to_string(static_cast<int>(titleSeed))), 77;
    }
    void caption(const std::string& words) override { note("caption " + words); }
    void keysNow(KeysNow keys) override {
        note("keysNow " + std::to_string(static_cast<int>(keys)));
    }
    void gameEvent(GameEvent event) override {
        note("gameEvent " + std::to_string(static_cast<int>(event)));
    }

  private:
    void note(std::string call) { calls.push_back(std::move(call)); }
};

// A call on a back end: the note it leaves on a CallLogBackend, and the
// call itself, giving what came back as words ("" for nothing).
struct BackendCall {
    std::string noted;
    std::function<std::string(ConsoleBackend&)> make;
};

inline std::vector<BackendCall> everyBackendCall() {
    ScreenGrid screen;
    screen.at(3, 4).glyph = 219;
    auto none = [](auto call) {
        return [call](ConsoleBackend& b) { return call(b), std::string(); };
    };
    return {
        {"now", [](ConsoleBackend& b) { return std::to_string(b.now()); }},
        {"wait 5000", none([](ConsoleBackend& b) { b.wait(Wait::until(5000)); })},
        {"wait never or a key", none([](ConsoleBackend& b) { b.wait(Wait::forKey()); })},
        {"wait 6000 or a key", none([](ConsoleBackend& b) { b.wait(Wait::forKeyUntil(6000)); })},
        {"nextKey", [](ConsoleBackend& b) { return b.nextKey().value_or("none"); }},
        {"show 219 rows 4", none([screen](ConsoleBackend& b) { b.show(screen, 4); })},
        {"startTone 440 7000 50", none([](ConsoleBackend& b) {
             b.startTone(Tone{440, 7000, 50});
         })},
        {"tonesFrom 8000", none([](ConsoleBackend& b) { b.tonesFrom(8000); })},
        {"interruption",
         [](ConsoleBackend& b) { return std::to_string(static_cast<int>(b.interruption())); }},
        {"chooseSeed 4711",
         [](ConsoleBackend& b) { return std::to_string(static_cast<int>(b.chooseSeed(4711))); }},
        {"caption some words", none([](ConsoleBackend& b) { b.caption("some words"); })},
        {"keysNow 4", none([](ConsoleBackend& b) { b.keysNow(KeysNow::continuePrompt); })},
        {"gameEvent 0", none([](ConsoleBackend& b) { b.gameEvent(GameEvent::crash); })},
    };
}

// Every call made on `wrapper` reaches `inner`, the back end it wraps, and
// gives back what `inner` answers; but for the calls in `changed`.
inline void expectPassedOn(ConsoleBackend& wrapper, CallLogBackend& inner,
                           const std::set<std::string>& changed = {}) {
    for (const BackendCall& call : everyBackendCall()) {
        if (changed.count(call.noted)) continue;
        CallLogBackend alone;
        std::string answer = call.make(alone);
        inner.calls.clear();
        EXPECT_EQ(call.make(wrapper), answer) << call.noted;
        EXPECT_NE(std::find(inner.calls.begin(), inner.calls.end(), call.noted), inner.calls.end())
            << call.noted << " did not reach the back end inside";
    }
}

}  // namespace crawlie::testing
