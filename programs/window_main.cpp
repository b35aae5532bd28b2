// Crawlie's entry in a window of its own: the same game and speaker as on
// the terminal, with the screen drawn as the PC's colour text screen.
#include "console/standard_streams.h"
#include "console/window/window_session.h"
#include "game/controls.h"
#include "programs/command_line.h"
#include "programs/entry.h"

int main(int argc, char* argv[]) {
    crawlie::keepStandardStreamsOpen();
    crawlie::PlayOptions options;
    if (auto status = crawlie::answerCommandLine(argc, argv, crawlie::FrontEnd::window, options)) {
        return *status;
    }
    return crawlie::playOnFrontEnd(
        [](crawlie::ToneOutput* speaker,
           const std::function<void(crawlie::ConsoleBackend&)>& play) {
            return crawlie::runInWindow(speaker, play, crawlie::kPadControls);
        },
        options, "crawlie-window");
}
