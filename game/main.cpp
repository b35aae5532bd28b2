// Crawlie's entry: the game on the terminal, with the speaker's tones when
// there is an audio device and silently, at the same pace, when there is none.
#include <memory>

#include "console/console.h"
#include "console/sound/sdl_speaker.h"
#include "console/terminal/terminal_session.h"
#include "game/flow.h"

int main() {
    std::unique_ptr<crawlie::SdlSpeaker> speaker = crawlie::SdlSpeaker::open();
    return crawlie::runInTerminal(speaker.get(), [](crawlie::ConsoleBackend& backend) {
        crawlie::Console console(backend);
        crawlie::Game game(console);
        crawlie::runGame(game);
    });
}
