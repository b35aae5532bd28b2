// The few known cells the terminal demo shows, written once for the demo
// and for the tests that compare the terminal with the screen they make.
#pragma once

#include "console/console.h"

namespace crawlie::testing_pty {

inline void drawKnownCells(Console& console) {
    console.initScreen();
    console.moveCursor(1, 1);
    console.setColour(10, 1);
    console.writeText("╔═╗");
    console.moveCursor(2, 1);
    console.setColour(20, 0);
    console.writeText("■");
    console.moveCursor(3, 1);
    console.setColour(12, 0);
    console.writeText("Crawlie");
    console.moveCursor(4, 1);
    console.setColour(7, 0);
    console.writeText("╚╠╦║╗─┌┐█▀▄▌▐A");
    console.moveCursor(5, 1);
    console.setColour(15, 4);
    console.writeText("↑↓→←");
    console.moveCursor(25, 40);
    console.setColour(14, 1);
    console.writeText("Z");
}

// The blinking cell of the known cells, made to hold still.
inline void stopBlinking(Console& console) {
    console.moveCursor(2, 1);
    console.setColour(4, 0);
    console.writeText("■");
}

}  // namespace crawlie::testing_pty
