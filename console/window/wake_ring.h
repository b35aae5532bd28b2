// The ring that wakes a window's wait sleeping on the X server's connection
// rather than in SDL, when one of the game's own threads has pushed an event
// (a signal noted, a pad plugged in): SDL wakes only its own waits.
#pragma once

namespace crawlie::wake_ring {

// Readable once rung since the last clear; -1 if it could not be made.
int fd();

// After the event is in SDL's queue: from any thread.
void ring();

// Quiet again, before the events are taken; costs nothing unless rung.
void clear();

}  // namespace crawlie::wake_ring
