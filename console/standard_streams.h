// The program's first act: standard input, output and error each open, so
// that no file the game opens later takes the place of one that was closed
// (`crawlie --record run.replay 2>&-` would otherwise write its messages
// into the recording).
#pragma once

namespace crawlie {

// Puts /dev/null on whichever of descriptors 0-2 is closed. Before anything
// else is opened.
void keepStandardStreamsOpen();

}  // namespace crawlie
