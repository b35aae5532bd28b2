// Measures crawlie-window on a virtual X server of its own: the time to the
// first complete frame, the CPU and wake-ups at the title and at a prompt,
// CPU and wake-ups per worm step in piloted play, the same while a world is
// held with the focus in another window, and peak memory; with --beside,
// the same of another build in turn on the same server, side by side.
//   crawlie_window_bench [path/to/crawlie-window] [--play SECONDS]
//                        [--terminal-cpu-per-step MS] [--beside path/to/crawlie-window]
#include <X11/Xlib.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/syscall_count.h"
#include "bench/window_screen.h"
#include "support/autopilot.h"
#include "support/files.h"
#include "support/xvfb_harness.h"

namespace {

using crawlie::bench::Field;
using crawlie::bench::Head;
using crawlie::bench::Heading;
using crawlie::bench::WindowScreen;
using crawlie::testing_window::OtherWindow;
using crawlie::testing_window::VirtualDisplay;
using crawlie::testing_window::WindowGame;

// Starts the game on a private X display, reads its window back as text, steers it with key
// presses and samples /proc before and after each phase. `main` sets up the font, the display and
// an X connection, which `measure` borrows for every run of every program. A run goes from title
// through play, prompt and focus loss to the exit, and a phase that is not reached keeps its NAN
// figures or its defaults. The runs are gathered per program in `Rounds`, from which `row` prints
// one line of the table at a time.
constexpr double kIdleSpell = 5;
// Let pass before an idle sample, so that the work set off by the last key or screen change is not
// counted as idle cost.
constexpr double kSettle = 0.3;

// The steady clock does not jump when the system time is set. Its zero means nothing by itself, so
// these values serve for differences and deadlines.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using crawlie::support::readFile;
using crawlie::support::statusField;

struct Figures {
    double cpu = 0;  // seconds, user + system, all threads alive now
    // Voluntary switches: a thread gave up its core to wait, so their number stands for its
    // wake-ups. Being pushed off by a busy machine is not counted.
    long switches = 0;
    long gameSwitches = 0;  // the game's own thread's
    int threads = 0;
};

// Adds up the figures of the threads listed under /proc at this moment. The totals run from each
// thread's start, so a caller takes two samples and subtracts. A process that cannot be opened
// gives all zeros.
Figures figuresOf(pid_t pid) {
    Figures f;
    std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(base.c_str());
    if (!tasks) return f;
    while (dirent* entry = readdir(tasks)) {
        // Passes over the entries "." and "..", which are not threads.
        if (entry->d_name[0] == '.') continue;
        std::string task = base + "/" + entry->d_name;
        ++f.threads;
        // The first number in schedstat is the thread's time on a core in nanoseconds, and strtod
        // stops at the blank behind it: 2500000 becomes 0.0025 s.
        f.cpu += std::strtod(readFile(task + "/schedstat").c_str(), nullptr) * 1e-9;
        long switches = statusField(readFile(task + "/status"), "voluntary_ctxt_switches");
        f.switches += switches;
        // On Linux the main thread's id equals the process id, which tells the game's own thread
        // from its helpers.
        if (std::to_string(pid) == entry->d_name) f.gameSwitches = switches;
    }
    closedir(tasks);
    return f;
}

// Searches the tree depth first and gives 0 if no window bears the title. A child's own name is
// tried before its descendants, so the outer of two nested matches wins.
Window findNamed(Display* x, Window under) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) && name) {
            if (std::string(name) == "Crawlie") found = children[i];
            // Xlib allocates the name, as it does the list of children below, and the caller has
            // to free both.
            XFree(name);
        }
        if (!found) found = findNamed(x, children[i]);
    }
    if (children) XFree(children);
    return found;
}

bool titleComplete(const WindowScreen& s) {
    return s.shows("Crawlie") && s.shows("Press ? for instructions") &&
           s.shows("Press <SPACE> to play") && s.shows("Press <ESC> to EXIT");
}

struct Idle {
    // NAN stands for "not measured", so a phase that was skipped cannot be taken for a perfect
    // zero.
    double wakeRate = NAN, cpuShare = NAN;
};

// Takes two samples about `kIdleSpell` apart and divides by the time that really passed, since a
// sleep may overrun. 10 switches and 0.01 s of CPU in 5 s give 2 wake-ups a second and a share of
// 0.002, printed as 0.2 %.
Idle watchIdle(pid_t pid) {
    pause(kSettle);
    Figures before = figuresOf(pid);
    double from = now();
    pause(kIdleSpell);
    Figures after = figuresOf(pid);
    double span = now() - from;
    return {(after.switches - before.switches) / span, (after.cpu - before.cpu) / span};
}

// Gives the X key names that `press` is handed; the default branch serves the one heading left,
// west.
std::string arrowName(Heading h) {
    switch (h) {
        case Heading::north:
            return "Up";
        case Heading::east:
            return "Right";
        case Heading::south:
            return "Down";
        default:
            return "Left";
    }
}

// Steps, periods, level and crashes grow as play goes on, while the time, CPU, switches, calls and
// threads are filled in at the planned crash. Until `ended` is true those still hold their
// defaults.
struct Play {
    double seconds = 0, cpu = 0;
    long switches = 0, gameSwitches = 0, steps = 0;
    long calls = -1;  // system calls, all threads; -1 where perf cannot count
    int crashes = 0, threads = 0;
    std::vector<double> periods;  // between steps that follow one another
    int level = 0;                // the highest level shown
    bool ended = false;
};

// From SPACE on the title to the prompt after the crash steered for once
// `playSeconds` have passed.
Play play(WindowGame& game, Display* x, Window window, WindowScreen& screen, double playSeconds) {
    // Nothing reports a step, so the loop polls: it grabs the window, checks for a prompt, finds
    // the head and compares it with the last position. The pilot chooses a heading after each move
    // it sees.
    Play p;
    crawlie::bench::FoodMemory food;
    std::optional<Head> last;
    double start = -1, lastStep = -1;
    Figures atStart;
    std::unique_ptr<crawlie::bench::SyscallCount> calls;
    bool crashing = false;
    // Leaves a minute beyond the wanted play for starting and for the steered crash: 60 s of play
    // may take 120 s in all.
    double giveUp = now() + playSeconds + 60;
    game.press({"space"});
    while (now() < giveUp) {
        if (!screen.grab(x, window)) break;
        double t = now();
        bool lost = screen.shows("PRESS <SPACE> TO CONTINUE");
        bool over = screen.shows("PRESS <ENTER> TO PLAY");
        if (lost || over) {
            // The same prompts follow the pilot's accidental crashes and the planned one;
            // `crashing` tells them apart. The former are answered and play goes on, the latter
            // ends the measurement.
            if (crashing) {
                // With CRAWLIE_BENCH_TRACE set: the screen at the last prompt.
                if (std::getenv("CRAWLIE_BENCH_TRACE"))
                    for (int r = 1; r <= 25; ++r)
                        std::fprintf(stderr, "%2d|%s|\n", r, screen.rowText(r).c_str());
                // Sampled before perf is stopped, because that waits for perf to end and the
                // game's time at the prompt would slip into the figures.
                Figures atEnd = figuresOf(game.pid());
                if (calls) p.calls = calls->stop();
                p.seconds = t - start;
                p.cpu = atEnd.cpu - atStart.cpu;
                p.switches = atEnd.switches - atStart.switches;
                p.gameSwitches = atEnd.gameSwitches - atStart.gameSwitches;
                p.threads = atEnd.threads;
                p.ended = true;
                return p;
            }
            ++p.crashes;
            game.press({lost ? "space" : "Return"});
            // Forgets the old world: the next head counts as one step instead of a distance from
            // the crash, and the wait at the prompt does not enter the periods.
            last.reset();
            lastStep = -1;
            // Gives the prompt time to go. If the next grab still showed it, the same crash would
            // be counted twice and the key sent again.
            pause(0.3);
            continue;
        }
        Field field = screen.field();
        // The food blinks, so a single grab can catch it dark; the memory fills the field in
        // before the pilot judges it.
        food.fill(field, t);
        std::optional<Head> head = crawlie::bench::findHead(field);
        bool moved = head && (!last || head->row != last->row || head->column != last->column);
        if (!moved) {
            // No head means there is no position to compare with. The comma keeps both resets
            // under the one condition, so the next head seen is a new start.
            if (!head) last.reset(), lastStep = -1;
            // Rests between looks that found no move, so the polling does not hold a core busy
            // that the game may need.
            pause(0.015);
            continue;
        }
        // A look can come after two moves (a grab of the window takes a few
        // milliseconds, more on a busy machine): each cell the head moved
        // is a step. A jump of more cells is a new start.
        int moves =
            last ? std::abs(head->row - last->row) + std::abs(head->column - last->column) : 1;
        // From row 10, column 5 to row 10, column 7 is 2 steps; to row 2, column 30 it would be 8
        // + 25 = 33, which is taken as a new start and counts 1.
        if (moves > 3) moves = 1;
        p.steps += moves;
        std::string panel = screen.rowText(23);
        // "LEVEL:" has six characters, so the number is read from just behind it. Text without
        // digits reads as 0, which leaves the highest level unchanged.
        if (auto at = panel.find("LEVEL:"); at != std::string::npos)
            p.level = std::max(p.level, std::atoi(panel.c_str() + at + 6));
        // Measuring begins at the first move seen, which keeps the title and the drawing of the
        // first world out of the figures per step.
        if (start < 0) {
            calls = std::make_unique<crawlie::bench::SyscallCount>(game.pid());
            start = t;
            atStart = figuresOf(game.pid());
        }
        // A gap that covers two or three moves would look like one slow step, so it is left out of
        // the periods though its moves are counted.
        if (lastStep >= 0 && moves == 1) p.periods.push_back(t - lastStep);
        lastStep = t;
        last = head;
        // Once set, this stays set: from here the pilot steers for a crash, and the next prompt
        // ends play.
        if (!crashing && t - start >= playSeconds) crashing = true;
        Heading wanted = crashing ? crawlie::bench::crashHeading(field, *head)
                                  : crawlie::bench::chooseHeading(field, *head);
        // A key is sent when the heading has to change. If the turn was not taken, the next move
        // shows the old heading still and the pilot decides afresh.
        if (wanted != head->heading) game.press({arrowName(wanted)});
    }
    // Reached at the time limit or when a grab fails. `ended` stays false, which makes `measure`
    // pass over the prompt and the held spell.
    return p;
}

// Sorts its own copy, so the caller's order is kept. With an even number of values it gives the
// upper of the middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Everything measured of one program, from its start to its end.
struct Run {
    std::string program;
    double firstFrame = NAN;
    Idle title, prompt, held;
    Play play;
    long peakKb = 0, anonKb = 0;
    bool wentOn = false;
    // Empty until the exit has been waited for, which is how a run that never got past the title
    // is told from one that ended.
    std::optional<crawlie::testing_window::Ended> ended;
    std::string failure;  // the run could not be measured
    // Asks for the whole course: a title, the planned crash, a held game that went on, and exit
    // status 0. One run short of this makes the bench return 2.
    bool clean() const {
        return failure.empty() && play.ended && wentOn && ended && ended->status == 0;
    }
};

// The program from its start to the title, through piloted play to a crash,
// at the prompt, held with the focus elsewhere, and out with ESC, ESC.
// Silent (no audio device), as the terminal is measured.
Run measure(const std::string& program, const VirtualDisplay& display, Display* x,
            const crawlie::FontGlyphs& font, double playSeconds) {
    Run run;
    run.program = program;
    WindowScreen screen(font);
    // Taken before the game is launched, so the first frame's time includes starting the process
    // and opening the window.
    double started = now();
    WindowGame game(program, display.name(), {"SDL_AUDIODRIVER=none"});
    Window window = 0;
    while (now() - started < 20) {
        // The search walks the whole window tree, so it stops once the window is found and the
        // handle is reused.
        if (!window) window = findNamed(x, DefaultRootWindow(x));
        if (window && screen.grab(x, window) && titleComplete(screen)) {
            run.firstFrame = now() - started;
            break;
        }
        // A short rest, since its length and that of a grab limit how finely the first frame can
        // be timed.
        pause(0.001);
    }
    if (std::isnan(run.firstFrame) || !game.findWindow()) {
        run.failure = "the title did not show";
        return run;
    }
    run.title = watchIdle(game.pid());
    run.play = play(game, x, window, screen, playSeconds);
    Play& p = run.play;
    // After any other end of play the screen may show a moving world, and its cost would pass for
    // that of a prompt.
    if (p.ended) run.prompt = watchIdle(game.pid());
    // Back into a world, then the focus to another window: the game holds.
    if (p.ended) {
        // `screen` still holds the last grab made in `play`, the one with the prompt, so it tells
        // which key answers it.
        game.press({screen.shows("PRESS <SPACE> TO CONTINUE") ? "space" : "Return"});
        double giveUp = now() + 30;
        // Waits until the prompt has gone and the panel shows, so that the focus is taken from a
        // world and not from a prompt. Each pass grabs anew, as the tests read the last grab.
        while (now() < giveUp && screen.grab(x, window) &&
               (screen.shows("PRESS <") || !screen.shows("TO GO:")))
            pause(0.01);
        // Lives to the end of this block, so the other window exists throughout the held spell.
        OtherWindow other(display.name());
        other.takeFocus();
        run.held = watchIdle(game.pid());
        game.focus();
        game.press({"space"});  // goes on, and the worm runs into the top wall
        giveUp = now() + 30;
        // Watches for the next prompt as proof that the game came out of its hold; if none comes
        // in 30 s, `wentOn` stays false.
        while (now() < giveUp && screen.grab(x, window) && !run.wentOn) {
            run.wentOn =
                screen.shows("PRESS <SPACE> TO CONTINUE") || screen.shows("PRESS <ENTER> TO PLAY");
            pause(0.05);
        }
    }
    // Read while the process still runs, as its memory figures are gone once it has exited.
    std::string status = readFile("/proc/" + std::to_string(game.pid()) + "/status");
    run.peakKb = statusField(status, "VmHWM");
    run.anonKb = statusField(status, "RssAnon");
    game.press({"Escape"});
    // The first Escape brings up a question and the second answers it; the pause lets the question
    // appear in between.
    pause(0.5);
    game.press({"Escape"});
    run.ended = game.waitForExit(10);
    return run;
}

// Milliseconds of CPU over all threads for one cell moved: 0.9 s over 3000 steps is 0.3 ms.
// Without steps there is no figure, hence NAN.
double perStep(const Run& r) { return r.play.steps ? r.play.cpu * 1000 / r.play.steps : NAN; }

// The rounds of each program measured: the game's first, then the one
// beside it.
using Rounds = std::vector<std::vector<Run>>;

// Picks one figure out of each round, in round order, so that `row` and the verdict on the
// terminal ratio work from the same values.
std::vector<double> valuesOf(const std::vector<Run>& runs,
                             const std::function<double(const Run&)>& value) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(value(r));
    return v;
}

// A figure for each program, side by side: the median of its rounds, with
// their range when there are several.
void row(const Rounds& rounds, const char* figure, const std::function<double(const Run&)>& value,
         int decimals, const std::string& note = "") {
    std::printf("%-44s", figure);
    for (const std::vector<Run>& runs : rounds) {
        std::vector<double> v = valuesOf(runs, value);
        char text[64];
        // Rounds giving 1.2, 1.5 and 1.3 print as "1.3 [1.2-1.5]"; a single round prints its value
        // alone.
        if (v.size() > 1) {
            auto [low, high] = std::minmax_element(v.begin(), v.end());
            std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", decimals, median(v), decimals,
                          *low, decimals, *high);
        } else {
            std::snprintf(text, sizeof text, "%.*f", decimals, v.empty() ? NAN : v.front());
        }
        std::printf(" %24s", text);
    }
    std::printf("  %s\n", note.c_str());
}

}  // namespace

// Returns 0 when every run went its whole course, 1 when the font, the display or the connection
// is not to be had, and 2 when a run fell short. The CPU target is printed but does not change the
// status.
int main(int argc, char** argv) {
    std::string program = CRAWLIE_WINDOW_PROGRAM;
    std::string beside;
    double playSeconds = 60;
    int roundCount = 1;
    double terminalStep = NAN;  // the terminal's CPU per step in the same run (ms)
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--play" && i + 1 < argc)
            playSeconds = std::atof(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            roundCount = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--terminal-cpu-per-step" && i + 1 < argc)
            terminalStep = std::atof(argv[++i]);
        else if (arg == "--beside" && i + 1 < argc)
            beside = argv[++i];
        else if (arg == "-h" || arg == "--help") {
            std::printf(
                "usage: %s [path/to/crawlie-window] [--play SECONDS] [--rounds N]\n"
                "          [--terminal-cpu-per-step MS] [--beside "
                "path/to/another/crawlie-window]\n",
                argv[0]);
            return 0;
        } else
            program = arg;
    }
    // The font is what the window's pixels are read back with, so without it no screen text could
    // be recognised. The runs borrow it by reference.
    crawlie::FontLoad font = crawlie::loadFont();
    if (!font.font) {
        std::fprintf(stderr, "crawlie_window_bench: %s\n", font.error.c_str());
        return 1;
    }
    VirtualDisplay display;
    if (!display.running()) {
        std::fprintf(stderr, "crawlie_window_bench: %s\n", display.failure().c_str());
        return 1;
    }
    // The bench's own connection, apart from the game's, used to find and grab the window. It
    // stays open until the last run is over.
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) {
        std::fprintf(stderr, "crawlie_window_bench: cannot reach %s\n", display.name().c_str());
        return 1;
    }
    std::printf(
        "\nCrawlie window benchmark: %s on Xvfb %s (1280 x 1024 x 24), %.0f s of play, "
        "silent, %d round%s\n",
        program.c_str(), display.name().c_str(), playSeconds, roundCount,
        roundCount == 1 ? "" : "s");
    if (!beside.empty())
        std::printf("beside it, in turn on the same server, each round in the other order: %s\n",
                    beside.c_str());
    std::printf("No other game in a window is measured: the window is held to the terminal.\n");
    // Shows the heading at once even when the output goes to a pipe, as minutes of play may pass
    // before the table.
    std::fflush(stdout);

    // Rounds alternate which program goes first, as the first after a
    // fresh server may fare differently.
    std::vector<std::string> programs = {program};
    if (!beside.empty()) programs.push_back(beside);
    Rounds runs(programs.size());
    for (int round = 0; round < roundCount; ++round)
        for (std::size_t k = 0; k < programs.size(); ++k) {
            // With two programs, round 0 runs 0 then 1 and round 1 runs 1 then 0. Results are
            // filed under `which`, so a program keeps its column whatever the order.
            std::size_t which = round % 2 == 0 ? k : programs.size() - 1 - k;
            runs[which].push_back(measure(programs[which], display, x, *font.font, playSeconds));
        }
    XCloseDisplay(x);

    std::printf("\n%-44s %24s", "figure", "window");
    if (runs.size() > 1) std::printf(" %24s", "beside");
    std::printf("\n%s\n", std::string(runs.size() > 1 ? 120 : 96, '-').c_str());
    row(
        runs, "start to complete title frame (ms)",
        [](const Run& r) { return r.firstFrame * 1000; }, 1);
    row(
        runs, "wake-ups per second at the title", [](const Run& r) { return r.title.wakeRate; }, 1,
        "(no blinking cell)");
    row(
        runs, "CPU share of one core at the title (%)",
        [](const Run& r) { return r.title.cpuShare * 100; }, 3);
    row(
        runs, "wake-ups per second at SPACE TO CONTINUE",
        [](const Run& r) { return r.prompt.wakeRate; }, 1,
        "(two for each of 3.75 blink edges while food shows)");
    row(
        runs, "CPU share of one core at the prompt (%)",
        [](const Run& r) { return r.prompt.cpuShare * 100; }, 3);
    row(
        runs, "wake-ups per second held (focus elsewhere)",
        [](const Run& r) { return r.held.wakeRate; }, 1, "(target 0)");
    row(
        runs, "CPU share of one core held (%)", [](const Run& r) { return r.held.cpuShare * 100; },
        3);
    row(runs, "CPU per worm step (ms)", perStep, 4, "(a step: a cell the head moved)");
    // Without the terminal's figure there is nothing to divide by; the line is still printed, with
    // NAN, so the table keeps its shape.
    if (std::isnan(terminalStep)) {
        row(
            runs, "  / the terminal's in the same run", [](const Run&) { return double(NAN); }, 2,
            "(scripts/bench runs both)");
    } else {
        // The verdict rests on the first program's median, not on the one beside it. 0.30 ms
        // against the terminal's 0.20 ms gives 1.50, which meets the target.
        double ratio = median(valuesOf(runs.front(), perStep)) / terminalStep;
        char note[96];
        std::snprintf(note, sizeof note, "target <= 2 (terminal %.4f ms): %s", terminalStep,
                      ratio <= 2 ? "met" : "NOT MET");
        row(
            runs, "  / the terminal's in the same run",
            [terminalStep](const Run& r) { return perStep(r) / terminalStep; }, 2, note);
    }
    row(
        runs, "CPU per minute of play (ms)",
        [](const Run& r) {
            // Scales the CPU to a full minute, so runs of different length compare: 0.45 s used in
            // 30 s of play gives 900 ms.
            return r.play.seconds > 0 ? r.play.cpu * 1000 * 60 / r.play.seconds : NAN;
        },
        1);
    row(
        runs, "wake-ups per worm step in play",
        [](const Run& r) { return r.play.steps ? double(r.play.switches) / r.play.steps : NAN; }, 2,
        "(all threads)");
    row(
        runs, "  of them the game's own thread",
        [](const Run& r) {
            return r.play.steps ? double(r.play.gameSwitches) / r.play.steps : NAN;
        },
        2);
    row(
        runs, "system calls per worm step in play",
        [](const Run& r) {
            // A count of -1 means perf gave none; it becomes NAN here, or it would print as a tiny
            // negative rate.
            return r.play.steps && r.play.calls >= 0 ? double(r.play.calls) / r.play.steps : NAN;
        },
        1, runs.front().front().play.calls >= 0 ? "(all threads)" : "(perf cannot count here)");
    row(
        runs, "step period, median (ms)",
        [](const Run& r) { return median(r.play.periods) * 1000; }, 2);
    row(
        runs, "peak resident memory (MiB, VmHWM)", [](const Run& r) { return r.peakKb / 1024.0; },
        2);
    row(
        runs, "  of it private, not library pages (MiB)",
        [](const Run& r) { return r.anonKb / 1024.0; }, 2);
    bool clean = true;
    for (const std::vector<Run>& each : runs)
        for (const Run& r : each) {
            const Play& p = r.play;
            std::printf(
                "\n%s: %.1f s of play, %ld steps, up to level %d, %d pilot crashes, %d threads, "
                "exit status %d\n",
                r.program.c_str(), p.seconds, p.steps, p.level, p.crashes, p.threads,
                r.ended ? r.ended->status : -1);
            if (!r.failure.empty()) std::printf("  problem: %s\n", r.failure.c_str());
            // A run that failed at the title has had its problem printed above, so the missing
            // crash is not reported as a second one.
            if (r.failure.empty() && !p.ended)
                std::printf("  problem: no crash at the end of play\n");
            if (p.ended && !r.wentOn)
                std::printf("  problem: the held game did not go on to a crash\n");
            // Gathers the verdict without leaving the loop, so the details of all runs are printed
            // even after a bad one.
            clean = clean && r.clean();
        }
    return clean ? 0 : 2;
}
