// What both programs' entries do around the game: the speaker opened in the
// background while the title shows (or, with --mute, never opened), the game
// played on the front end's back end (recorded or replayed when asked), and
// the program ended the way the game was ended.
#pragma once

#include <cstdio>

#include "console/console.h"
#include "console/program_end.h"
#include "console/sound/late_speaker.h"
#include "console/sound/silence_notice.h"
#include "programs/kept_run.h"

namespace crawlie {

// `runOn(speaker, play)` is a front end's session (runInTerminal,
// runInWindow): it gives `play` its back end and returns the exit status.
template <class Session>
int playOnFrontEnd(Session runOn, const PlayOptions& options, std::string_view program) {
    KeptRun run(options, program);
    if (!run.open()) return 1;
    int status = 0;
    if (options.mute) {
        // No speaker at all: the tones still keep the game's pace on the
        // clock, as on a machine without a sound device.
        status = runOn(nullptr, [&run](ConsoleBackend& backend) { run.play(backend); });
    } else {
        LateSpeaker speaker;
        status = runOn(&speaker, [&speaker, &run](ConsoleBackend& backend) {
            // The device opens while the title shows, with the front end
            // already keeping library messages off the screen; however the
            // game ends, the speaker is closed before the screen is given back.
            struct Opening {
                LateSpeaker& speaker;
                ~Opening() { speaker.close(); }
            } opening{speaker};
            speaker.startOpening();
            SilenceNotice notice(backend, speaker);
            run.play(notice);
        });
        // Once the screen is given back; a game ended by a signal says
        // nothing more, as its terminal may read nothing.
        if (speaker.foundNoDevice() && status < 128)
            std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                         kNoSoundLine);
    }
    status = run.finish(status);
    // The speaker is closed; Ctrl+C and the signals end the program by themselves.
    return endProgram(status);
}

}  // namespace crawlie
