// The status panel. Fields are never cleared: a value one digit shorter is
// covered by its own trailing blank.
#include "playfield/status_panel.h"

namespace crawlie {

// Each label ends in column 10 or 30, so refreshStatus can put its values at columns 11 and 31;
// moving a label means moving its value there too. The two zeros fill the seven-column fields of
// score and high score.
void drawStatusLabels(Game& g) {
    Console& con = g.console;
    con.moveCursor(22, 3);
    con.setColour(4, 0);
    con.writeText("■");
    con.setColour(7);
    con.writeText(" TO GO:");

    con.moveCursor(23, 1);
    con.setColour(10);
    con.writeText("══╡");
    con.setColour(7);
    con.writeText(" TO GO:");

    con.moveCursor(24, 5);
    con.writeText("SCORE:");
    con.setColour(15);
    con.writeText("      0");

    con.setColour(7);
    con.moveCursor(22, 23);
    con.setColour(4);
    con.writeText("■");
    con.setColour(7);
    con.writeText(" VALUE:");

    con.moveCursor(23, 25);
    con.writeText("LEVEL:");

    con.moveCursor(24, 20);
    con.writeText("HIGH SCORE:");
    con.setColour(15);
    con.writeText("      0");
}

namespace {

// Scores are whole numbers of hundreds; a product taken in single precision
// would round away their last digits from 2^26 points on, so it is taken in
// double, where every score the game can hold is exact.
double points(float hundreds) { return static_cast<double>(hundreds) * 100; }

}  // namespace

void refreshStatus(Game& g) {
    Console& con = g.console;
    con.setColour(15);
    if (g.score != 0) {
        con.moveCursor(24, 11);
        con.writePicture7(points(g.score));
    }
    con.setColour(15);
    con.moveCursor(23, 11);
    con.writeInteger(g.lives);
    con.moveCursor(22, 11);
    con.writeInteger(g.foodToGo);
    con.moveCursor(22, 31);
    con.writeText(integerText(g.foodValue) + "00");
    con.moveCursor(23, 31);
    con.writeInteger(g.level);
    con.moveCursor(24, 31);
    con.writePicture7(points(g.highScore));
}

}  // namespace crawlie
