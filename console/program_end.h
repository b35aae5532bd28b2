// How the program ends after Ctrl+C, Ctrl+\, a hang-up or a request to
// terminate: by that very signal, once everything is put back, so that a
// shell (and a script looping over the game) knows the game was stopped,
// not finished.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"

namespace crawlie {

// What a front end reports when the game was stopped by `why`: the exit
// status, and the notice for standard error once the screen is given back
// ("" for none). `program` starts the notices that need a name
// ("crawlie", "crawlie-window").
struct Ending {
    int status;
    std::string notice;
};
Ending endingOf(Interruption why, std::string_view program);

// Inside a catch block: the ending of the exception being handled, whether
// the game was stopped (ProgramInterrupted) or failed.
Ending endingOfCaught(std::string_view program);

// The status the program ends with: 130, 129, 131 and 143 (128 and the
// signal's number) end it by SIGINT, SIGHUP, SIGQUIT and SIGTERM; the
// function then does not return. Any other status, or a signal that cannot
// end the process here, is given back to be returned from main.
int endProgram(int status);

}  // namespace crawlie
