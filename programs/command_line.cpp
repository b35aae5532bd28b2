// The answers to --help and --version, and the usage line for anything else.
// They are written before the game touches the terminal or the window, so
// they go out as plain lines a shell or a pipe can take.
#include "programs/command_line.h"

#include <iostream>
#include <string>

#include "game/controls.h"

namespace crawlie {
namespace {

// Decides from the program's arguments whether the game plays or the program ends with an exit
// status, and builds the texts it prints. The answerCommandLine overloads meet in the one that
// takes both options and streams, which tries the play options first and only then answers help,
// version or a mistake. An empty result means play, with the choices left in the caller's
// PlayOptions; a number means the program is done. The FrontEnd value travels through the calls,
// because the two programs differ in name, accepted options and help. The help is joined from the
// constants below, so their leading and trailing newlines decide its layout.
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
    "  ? or /            the instructions, on the title\n"
    "  Ctrl+C            stop at once\n"
    "  Ctrl+Z            suspend; the game waits until it is resumed\n";

// No blank line or heading of its own: it continues the list in kKeys and has to be appended
// straight after it.
constexpr std::string_view kWindowKeys = "  F11 or Alt+Enter  full screen, and back\n";

// The pad's buttons come between these, from the game's controls.
constexpr std::string_view kPadHeading =
    "\n"
    "A gamepad (plugged in before or during the game):\n";
constexpr std::string_view kHold =
    "\n"
    "While the window is minimised, hidden or without the focus, play is held;\n"
    "a key, a click or a button goes on.\n";

// Text only: the parser does not read it. A new option has to be added here, in usageLines and in
// readPlayOptions.
constexpr std::string_view kOptions =
    "\n"
    "Options:\n"
    "  --help           this text\n"
    "  --version        the name and version\n"
    "  --mute           play without sound (the same game, at the same pace)\n"
    "  --record FILE    keep the whole run in FILE, written as it goes; an\n"
    "                   existing FILE is refused, and a folder (DIR/) gets a\n"
    "                   new crawlie-YYYYMMDD-HHMMSS.replay\n"
    "  --overwrite      with --record: replace an existing FILE\n"
    "  --replay FILE    play the run kept in FILE again, at its own pace\n";

// Continues the kOptions list, so it starts without a blank line. Only the terminal's help adds
// it, as readPlayOptions refuses --check for the window.
constexpr std::string_view kCheckOption =
    "  --replay FILE --check\n"
    "                   play it at once without a screen and print one line:\n"
    "                   score, high score, worlds reached, digest of the last\n"
    "                   screen; status 0 when it played to its end\n";

constexpr std::string_view kReplayKeys =
    "\n"
    "Keys while a replay plays:\n"
    "  SPACE             hold, and go on\n"
    "  + and -           double and halve the speed (1/4 to 16 times)\n"
    "  ESC or Ctrl+C     end it\n";

// The statuses above 128 follow the shell's custom of 128 plus the signal number: 129 is SIGHUP
// (1), 130 SIGINT (2), 131 SIGQUIT (3) and 143 SIGTERM (15).
constexpr std::string_view kTerminalStatuses =
    "\n"
    "Exit status:\n"
    "  0    the game ended; a replay ended or played to its end\n"
    "  1    the terminal cannot show the game, or left at the size notice;\n"
    "       a replay that cannot be read or did not play to its end; a\n"
    "       recording that cannot be written\n"
    "  2    a wrong argument\n"
    "  129  the terminal hung up\n"
    "  130  stopped with Ctrl+C\n"
    "  131  stopped with Ctrl+\\\n"
    "  143  terminated\n";

constexpr std::string_view kWindowStatuses =
    "\n"
    "Exit status:\n"
    "  0    the game ended, or its window was closed; a replay ended\n"
    "  1    no window can be opened, or the display went away; a replay\n"
    "       that cannot be read or did not play to its end; a recording that\n"
    "       cannot be written\n"
    "  2    a wrong argument\n"
    "  130  stopped with Ctrl+C in the terminal that started it\n"
    "  143  terminated\n";

std::string_view programName(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::window ? "crawlie-window" : "crawlie";
}

// The ways to play, then the answers: two lines, as one would not fit 80
// columns.
std::string usageLines(FrontEnd frontEnd) {
    // Copied into a string because the + chain below needs one to join literals to. The seven
    // spaces that open the second line match the width of "Usage: ", so both program names start
    // in the same column.
    std::string name(programName(frontEnd));
    return "Usage: " + name +
           (frontEnd == FrontEnd::window
                ? " [--mute] [--record FILE [--overwrite] | --replay FILE]\n"
                : " [--mute] [--record FILE [--overwrite] | --replay FILE [--check]]\n") +
           "       " + name + " --help | --version\n";
}

// The options that play: each at most once, a file after --record and
// --replay, --check only with --replay and only without a screen of its own
// to give up, --overwrite only with --record, no recording of a replay;
// --mute with any of them.
bool readPlayOptions(int argc, const char* const argv[], FrontEnd frontEnd, PlayOptions& options) {
    // Filled apart from the caller's options and copied over only on success, so a refused command
    // line leaves them as they were.
    PlayOptions read;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // A repeated flag fails its own test and falls through to the file options, where it
        // matches neither and is refused. --check for the window takes the same path.
        if (argument == "--check" && frontEnd == FrontEnd::terminal && !read.check) {
            read.check = true;
            continue;
        }
        if (argument == "--overwrite" && !read.overwrite) {
            read.overwrite = true;
            continue;
        }
        if (argument == "--mute" && !read.mute) {
            read.mute = true;
            continue;
        }
        // Points at the field the next argument will fill, or at nothing for an unknown option.
        std::string* file = argument == "--record"   ? &read.recordTo
                            : argument == "--replay" ? &read.replayFrom
                                                     : nullptr;
        // An empty field means "not given", so an empty name is refused and a filled field marks a
        // repeat: in "--replay a --replay b" the second finds "a" and fails. The test for the last
        // argument must come before argv[i + 1] is read. The name is taken whatever it looks like:
        // "--record --mute" records into a file called "--mute".
        if (!file || !file->empty() || i + 1 == argc || argv[i + 1][0] == '\0') return false;
        *file = argv[++i];
    }
    // Combinations are judged after the loop, so order does not matter: "--check --replay a" is as
    // good as "--replay a --check".
    if (read.check && read.replayFrom.empty()) return false;
    if (read.overwrite && read.recordTo.empty()) return false;
    if (!read.recordTo.empty() && !read.replayFrom.empty()) return false;
    options = read;
    return true;
}

std::string helpText(FrontEnd frontEnd) {
    bool window = frontEnd == FrontEnd::window;
    std::string text = usageLines(frontEnd);
    text += "\nCrawlie, a worm game on a 40 x 25 colour text screen, ";
    text += window ? "in a window of its own.\n" : "played in this terminal.\n";
    text +=
        "Steer the worm to the food; it grows with every bite. After ten (and\n"
        "three more each time the line under the field runs out) the exit in the\n"
        "top wall opens into the next, harder world.\n\n";
    text += kKeys;
    if (window) text += kWindowKeys;
    if (window) {
        text += kPadHeading;
        text += padHelpLines();
        text += kHold;
    }
    text += kOptions;
    if (!window) text += kCheckOption;
    text += kReplayKeys;
    text += window ? kWindowStatuses : kTerminalStatuses;
    return text;
}

}  // namespace

// The view does not own its text, so the macro has to expand to something that lives as long as
// the program, such as a string literal.
std::string_view gameVersion() { return CRAWLIE_VERSION; }

std::optional<int> answerCommandLine(int argc, const char* const argv[], FrontEnd frontEnd,
                                     PlayOptions& options, std::ostream& out, std::ostream& err) {
    // Reset first, so that after an answer or a mistake the caller holds defaults and nothing from
    // an earlier use.
    options = PlayOptions{};
    if (argc <= 1) return std::nullopt;
    std::string_view argument = argv[1];
    // Help and version are kept from the option reader, which knows neither and would refuse them.
    if (argument != "--help" && argument != "--version" &&
        readPlayOptions(argc, argv, frontEnd, options))
        return std::nullopt;
    // Both stand alone: "--help --mute" ends here by its count, "--mute --help" because its first
    // argument is neither. Past this point there is exactly one argument, one of the two.
    if (argc > 2 || (argument != "--help" && argument != "--version")) {
        err << usageLines(frontEnd) << std::flush;
        return 2;
    }
    if (argument == "--help") {
        out << helpText(frontEnd);
    } else {
        out << programName(frontEnd) << ' ' << gameVersion() << '\n';
    }
    // Flushed before the stream is tested, since a failed write may show only when the buffer is
    // emptied.
    out << std::flush;
    if (!out) {
        // A help nobody can read is no success: a full disk or a closed pipe.
        err << programName(frontEnd) << ": the answer could not be written\n" << std::flush;
        return 1;
    }
    return 0;
}

// For callers that need only the status: the options are still checked in full, then dropped.
std::optional<int> answerCommandLine(int argc, const char* const argv[], FrontEnd frontEnd,
                                     std::ostream& out, std::ostream& err) {
    PlayOptions options;
    return answerCommandLine(argc, argv, frontEnd, options, out, err);
}

std::optional<int> answerCommandLine(int argc, char* argv[], FrontEnd frontEnd,
                                     PlayOptions& options) {
    return answerCommandLine(argc, argv, frontEnd, options, std::cout, std::cerr);
}

}  // namespace crawlie
