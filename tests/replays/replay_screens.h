// The screens a replay must show in every front end: at the start of each
// world (through the start pause, before the worm moves) and at game over
// (until ENTER or ESC), each as 25 rows of 40 glyphs in UTF-8, kept beside
// the replay in NAME.screens.
#pragma once

#include <string>
#include <vector>

#include "console/replay/replay.h"
#include "console/screen.h"
#include "support/files.h"

namespace crawlie::replays {

struct Checkpoint {
    std::string name;               // "world 2", "game over"
    std::vector<std::string> rows;  // 25 rows, 40 glyphs each
    ScreenGrid screen;              // glyphs and colours, where the replay was played here
};

std::vector<std::string> rowsOf(const ScreenGrid& screen);

// The replay played on the in-memory back end, and its checkpoints in order.
// With `prompts`, the first screen of each continue prompt too ("prompt"),
// which is not stored: the terminals' judges look at it, as the prompt is
// drawn from wherever the crash left the cursor.
std::vector<Checkpoint> checkpointsOf(const Replay& replay, bool prompts = false);

// NAME.screens: "= name" on a line of its own, then the 25 rows, each
// between bars so that trailing blanks stay.
std::string screensText(const std::vector<Checkpoint>& checkpoints);
std::vector<Checkpoint> readScreens(const std::string& text);

// Whether a front end's rows show a checkpoint: food blinks, so a food cell
// may show blank.
bool showsCheckpoint(const std::vector<std::string>& shown, const Checkpoint& checkpoint);

using support::readFile;

// What is wrong with a recording cut short after SPACE and `second`: it must
// read, have its seed and no end, hold just those two keys, and play to its
// end on the in-memory back end with its keys run out. Empty when nothing is.
std::string faultOfACutRecording(const std::string& file, const std::string& second);

}  // namespace crawlie::replays
