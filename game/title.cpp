// The title screen, the instruction pages and the seed the title's key loop
// counts while the player looks at it.
#include "game/title.h"

#include "console/pace.h"
#include "game/prompts.h"

namespace crawlie {
namespace {

constexpr int kText = 15;
constexpr int kWorm = 10;
constexpr int kFood = 20;  // blinking
constexpr int kPrompt = 9;

void drawTitlePicture(Console& con) {
    con.setColour(kWorm);
    con.moveCursor(10, 16);
    con.writeTextLine("╔════════╡");
    con.moveCursor(11, 16);
    con.writeText("║");
    con.setColour(kText);
    con.moveCursor(11, 17);
    con.writeText("Crawlie");
    con.setColour(kWorm);
    con.moveCursor(11, 24);
    con.writeTextLine("╗");
    con.moveCursor(12, 16);
    con.writeTextLine("╚═══════╝");
    con.setColour(kText);
    con.moveCursor(23, 1);
    con.writeTextLine("Press ? for instructions");
    con.moveCursor(24, 1);
    con.writeText("Press <SPACE> to play");
    con.moveCursor(25, 1);
    con.writeText("Press <ESC> to EXIT");
    con.setColour(kText);
}

// Writes the food glyph in its own colour, going back to the text colour.
void writeFood(Console& con, bool lineAdvance) {
    con.setColour(kFood);
    if (lineAdvance)
        con.writeTextLine("■");
    else
        con.writeText("■");
    con.setColour(kText);
}

void drawKeysPage(Console& con) {
    con.clearScreen();
    con.writeText("This is Crawlie:  ");
    con.setColour(kWorm);
    con.writeTextLine("╔══════╡");
    con.setColour(kText);
    con.writeText("This is its food:  ");
    writeFood(con, true);
    con.writeTextLine("");
    con.writeTextLine("  You guide Crawlie through its world,");
    con.writeTextLine("but be careful!  It will die if you hit");
    con.writeTextLine("its head against anything but food.");
    con.writeTextLine("  Use these keys to move Crawlie:");
    con.writeTextLine("");

    // The number pad, with the direction each key sends the head.
    con.writeText("ABSOLUTE:");
    con.tabToColumn(18);
    con.writeTextLine("North");
    con.tabToColumn(20);
    con.writeTextLine(charText(24));
    con.tabToColumn(17);
    con.writeTextLine("┌─┬─┬─┐");
    con.tabToColumn(17);
    con.writeTextLine("│ │8│ │");
    con.tabToColumn(17);
    con.writeTextLine("├─┼─┼─┤");
    con.tabToColumn(12);
    con.writeText("West");
    con.writeText(charText(27));
    con.writeText("│4│ │6│");
    con.writeText(charText(26));
    con.writeTextLine("East");
    con.tabToColumn(17);
    con.writeTextLine("├─┼─┼─┤");
    con.tabToColumn(17);
    con.writeTextLine("│ │2│ │");
    con.tabToColumn(17);
    con.writeTextLine("└─┴─┴─┘");
    con.tabToColumn(20);
    con.writeTextLine(charText(25));
    con.tabToColumn(18);
    con.writeTextLine("South");

    // The two keys that turn the head from where it is going.
    con.writeTextLine("or RELATIVE:");
    con.tabToColumn(15);
    con.writeTextLine("┌───┬───┐");
    con.writeTextLine("Turn Left ╞═╗ │Ins│Del│ ╔═╡ Turn Right");
    con.tabToColumn(15);
    con.writeTextLine("└───┴───┘");
}

void drawRulesPage(Console& con) {
    con.clearScreen();
    con.writeTextLine("  Crawlie enters its world thru the gap");
    con.writeTextLine("at the bottom of your screen.  You then");
    con.writeText("guide it to eat the ");
    writeFood(con, false);
    con.writeTextLine(" that appears at");
    con.writeTextLine("some random location on the screen.");
    con.writeTextLine("  But don't take too long!  The line");
    con.writeTextLine("right below the playing field shrinks");
    con.writeTextLine("as you spend time manuevering Crawlie");
    con.writeTextLine("around its world.  If you take too long");
    con.writeText("three more ");
    writeFood(con, false);
    con.writeTextLine("'s appear on the screen.");
    con.writeTextLine("  As Crawlie eats its food, it grows in");
    con.writeTextLine("length.  Soon you will have trouble");
    con.writeTextLine("keeping Crawlie from running into its");
    con.writeTextLine("own tail!");
    con.writeText("  But don't worry, after eating ten ");
    writeFood(con, false);
    con.writeTextLine("'s");
    con.writeTextLine("(and any others for being slow) Crawlie");
    con.writeTextLine("may leave this world to reappear in the");
    con.writeTextLine("next (more complicated) world back as");
    con.writeTextLine("its old short self!");
    con.writeTextLine("  You start with three Crawlies, but");
    con.writeTextLine("you earn more at 5000, 10000, 20000,");
    con.writeTextLine("40000, etc.  Food starts at 100 points");
    con.writeTextLine("and doubles at each level.  Bonus is");
    con.writeTextLine("awarded for each level the first worm");
    con.writeText("survives.");
}

}  // namespace

bool promptSpace(Game& g) {
    Console& con = g.console;
    con.moveCursor(25, 14);
    con.setColour(kPrompt);
    con.writeText("Press <SPACE>");
    con.setColour(kText);
    return waitSpaceOrEscape(g);
}

bool showInstructions(Game& g) {
    g.console.keysNow(KeysNow::instructions);
    drawKeysPage(g.console);
    if (!promptSpace(g)) return false;
    drawRulesPage(g.console);
    return promptSpace(g);
}

namespace {

// Moves the seed counter on by `polls` polls: 1, 2, ... 32766, then 1 again.
void countPolls(Game& g, Micros polls) {
    g.seedCounter = static_cast<std::int16_t>((g.seedCounter - 1 + polls) % 32766 + 1);
}

}  // namespace

bool showTitle(Game& g) {
    Console& con = g.console;
    drawTitlePicture(con);
    con.keysNow(KeysNow::title);
    // The counter runs for as long as the title waits, so the moment the
    // player presses a key decides the seed of the food's generator. It
    // counts a poll a millisecond, as a loop resting that long between
    // polls would, but the wait itself sleeps until the key comes.
    for (;;) {
        countPolls(g, 1);
        g.keyText = con.pollKey();
        if (g.keyText.empty()) {
            Micros waited = con.awaitKey();
            Micros polls = (waited + kTitlePollRest - 1) / kTitlePollRest;
            if (polls > 1) countPolls(g, polls - 1);  // the last is the poll that finds the key
            continue;
        }
        if (g.keyText == "?" || g.keyText == "/") {
            con.seedRandom(static_cast<double>(g.seedCounter));
            return showInstructions(g);
        }
        if (g.keyText == "\x1b") return false;
        if (g.keyText == " ") {
            con.clearScreen();
            con.seedRandom(static_cast<double>(g.seedCounter));
            return true;
        }
    }
}

}  // namespace crawlie
