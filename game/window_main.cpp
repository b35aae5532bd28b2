// Crawlie's entry in a window of its own: the same game and speaker as on
// the terminal, with the screen drawn as the PC's colour text screen.
#include "console/console.h"
#include "console/program_end.h"
#include "console/sound/late_speaker.h"
#include "console/window/window_session.h"
#include "game/command_line.h"
#include "game/flow.h"

int main(int argc, char* argv[]) {
    if (auto status = crawlie::answerCommandLine(argc, argv, crawlie::FrontEnd::window)) {
        return *status;
    }
    int status = 0;
    {
        crawlie::LateSpeaker speaker;
        status = crawlie::runInWindow(&speaker, [&speaker](crawlie::ConsoleBackend& backend) {
            // The device opens while the title shows; however the game ends,
            // the speaker is closed before the window closes.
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
    // The speaker is closed; Ctrl+C and the signals end the program by themselves.
    return crawlie::endProgram(status);
}
