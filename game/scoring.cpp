// What food is worth, spare worms, the exit and the bonus.
#include "game/scoring.h"

#include "playfield/food.h"
#include "playfield/status_panel.h"
#include "worm/worm.h"

namespace crawlie {

void eatFood(Game& g) {
    Console& con = g.console;
    --g.foodToGo;
    if (g.extraFood != 0) --g.extraFood;
    g.score += static_cast<float>(g.foodValue);
    // One threshold per item: a second one reached at once waits for the
    // next item.
    if (g.score >= g.nextLifeAt) {
        ++g.lives;
        g.nextLifeAt *= 2;
        con.playTone(1760, 2);
    }
    refreshStatus(g);
    if (g.foodToGo < 1) {
        openExit(g);
        return;
    }
    g.lineLength = 0;
    if (g.extraFood != 0)
        resetCountdownLine(g);
    else
        placeFood(g);
}

void openExit(Game& g) {
    Console& con = g.console;
    con.moveCursor(1, 18);
    con.setColour(13);
    con.writeText("██ ██");
    for (int hertz : {55, 82, 110, 165, 220}) con.playTone(hertz, 1);
    con.moveCursor(21, 2);
    con.setColour(5);
    con.writeText(repeatGlyph(37, 219));
    g.exitOpen = true;
}

void leaveWorld(Game& g) {
    Console& con = g.console;
    Worm& w = g.worm;
    g.exitOpen = false;
    // Doubling past world 15 would overflow the value's 16 bits; from there
    // on every world is worth what world 15 was.
    if (g.foodValue < kTopFoodValue) g.foodValue *= 2;

    if (g.bonusEligible) {
        con.setColour(12);
        std::string bonus = " BONUS: " + integerText(g.foodValue) + "00 ";
        int length = textLength(bonus);
        int column = 19 - length / 2;
        con.moveCursor(10, column);
        con.writeText("╔" + repeatGlyph(length, 205) + "╗");
        con.moveCursor(11, column);
        con.writeText("║" + bonus + "║");
        con.moveCursor(12, column);
        con.writeText("╚" + repeatGlyph(length, 205) + "╝");
        g.score += static_cast<float>(g.foodValue);
        refreshStatus(g);
    }

    // The retreat spares the bonus box: its cells are the only ones in
    // colour 12 on 0.
    do {
        con.setColour(10);
        con.moveCursor(1, 20);
        con.writeText("║");
        if (con.readCellColour(w.tailRow, w.tailCol) != 12) {
            con.moveCursor(w.tailRow, w.tailCol);
            con.writeText(" ");
        }
        con.playTone(220, 0.2);
        advanceTail(g);
    } while (w.tailIndex != w.headIndex);

    ++g.level;
}

}  // namespace crawlie
