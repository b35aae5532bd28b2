// Moving the worm. The head learns what it meets only by reading the glyph
// in the cell it moves into: 254 is food, 32 is free, all else is deadly.
#include "worm/worm.h"

#include "game/scoring.h"
#include "playfield/world.h"

namespace crawlie {

void fillWormTables(Game& g) {
    g.rowDelta = {-1, 0, 1, 0};
    g.colDelta = {0, 1, 0, -1};
    g.headGlyph = {210, 181, 208, 198};  // ╥ ╡ ╨ ╞
    // [how the worm entered the cell][where it leaves]; 0 marks a reversal,
    // which steering never makes.
    g.bodyGlyph = {{{186, 201, 0, 187},    // north: ║ ╔ . ╗
                    {188, 205, 187, 0},    // east:  ╝ ═ ╗ .
                    {0, 200, 186, 188},    // south: . ╚ ║ ╝
                    {200, 0, 201, 205}}};  // west:  ╚ . ╔ ═
}

void placeWormAtEntry(Game& g) {
    Worm& w = g.worm;
    w.headRow = w.tailRow = 21;
    w.headCol = w.tailCol = 20;
    w.headIndex = w.tailIndex = 0;
    w.direction = w.newDirection = 0;
    w.growth = 7;
}

void advanceTail(Game& g) {
    Worm& w = g.worm;
    Direction d = w.trail[w.tailIndex];
    w.tailCol += g.colDelta[d];
    w.tailRow += g.rowDelta[d];
    w.tailIndex = (w.tailIndex + 1) & (kTrailSize - 1);
}

StepOutcome moveStep(Game& g) {
    Console& con = g.console;
    Worm& w = g.worm;
    con.setColour(10);
    w.oldRow = w.headRow;
    w.oldCol = w.headCol;
    w.trail[w.headIndex] = w.newDirection;
    w.headIndex = (w.headIndex + 1) & (kTrailSize - 1);
    w.headCol += g.colDelta[w.newDirection];
    w.headRow += g.rowDelta[w.newDirection];
    w.hitCode = con.readCellGlyph(w.headRow, w.headCol);

    con.playTone(w.growth != 0 ? 220 : 110, 0.4);

    con.moveCursor(w.headRow, w.headCol);
    con.writeGlyph(g.headGlyph[w.newDirection]);
    con.moveCursor(w.oldRow, w.oldCol);
    if (w.justAte) {
        con.writeGlyph(219);  // █
        w.justAte = false;
    } else {
        con.writeGlyph(g.bodyGlyph[w.direction][w.newDirection]);
    }
    w.direction = w.newDirection;

    StepOutcome outcome = StepOutcome::moved;
    if (w.hitCode == 254) {
        w.growth += 7;
        eatFood(g);
        w.justAte = true;
        outcome = StepOutcome::ateFood;
    } else if (w.hitCode != 32) {
        return StepOutcome::crashed;
    } else if (w.headRow < 2) {
        return StepOutcome::enteredExit;
    }

    if (w.growth > 0) {
        --w.growth;
    } else {
        con.moveCursor(w.tailRow, w.tailCol);
        con.writeGlyph(32);
        advanceTail(g);
        if (g.entryGapOpen) closeEntryGap(g);
    }
    return outcome;
}

}  // namespace crawlie
