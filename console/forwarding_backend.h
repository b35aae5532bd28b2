// A back end around another that passes every call on unchanged. A back
// end that wraps another (the recording, the replay, the word that the game
// plays without sound, the owed waits, the tests' players) derives from it
// and overrides only what it changes, so no call is lost on the way.
#pragma once

#include "console/backend.h"

namespace crawlie {

class ForwardingBackend : public ConsoleBackend {
  public:
    explicit ForwardingBackend(ConsoleBackend& inner) : inner_(inner) {}

    Micros now() override { return inner_.now(); }
    void wait(const Wait& what) override { inner_.wait(what); }
    std::optional<std::string> nextKey() override { return inner_.nextKey(); }
    void show(const ScreenGrid& screen, RowSet changed) override { inner_.show(screen, changed); }
    void startTone(const Tone& tone) override { inner_.startTone(tone); }
    void tonesFrom(Micros when) override { inner_.tonesFrom(when); }
    Interruption interruption() override { return inner_.interruption(); }
    double chooseSeed(double titleSeed) override { return inner_.chooseSeed(titleSeed); }
    void caption(const std::string& words) override { inner_.caption(words); }
    void keysNow(KeysNow keys) override { inner_.keysNow(keys); }
    void gameEvent(GameEvent event) override { inner_.gameEvent(event); }

  protected:
    ConsoleBackend& inner_;
};

}  // namespace crawlie
