// Waiting for SPACE or ESC, and the exit confirmation.
#include "game/prompts.h"

namespace crawlie {

// Prompts share g.keyText: a poll takes a waiting key, and only an empty poll sleeps until one
// comes, while confirmExit leaves its answer to waitSpaceOrEscape.
void awaitAndPollKey(Game& g) {
    for (;;) {
        g.keyText = g.console.pollKey();
        if (!g.keyText.empty()) return;
        g.console.awaitKey();
    }
}

bool waitSpaceOrEscape(Game& g) {
    Console& con = g.console;
    // Stops at the first empty poll, so keys typed before the prompt cannot answer it.
    do g.keyText = con.pollKey();
    while (!g.keyText.empty());
    for (;;) {
        awaitAndPollKey(g);
        if (g.keyText == "\x1b") return false;
        if (g.keyText == " ") break;
    }
    con.moveCursor(25, 1);
    con.writeText(spaces(39));
    return true;
}

bool confirmExit(Game& g) {
    Console& con = g.console;
    con.setColour(15, 0);
    con.moveCursor(25, 5);
    con.writeText("<SPACE> TO PLAY, <ESC> TO EXIT");
    con.keysNow(KeysNow::exitQuestion);
    return waitSpaceOrEscape(g);
}

}  // namespace crawlie
