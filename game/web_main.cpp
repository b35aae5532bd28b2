// Crawlie's entry in a web page: the game on the page's canvas, drawn with
// the console font built into the program, with the speaker's tones once
// the player's first key has let the page make sound. Ctrl+Break ends it
// from wherever it is, as the end of the game does.
#include "console/console.h"
#include "console/raster/font.h"
#include "console/web/embedded_font.h"
#include "console/web/web_backend.h"
#include "game/flow.h"

int main() {
    crawlie::FontLoad load = crawlie::loadFontFromBytes(crawlie::embeddedFont());
    if (!load.font) {
        crawlie::announceCannotShow(load.error);
        return 1;
    }
    crawlie::WebBackend backend(*load.font);
    crawlie::Console console(backend);
    crawlie::Game game(console);
    try {
        crawlie::runGame(game);
    } catch (const crawlie::ProgramInterrupted&) {
        // Ctrl+Break: the page ends the game as ESC, ESC does.
    }
    backend.announceEnd();
    return 0;
}
