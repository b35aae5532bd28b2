// No session bus started for the game: SDL connects to one (for input
// methods in the window, for the sound thread's priority), and where none
// is named D-Bus would start one with dbus-launch, found through PATH.
#pragma once

namespace crawlie {

// Before SDL starts: where DBUS_SESSION_BUS_ADDRESS names no bus and the
// user's runtime folder has none of its own, names an address D-Bus cannot
// reach, so that SDL goes on without a bus. A bus that is there is still
// found. It may set a variable: call it before other threads start.
void startNoSessionBus();

}  // namespace crawlie
