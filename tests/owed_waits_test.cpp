// The waits the game owes, over the in-memory back end: waits on the clock
// alone are noted and slept in one go, before the next drawing, key poll or
// wait for a key, and at the program's end; the game's clock counts them as
// passed; an interruption ends the sleep.
#include "console/owed_waits.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/pace.h"

namespace crawlie {
namespace {

// Notes what reaches the back end inside, with its clock once it returns.
class InnerLog final : public ForwardingBackend {
  public:
    using ForwardingBackend::ForwardingBackend;
    std::vector<std::string> calls;

    void wait(const Wait& what) override {
        inner_.wait(what);
        std::string until = what.deadline ? " " + std::to_string(*what.deadline) : "";
        note((what.endsAtKey ? "key wait" : "sleep") + until);
    }
    std::optional<std::string> nextKey() override {
        auto key = inner_.nextKey();
        note("poll " + key.value_or("none"));
        return key;
    }
    void show(const ScreenGrid& screen, RowSet changed) override {
        inner_.show(screen, changed);
        note("show");
    }
    void caption(const std::string& words) override {
        inner_.caption(words);
        note("caption " + words);
    }

  private:
    void note(const std::string& call) {
        calls.push_back(call + " @" + std::to_string(inner_.now()));
    }
};

struct Case {
    const char* what;
    std::vector<std::string> script;    // calls on the owed waits, see play()
    std::vector<std::string> expected;  // what reached the back end inside
    Micros keyAt = -1;                  // a key "k" comes then
    Micros interruptAt = -1;            // Ctrl+Break comes then
};

// "until T", "key", "key until T", "poll", "show", "caption", "settle",
// "now" (its answer is noted as "now T"), "interruption" (noted as its
// number).
void play(OwedWaits& owed, InnerLog& log, const std::string& call) {
    std::istringstream words(call);
    std::string verb, more;
    words >> verb;
    Micros t = 0;
    if (verb == "until") {
        words >> t;
        owed.wait(Wait::until(t));
    } else if (verb == "key") {
        if (words >> more >> t)
            owed.wait(Wait::forKeyUntil(t));
        else
            owed.wait(Wait::forKey());
    } else if (verb == "poll") {
        owed.nextKey();
    } else if (verb == "show") {
        owed.show(ScreenGrid{}, kAllRows);
    } else if (verb == "caption") {
        owed.caption("words");
    } else if (verb == "settle") {
        owed.settle();
    } else if (verb == "now") {
        log.calls.push_back("now " + std::to_string(owed.now()));
    } else if (verb == "interruption") {
        log.calls.push_back("interruption " +
                            std::to_string(static_cast<int>(owed.interruption())));
    } else {
        FAIL() << "no such call in a script: " << call;
    }
}

TEST(OwedWaits, SleepOnceForWhatIsOwedBeforeWhatThePlayerSeesOrDoes) {
    const std::vector<Case> cases = {
        {"waits on the clock are noted and slept as one, to the latest end",
         {"until 100", "until 300", "until 200", "now", "show"},
         {"now 300", "sleep 300 @300", "show @300"}},
        {"the game's clock counts the owed time, the inner clock stays",
         {"until 400", "now", "until 900", "now"},
         {"now 400", "now 900"}},
        {"a key poll comes after the owed time, with the key typed meanwhile",
         {"until 500", "poll"},
         {"sleep 500 @500", "poll k @500"},
         400},
        {"a key wait starts once the owed time has passed",
         {"until 500", "key"},
         {"sleep 500 @500", "key wait @700"},
         700},
        {"a key wait with a deadline too",
         {"until 400", "key until 900"},
         {"sleep 400 @400", "key wait 900 @900"}},
        {"a caption is drawn too, after the owed time",
         {"until 250", "caption"},
         {"sleep 250 @250", "caption words @250"}},
        {"nothing owed: nothing slept, and what was slept is not slept again",
         {"show", "until 300", "show", "show", "poll"},
         {"show @0", "sleep 300 @300", "show @300", "show @300", "poll none @300"}},
        {"the program's end sleeps to the last wait asked for",
         {"until 100", "until 800", "settle", "now"},
         {"sleep 800 @800", "now 800"}},
        {"the program's end with nothing owed sleeps not at all",
         {"until 100", "show", "settle"},
         {"sleep 100 @100", "show @100"}},
        {"Ctrl+Break ends an owed sleep at once, and the end then sleeps no more",
         {"until 1000", "show", "interruption", "until 2000", "settle", "poll"},
         {"sleep 1000 @250", "show @250", "interruption 1", "poll none @250"},
         -1,
         250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBackend memory;
        if (c.keyAt >= 0) memory.pressAt(c.keyAt, "k");
        if (c.interruptAt >= 0) memory.interruptAt(c.interruptAt, Interruption::breakKey);
        InnerLog log(memory);
        OwedWaits owed(log);
        for (const std::string& call : c.script) play(owed, log, call);
        EXPECT_EQ(log.calls, c.expected);
    }
}

// The food's jingle: four tones, each played as the one before ends, and
// then the step's key poll. The back end sleeps once, to the last tone's
// start, and the tones lie back to back on the speaker's timeline.
TEST(OwedWaits, ATuneWakesOnceAndItsTonesFollowOneAnother) {
    MemoryBackend memory;
    InnerLog log(memory);
    OwedWaits owed(log);
    Console console(owed);
    console.pollKey();  // nothing owed yet
    log.calls.clear();
    for (int hertz : {220, 440, 880, 1760}) console.playTone(hertz, 0.2);
    EXPECT_EQ(memory.now(), 0) << "no tone was slept out";
    Micros length = ticksToMicros(0.2);
    EXPECT_EQ(owed.now(), 3 * length) << "for the game, three tones have passed";
    console.pollKey();
    std::string end = std::to_string(3 * length);
    // The console draws its screen as the second tone waits, before any
    // time is owed.
    std::vector<std::string> once = {"show @0", "sleep " + end + " @" + end, "poll none @" + end};
    EXPECT_EQ(log.calls, once);
    const auto& tones = memory.tones();
    ASSERT_EQ(tones.size(), 4u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].start, static_cast<Micros>(i) * length) << "tone " << i;
        EXPECT_EQ(tones[i].length, length) << "tone " << i;
    }
}

}  // namespace
}  // namespace crawlie
