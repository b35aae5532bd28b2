// The answers to --help and --version, and the usage line for anything else.
// They are written before the game touches the terminal or the window, so
// they go out as plain lines a shell or a pipe can take.
#include "game/command_line.h"

#include <iostream>
#include <string>

namespace crawlie {
namespace {

// Turns the command line into an early answer or leave to play: answerCommandLine() gives no value
// when there are no arguments, and otherwise an exit status once the text has been written. The
// help is joined from the fixed blocks below, with the front end choosing the program's name, the
// extra keys and the status list. Nothing is kept between calls.
constexpr std::string_view kKeys =
    "Keys (the keypad works with Num Lock on or off):\n"
    "  Up, 8 or H        north\n"
    "  Right, 6 or M     east\n"
    "  Down, 2 or P      south\n"
    "  Left, 4 or K      west\n"
    "  Ins, 0 or R       turn left\n"
    "  Del, . or S       turn right\n"
    "  SPACE             pause, and go on; play; try the world again\n"
    "  ENTER             a new game after the last worm\n"
    "  ESC               leave: at once on the title, asked first after a crash\n"
    "  ?                 the instructions, on the title\n"
    "  Ctrl+C            stop at once\n"
    "  Ctrl+Z            suspend; the game waits until it is resumed\n";

// Has no blank line or heading of its own, since helpText() puts it straight after kKeys, where it
// reads as the last row of that list. The blocks after it open with an empty line instead.
constexpr std::string_view kWindowKeys = "  F11 or Alt+Enter  full screen, and back\n";

// The six button rows have the same words and column as padHelpLines() in game/controls.cpp builds
// from its table, so a changed button concerns both places.
constexpr std::string_view kPadButtons =
    "\n"
    "A gamepad (plugged in before or during the game):\n"
    "  D-pad, left stick  steer, as the arrows\n"
    "  LB, RB             turn left, right (Ins, Del)\n"
    "  A                  SPACE\n"
    "  Start              ENTER\n"
    "  B or Back          ESC\n"
    "  Y                  ?\n"
    "\n"
    "While the window is minimised, hidden or without the focus, play is held;\n"
    "a key, a click or a button goes on.\n";

constexpr std::string_view kOptions =
    "\n"
    "Options:\n"
    "  --help     this text\n"
    "  --version  the name and version\n";

// The statuses from 129 up are 128 plus the signal's number, as shells report them: Ctrl+C is
// SIGINT, 2, hence 130.
constexpr std::string_view kTerminalStatuses =
    "\n"
    "Exit status:\n"
    "  0    the game ended\n"
    "  1    the terminal cannot show the game, or left at the size notice\n"
    "  2    a wrong argument\n"
    "  129  the terminal hung up\n"
    "  130  stopped with Ctrl+C\n"
    "  131  stopped with Ctrl+\\\n"
    "  143  terminated\n";

constexpr std::string_view kWindowStatuses =
    "\n"
    "Exit status:\n"
    "  0    the game ended, or its window was closed\n"
    "  1    no window can be opened, or the display went away\n"
    "  2    a wrong argument\n"
    "  130  stopped with Ctrl+C in the terminal that started it\n"
    "  143  terminated\n";

// The view is of a string literal, so it stays valid for the whole run.
std::string_view programName(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::window ? "crawlie-window" : "crawlie";
}

std::string usageLine(FrontEnd frontEnd) {
    return "Usage: " + std::string(programName(frontEnd)) + " [--help | --version]\n";
}

std::string helpText(FrontEnd frontEnd) {
    bool window = frontEnd == FrontEnd::window;
    std::string text = usageLine(frontEnd);
    text += "\nCrawlie, a worm game on a 40 x 25 colour text screen, ";
    text += window ? "in a window of its own.\n" : "played in this terminal.\n";
    text +=
        "Steer the worm to the food; it grows with every bite. After ten (and\n"
        "three more each time the line under the field runs out) the exit in the\n"
        "top wall opens into the next, harder world.\n\n";
    text += kKeys;
    if (window) text += kWindowKeys;
    if (window) text += kPadButtons;
    text += kOptions;
    text += window ? kWindowStatuses : kTerminalStatuses;
    return text;
}

}  // namespace

std::string_view gameVersion() { return CRAWLIE_VERSION; }

// The streams are parameters, so the answer can go elsewhere than the standard ones. An empty
// result means play; any value, 0 included, means the program has had its answer.
std::optional<int> answerCommandLine(int argc, const char* const argv[], FrontEnd frontEnd,
                                     std::ostream& out, std::ostream& err) {
    // Also covers an argc of 0, where argv[1] must not be read.
    if (argc <= 1) return std::nullopt;
    std::string_view argument = argv[1];
    // Only one argument, spelled exactly, is taken: "--help --version" makes argc 3 and gets the
    // usage line and status 2, as does "-h".
    if (argc > 2 || (argument != "--help" && argument != "--version")) {
        err << usageLine(frontEnd) << std::flush;
        return 2;
    }
    if (argument == "--help") {
        out << helpText(frontEnd);
    } else {
        out << programName(frontEnd) << ' ' << gameVersion() << '\n';
    }
    // The flush has to come before the test: a full disk may show only when the buffered text is
    // really written.
    out << std::flush;
    if (!out) {
        // A help nobody can read is no success: a full disk or a closed pipe.
        err << programName(frontEnd) << ": the answer could not be written\n" << std::flush;
        return 1;
    }
    return 0;
}

std::optional<int> answerCommandLine(int argc, char* argv[], FrontEnd frontEnd) {
    return answerCommandLine(argc, argv, frontEnd, std::cout, std::cerr);
}

}  // namespace crawlie
