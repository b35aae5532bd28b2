// The file a run is recorded into: never one that is already there unless
// the player says to replace it, a new name of its own in a folder, and an
// exclusive lock, so that no other program records into it meanwhile.
#pragma once

#include <string>

namespace crawlie {

struct RecordFile {
    int fd = -1;       // open for writing, locked; -1 when refused
    std::string path;  // the file chosen (in a folder: the new name)
    std::string why;   // when refused: one line for the player, naming the file
};

// Opens `asked` to record into: a new file; an existing one only with
// `overwrite` (then emptied once it is locked); in an existing folder (or a
// name ending in "/"), a new crawlie-YYYYMMDD-HHMMSS.replay, with -2, -3 ...
// when that is taken. A FIFO or a device that exists is written as it is.
RecordFile openRecordFile(const std::string& asked, bool overwrite);

}  // namespace crawlie
