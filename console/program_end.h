// How the program ends after Ctrl+C, a hang-up or a request to terminate:
// by that very signal, once everything is put back, so that a shell (and a
// script looping over the game) knows the game was stopped, not finished.
#pragma once

namespace crawlie {

// The status the program ends with: 130, 129 and 143 (128 and the signal's
// number) end it by SIGINT, SIGHUP and SIGTERM; the function then does not
// return. Any other status, or a signal that cannot end the process here,
// is given back to be returned from main.
int endProgram(int status);

}  // namespace crawlie
