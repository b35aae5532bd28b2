// Drawing a world. Every block drawn here is wall to the worm: the screen is
// the only record of the world.
#include "playfield/world.h"

#include "playfield/status_panel.h"

namespace crawlie {
namespace {

constexpr std::uint8_t kBlock = 219;
constexpr std::uint8_t kUpperHalf = 223;

void cell(Console& con, int row, int column) {
    con.moveCursor(row, column);
    con.writeText(charText(kBlock));
}

// Nineteen blocks rightward from `column`: 11 gives columns 11-29, 20 gives 20-38, up against the
// right wall.
void longBar(Console& con, int row, int column) {
    con.moveCursor(row, column);
    con.writeText(repeatGlyph(19, kBlock));
}

// leftText counts glyphs, so this is nine whole blocks: from column 12 it covers 12-20.
void shortBar(Console& con, int row, int column) {
    con.moveCursor(row, column);
    con.writeText(leftText(repeatGlyph(19, kBlock), 9));
}

void verticalRun(Console& con, int column, int fromRow, int toRow) {
    for (int row = fromRow; row <= toRow; ++row) cell(con, row, column);
}

// Columns 11 and 29 are the two end columns of a long bar that starts at column 11, so the pieces
// join at the corners.
void pillars(Console& con) {
    for (int row = 6; row <= 16; ++row) {
        cell(con, row, 11);
        cell(con, row, 29);
    }
}

// The obstacle rules, applied in this order; several may fit one level.
void drawObstacles(Console& con, int level) {
    if (level == 2 || level == 3 || level == 4) longBar(con, 11, 11);
    if (level == 3 || level == 5 || level == 7) verticalRun(con, 20, 6, 16);
    if (level == 5 || level == 7 || level == 8) pillars(con);
    if (level == 4) {
        longBar(con, 6, 11);
        longBar(con, 16, 11);
        verticalRun(con, 11, 7, 15);
    }
    if (level == 5) longBar(con, 6, 11);
    if (level == 6) {
        longBar(con, 6, 20);
        longBar(con, 11, 2);
        longBar(con, 16, 20);
    }
    if (level == 7) {
        shortBar(con, 6, 12);
        shortBar(con, 16, 20);
        pillars(con);
    }
    if (level == 8) {
        shortBar(con, 16, 2);
        shortBar(con, 6, 12);
        shortBar(con, 16, 20);
        shortBar(con, 6, 30);
    }
    // Rows 2-11 hang four columns from the top wall, and rows 11-20 stand two on the bottom one.
    // Column 20 stays free from the entry gap to the top.
    if (level >= 9) {
        for (int i = 2; i <= 11; ++i) {
            for (int column : {6, 16, 24, 34}) cell(con, i, column);
            cell(con, i + 9, 11);
            cell(con, i + 9, 29);
        }
    }
}

}  // namespace

// The display is blanked until the values are in, so the player sees the finished world at once.
void drawWorld(Game& g) {
    Console& con = g.console;
    con.setColour(5, 0);
    con.clearScreen();
    con.blankDisplay();

    con.moveCursor(1, 1);
    con.writeText(repeatGlyph(39, kBlock));
    for (int row = 2; row <= 20; ++row) {
        cell(con, row, 1);
        cell(con, row, 39);
    }

    con.setColour(5, 4);
    con.moveCursor(21, 1);
    con.writeText(charText(kBlock) + repeatGlyph(37, kUpperHalf) + charText(kBlock));
    con.setColour(std::nullopt, 0);
    // Must match the 37 half blocks just drawn: tickCountdownLine uses up the cell at column 1 +
    // lineLength, first column 38.
    g.lineLength = 37;
    g.lineTick = 2;

    drawObstacles(con, g.level);
    drawStatusLabels(g);

    // Columns 18-22 are written over, with a blank at column 20 as the way in. This has to come
    // after the countdown line, which would fill the gap.
    con.setColour(13);
    con.moveCursor(21, 18);
    con.writeText("██ ██");
    g.entryGapOpen = true;

    refreshStatus(g);
    con.unblankDisplay();
}

// Covers the same five columns, 18-22, and leaves lineLength alone. The countdown reaches column
// 22 at its 34th tick; a later call would paint used cells as unused.
void closeEntryGap(Game& g) {
    Console& con = g.console;
    con.setColour(5, 4);
    con.moveCursor(21, 18);
    con.writeText(repeatGlyph(5, kUpperHalf));
    g.entryGapOpen = false;
    con.setColour(std::nullopt, 0);
}

}  // namespace crawlie
