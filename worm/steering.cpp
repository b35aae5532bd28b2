// Absolute keys name a compass direction across the current heading;
// relative keys (Ins, Del) turn left or right of it.
#include "worm/steering.h"

#include "game/prompts.h"

namespace crawlie {

void buildKeyTable(Game& g) {
    std::string zero = charText(0);
    g.keyTable = zero + "H8" + zero + "M6" + zero + "P2" + zero + "K4" + zero + "R0" + zero + "S.";
}

void pollSteering(Game& g) {
    Worm& w = g.worm;
    for (;;) {
        g.keyText = g.console.pollKey();
        if (g.keyText.empty()) return;
        if (g.keyText == " ") {  // paused until the next key
            g.console.keysNow(KeysNow::paused);
            awaitAndPollKey(g);
            g.console.keysNow(KeysNow::play);
        }

        int keyPosition = findText(g.keyTable, g.keyText);
        if (keyPosition == 0) continue;
        int keyGroup = (keyPosition - 1) / 3;
        if (keyGroup == 4) {
            w.newDirection = (w.direction - 1) & 3;
            return;
        }
        if (keyGroup == 5) {
            w.newDirection = (w.direction + 1) & 3;
            return;
        }
        if ((keyGroup & 1) != (w.direction & 1)) {
            w.newDirection = static_cast<Direction>(keyGroup);
            return;
        }
    }
}

}  // namespace crawlie
