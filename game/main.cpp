// Crawlie's entry: the game on the terminal, with the speaker's tones when
// there is an audio device and silently, at the same pace, when there is none.
#include "console/console.h"
#include "console/sound/late_speaker.h"
#include "console/terminal/terminal_session.h"
#include "game/flow.h"

int main() {
    crawlie::LateSpeaker speaker;
    return crawlie::runInTerminal(&speaker, [&speaker](crawlie::ConsoleBackend& backend) {
        // The device opens while the title shows, with the terminal already
        // keeping library messages off the screen; however the game ends,
        // the speaker is closed before the terminal is given back.
        struct Opening {
            crawlie::LateSpeaker& speaker;
            ~Opening() { speaker.close(); }
        } opening{speaker};
        speaker.startOpening();

        crawlie::Console console(backend);
        crawlie::Game game(console);
        crawlie::runGame(game);
    });
}
