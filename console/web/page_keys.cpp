// The keys the page hands the game, kept in the console's type-ahead queue
// from the moment the program runs, before the game's back end is made.
#include <emscripten.h>

#include "console/web/web_backend.h"

namespace crawlie {

TypeAhead& pageTypeAhead() {
    static TypeAhead keys;
    return keys;
}

}  // namespace crawlie

extern "C" {

// A key for the game, as its character code, or as 256 plus the scan code
// of an extended key.
EMSCRIPTEN_KEEPALIVE void crawlie_hand_key(int key) {
    if (key >= 256)
        crawlie::pageTypeAhead().hand(std::string{'\0', static_cast<char>(key - 256)});
    else
        crawlie::pageTypeAhead().hand(std::string(1, static_cast<char>(key)));
}
}
