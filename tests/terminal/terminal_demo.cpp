// A few known cells on the real terminal, for the pseudo-terminal tests:
// it shows them, then echoes the codes of each key until "q" ("b" also
// stops the blinking cell's blinking).
//   --throw      fails with an exception at the first key
//   --terminate  calls std::terminate at the first key
//   --tick       keeps resting (a wait on the clock) between key polls instead of waiting for keys
//   --nap        the same, with rests of a second
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/terminal/terminal_session.h"
#include "tests/terminal/known_cells.h"

namespace {

void echoKey(crawlie::Console& console, const std::string& key, int count) {
    std::string codes = "key " + std::to_string(count) + ":";
    for (unsigned char c : key) codes += " " + std::to_string(c);
    console.moveCursor(12, 1);
    console.setColour(7, 0);
    console.writeText(codes + "          ");
}

}  // namespace

int main(int argc, char** argv) {
    bool fail = false, tick = false, crash = false;
    crawlie::Micros rest = 50000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--throw") == 0) fail = true;
        if (std::strcmp(argv[i], "--tick") == 0) tick = true;
        if (std::strcmp(argv[i], "--nap") == 0) tick = true, rest = 1000000;
        if (std::strcmp(argv[i], "--terminate") == 0) crash = true;
    }
    return crawlie::runInTerminal(nullptr, [&](crawlie::ConsoleBackend& backend) {
        crawlie::Console console(backend);
        crawlie::testing_pty::drawKnownCells(console);
        for (int count = 1;;) {
            std::string key;
            if (tick) {
                console.rest(rest);
                key = console.pollKey();
                if (key.empty()) continue;
            } else {
                console.awaitKey();
                key = console.pollKey();
                if (key.empty()) continue;
            }
            if (fail) throw std::runtime_error("the demo was told to fail");
            if (crash) std::terminate();
            if (key == "q") return;
            if (key == "b") crawlie::testing_pty::stopBlinking(console);
            echoKey(console, key, count++);
        }
    });
}
