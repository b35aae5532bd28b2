// Placing food and running the countdown line.
#include "playfield/food.h"

#include "playfield/status_panel.h"

namespace crawlie {
namespace {

bool foodRangeHasRoom(const Console& con) {
    for (int row = kFoodTop; row <= kFoodBottom; ++row)
        for (int column = kFoodLeft; column <= kFoodRight; ++column)
            if (con.readCellGlyph(row, column) == 32) return true;
    return false;
}

void putItemAtRandom(Console& con) {
    int row, column;
    do {
        column = static_cast<int>(36 * con.randomUnit()) + 2;  // the column is drawn first
        row = static_cast<int>(18 * con.randomUnit()) + 2;
    } while (con.readCellGlyph(row, column) != 32);
    con.setColour(20);
    con.moveCursor(row, column);
    con.writeGlyph(254);  // ■
    for (int hertz : {220, 440, 880, 1760}) con.playTone(hertz, 0.2);
}

}  // namespace

void placeFood(Game& g) {
    Console& con = g.console;
    // Drawing until an empty cell comes up would never end on a full field.
    // The item is still counted, in food to go and in the items on the
    // field, so it waits and comes as soon as the worm's tail frees a cell:
    // else the world could never be finished.
    if (foodRangeHasRoom(con))
        putItemAtRandom(con);
    else
        ++g.foodAwaitingRoom;
    resetCountdownLine(g);
}

void placeFoodAwaitingRoom(Game& g) {
    Console& con = g.console;
    while (g.foodAwaitingRoom > 0 && foodRangeHasRoom(con)) {
        putItemAtRandom(con);
        --g.foodAwaitingRoom;
    }
}

void resetCountdownLine(Game& g) {
    if (g.lineLength != 0) return;
    Console& con = g.console;
    con.setColour(5, 4);
    con.moveCursor(21, 2);
    con.writeText(repeatGlyph(37, 223));
    con.setColour(std::nullopt, 0);
    g.lineLength = 37;
    g.lineTick = 2;
}

void tickCountdownLine(Game& g) {
    if (g.exitOpen) return;
    if (--g.lineTick > 0) return;
    g.lineTick = 2;
    Console& con = g.console;
    con.setColour(5);
    con.moveCursor(21, 1 + g.lineLength);
    con.writeGlyph(219);  // █
    --g.lineLength;
    if (g.lineLength != 0) return;

    // The line has run out: three more items, all to be eaten.
    g.foodToGo += 3;
    for (int i = 0; i < 3; ++i) placeFood(g);
    refreshStatus(g);
    g.extraFood = g.extraFood < 1 ? 4 : g.extraFood + 3;
}

}  // namespace crawlie
