// Crawlie's entry in a window of its own: the same game and speaker as on
// the terminal, with the screen drawn as the PC's colour text screen.
#include "console/console.h"
#include "console/sound/late_speaker.h"
#include "console/window/window_session.h"
#include "game/flow.h"

int main() {
    crawlie::LateSpeaker speaker;
    return crawlie::runInWindow(&speaker, [&speaker](crawlie::ConsoleBackend& backend) {
        // The device opens while the title shows; however the game ends,
        // the opening is over before the window closes.
        struct Opening {
            crawlie::LateSpeaker& speaker;
            ~Opening() { speaker.finishOpening(); }
        } opening{speaker};
        speaker.startOpening();

        crawlie::Console console(backend);
        crawlie::Game game(console);
        crawlie::runGame(game);
    });
}
