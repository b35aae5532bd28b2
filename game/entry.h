// What both programs' entries do around the game: the speaker opened in the
// background while the title shows, the game played on the front end's back
// end, and the program ended the way the game was ended.
#pragma once

#include "console/console.h"
#include "console/program_end.h"
#include "console/sound/late_speaker.h"
#include "game/flow.h"

namespace crawlie {

// `runOn(speaker, play)` is a front end's session (runInTerminal,
// runInWindow): it gives `play` its back end and returns the exit status.
template <class Session>
int playOnFrontEnd(Session runOn) {
    int status = 0;
    {
        LateSpeaker speaker;
        status = runOn(&speaker, [&speaker](ConsoleBackend& backend) {
            // However the game ends, the opening is over before the front
            // end gives the screen back.
            struct Opening {
                LateSpeaker& speaker;
                ~Opening() { speaker.finishOpening(); }
            } opening{speaker};
            speaker.startOpening();

            Console console(backend);
            Game game(console);
            runGame(game);
        });
    }
    // The speaker is closed; Ctrl+C and the signals end the program by themselves.
    return endProgram(status);
}

}  // namespace crawlie
