// Crawlie's entry: the game on the terminal, with the speaker's tones when
// there is an audio device and silently, at the same pace, when there is none.
#include "console/console.h"
#include "console/program_end.h"
#include "console/sound/late_speaker.h"
#include "console/terminal/terminal_session.h"
#include "game/command_line.h"
#include "game/flow.h"

int main(int argc, char* argv[]) {
    if (auto status = crawlie::answerCommandLine(argc, argv, crawlie::FrontEnd::terminal)) {
        return *status;
    }
    int status = 0;
    {
        crawlie::LateSpeaker speaker;
        status = crawlie::runInTerminal(&speaker, [&speaker](crawlie::ConsoleBackend& backend) {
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
    // The speaker is closed; Ctrl+C and the signals end the program by themselves.
    return crawlie::endProgram(status);
}
