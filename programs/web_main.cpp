// Crawlie's entry in a web page: the game on the page's canvas, drawn with
// the console font built into the program, with the speaker's tones once
// the player's first key has let the page make sound. Ctrl+Break ends it
// from wherever it is, as the end of the game does. The run is recorded in
// memory, for the page to offer as a replay at its end; a page opened from
// a replay's link plays that replay instead.
#include <emscripten.h>

#include <string>

#include "console/console.h"
#include "console/raster/font.h"
#include "console/replay/recording_backend.h"
#include "console/replay/replay_backend.h"
#include "console/web/embedded_font.h"
#include "console/web/web_backend.h"
#include "programs/command_line.h"
#include "programs/run_outcome.h"

namespace {

// As long a replay as the page keeps: hours of play, and far from what the
// page's memory holds. Past it the recording stops (the writer notes the
// failure), whole lines kept, as a run cut short; and the page's scripts
// take no longer one back from a link or a file (crawlie_longest_replay).
constexpr std::size_t kLongestKept = 1 << 20;

// A game from the title, recorded in memory; gives the replay to offer.
std::string playRecorded(crawlie::WebBackend& backend) {
    std::string text;
    {
        crawlie::ReplayWriter writer(
            [&text](const std::string& lines) {
                if (text.size() + lines.size() > kLongestKept) return false;
                text += lines;
                return true;
            },
            crawlie::gameVersion());
        crawlie::RecordingBackend recorder(backend, writer);
        backend.keepsRun(&text);
        // Ctrl+Break ends the game as ESC, ESC does: the replay of a run cut short.
        crawlie::playRun(recorder, nullptr, &recorder);
    }  // the writer gives a run that never left the title its header
    backend.keepsRun(nullptr);
    return text;
}

// The link's replay, played until it ends; gives the word on how it went
// when it did not simply play as recorded.
std::string playReplay(crawlie::WebBackend& backend, crawlie::Replay replay) {
    crawlie::ReplayBackend player(backend, std::move(replay), true);
    // Ctrl+Break ends a replay as ESC does: nothing to say.
    crawlie::RunOutcome outcome = crawlie::playRun(player, &player, nullptr);
    return crawlie::asSentence(crawlie::verdictOn(outcome).words);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int crawlie_longest_replay() {
    return static_cast<int>(kLongestKept);
}

int main() {
    crawlie::FontLoad load = crawlie::loadFontFromBytes(crawlie::embeddedFont());
    if (!load.font) {
        crawlie::announceCannotShow(load.error);
        return 1;
    }
    crawlie::LinkedReplay linked = crawlie::linkedReplay();
    if (linked.failed) return 1;
    if (linked.text) {
        crawlie::ReplayRead read = crawlie::readReplay(*linked.text);
        if (!read.replay) {
            crawlie::announceCannotPlay(crawlie::describe(read.error, "the link's replay"));
            return 1;
        }
        crawlie::WebBackend backend(*load.font);
        std::string note = playReplay(backend, std::move(*read.replay));
        backend.announceReplayEnd(note);
        return 0;
    }
    crawlie::WebBackend backend(*load.font);
    std::string replay = playRecorded(backend);
    backend.announceEnd(replay);
    return 0;
}
