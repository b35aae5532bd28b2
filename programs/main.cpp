// Crawlie's entry: the game on the terminal, with the speaker's tones when
// there is an audio device and silently, at the same pace, when there is none;
// or a replay checked without the terminal.
#include "console/standard_streams.h"
#include "console/terminal/terminal_session.h"
#include "programs/command_line.h"
#include "programs/entry.h"

int main(int argc, char* argv[]) {
    crawlie::keepStandardStreamsOpen();
    crawlie::PlayOptions options;
    if (auto status =
            crawlie::answerCommandLine(argc, argv, crawlie::FrontEnd::terminal, options)) {
        return *status;
    }
    if (options.check) return crawlie::checkReplayFile(options.replayFrom, "crawlie");
    return crawlie::playOnFrontEnd(
        [](crawlie::ToneOutput* speaker,
           const std::function<void(crawlie::ConsoleBackend&)>& play) {
            return crawlie::runInTerminal(speaker, play);
        },
        options, "crawlie");
}
