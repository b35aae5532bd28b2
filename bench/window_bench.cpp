// Measures crawlie-window on a virtual X server of its own: the time to the
// first complete frame, the CPU and wake-ups at the title and at a prompt,
// CPU and wake-ups per worm step in piloted play, the same while a world is
// held with the focus in another window, and peak memory.
//   crawlie_window_bench [path/to/crawlie-window] [--play SECONDS]
#include <X11/Xlib.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/syscall_count.h"
#include "bench/window_screen.h"
#include "support/autopilot.h"
#include "support/xvfb_harness.h"
#include "support/files.h"

namespace {

using crawlie::bench::Field;
using crawlie::bench::Head;
using crawlie::bench::Heading;
using crawlie::bench::WindowScreen;
using crawlie::testing_window::OtherWindow;
using crawlie::testing_window::VirtualDisplay;
using crawlie::testing_window::WindowGame;

constexpr double kIdleSpell = 5;
constexpr double kSettle = 0.3;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using crawlie::support::readFile;
using crawlie::support::statusField;

struct Figures {
    double cpu = 0;  // seconds, user + system, all threads alive now
    long switches = 0;
    int threads = 0;
};

Figures figuresOf(pid_t pid) {
    Figures f;
    std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(base.c_str());
    if (!tasks) return f;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string task = base + "/" + entry->d_name;
        ++f.threads;
        f.cpu += std::strtod(readFile(task + "/schedstat").c_str(), nullptr) * 1e-9;
        f.switches += statusField(readFile(task + "/status"), "voluntary_ctxt_switches");
    }
    closedir(tasks);
    return f;
}

Window findNamed(Display* x, Window under) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) && name) {
            if (std::string(name) == "Crawlie") found = children[i];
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
    double wakeRate = NAN, cpuShare = NAN;
};

Idle watchIdle(pid_t pid) {
    pause(kSettle);
    Figures before = figuresOf(pid);
    double from = now();
    pause(kIdleSpell);
    Figures after = figuresOf(pid);
    double span = now() - from;
    return {(after.switches - before.switches) / span, (after.cpu - before.cpu) / span};
}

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

struct Play {
    double seconds = 0, cpu = 0;
    long switches = 0, steps = 0;
    long calls = -1;  // system calls, all threads; -1 where perf cannot count
    int crashes = 0, threads = 0;
    std::vector<double> periods;  // between steps that follow one another
    int level = 0;                // the highest level shown
    bool ended = false;
};

// From SPACE on the title to the prompt after the crash steered for once
// `playSeconds` have passed.
Play play(WindowGame& game, Display* x, Window window, WindowScreen& screen, double playSeconds) {
    Play p;
    crawlie::bench::FoodMemory food;
    std::optional<Head> last;
    double start = -1, lastStep = -1;
    Figures atStart;
    std::unique_ptr<crawlie::bench::SyscallCount> calls;
    bool crashing = false;
    double giveUp = now() + playSeconds + 60;
    game.press({"space"});
    while (now() < giveUp) {
        if (!screen.grab(x, window)) break;
        double t = now();
        bool lost = screen.shows("PRESS <SPACE> TO CONTINUE");
        bool over = screen.shows("PRESS <ENTER> TO PLAY");
        if (lost || over) {
            if (crashing) {
                // With CRAWLIE_BENCH_TRACE set: the screen at the last prompt.
                if (std::getenv("CRAWLIE_BENCH_TRACE"))
                    for (int r = 1; r <= 25; ++r)
                        std::fprintf(stderr, "%2d|%s|\n", r, screen.rowText(r).c_str());
                Figures atEnd = figuresOf(game.pid());
                if (calls) p.calls = calls->stop();
                p.seconds = t - start;
                p.cpu = atEnd.cpu - atStart.cpu;
                p.switches = atEnd.switches - atStart.switches;
                p.threads = atEnd.threads;
                p.ended = true;
                return p;
            }
            ++p.crashes;
            game.press({lost ? "space" : "Return"});
            last.reset();
            lastStep = -1;
            pause(0.3);
            continue;
        }
        Field field = screen.field();
        food.fill(field, t);
        std::optional<Head> head = crawlie::bench::findHead(field);
        bool moved = head && (!last || head->row != last->row || head->column != last->column);
        if (!moved) {
            if (!head) last.reset(), lastStep = -1;
            pause(0.015);
            continue;
        }
        ++p.steps;
        std::string panel = screen.rowText(23);
        if (auto at = panel.find("LEVEL:"); at != std::string::npos)
            p.level = std::max(p.level, std::atoi(panel.c_str() + at + 6));
        if (start < 0) {
            calls = std::make_unique<crawlie::bench::SyscallCount>(game.pid());
            start = t;
            atStart = figuresOf(game.pid());
        }
        if (lastStep >= 0) p.periods.push_back(t - lastStep);
        lastStep = t;
        last = head;
        if (!crashing && t - start >= playSeconds) crashing = true;
        Heading wanted = crashing ? crawlie::bench::crashHeading(field, *head)
                                  : crawlie::bench::chooseHeading(field, *head);
        if (wanted != head->heading) game.press({arrowName(wanted)});
    }
    return p;
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void row(const char* figure, double value, int decimals, const char* note = "") {
    std::printf("%-48s %12.*f  %s\n", figure, decimals, value, note);
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = CRAWLIE_WINDOW_PROGRAM;
    double playSeconds = 60;
    double terminalStep = NAN;  // the terminal's CPU per step in the same run (ms)
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--play" && i + 1 < argc)
            playSeconds = std::atof(argv[++i]);
        else if (arg == "--terminal-cpu-per-step" && i + 1 < argc)
            terminalStep = std::atof(argv[++i]);
        else if (arg == "-h" || arg == "--help") {
            std::printf(
                "usage: %s [path/to/crawlie-window] [--play SECONDS] [--terminal-cpu-per-step MS]\n",
                argv[0]);
            return 0;
        } else
            program = arg;
    }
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
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) {
        std::fprintf(stderr, "crawlie_window_bench: cannot reach %s\n", display.name().c_str());
        return 1;
    }
    std::printf("\nCrawlie window benchmark: %s on Xvfb %s (1280 x 1024 x 24), %.0f s of play\n",
                program.c_str(), display.name().c_str(), playSeconds);
    std::fflush(stdout);

    WindowScreen screen(*font.font);
    double started = now();
    WindowGame game(program, display.name());
    Window window = 0;
    double firstFrame = NAN;
    while (now() - started < 20) {
        if (!window) window = findNamed(x, DefaultRootWindow(x));
        if (window && screen.grab(x, window) && titleComplete(screen)) {
            firstFrame = now() - started;
            break;
        }
        pause(0.001);
    }
    if (std::isnan(firstFrame) || !game.findWindow()) {
        std::fprintf(stderr, "crawlie_window_bench: the title did not show\n");
        return 2;
    }
    Idle title = watchIdle(game.pid());
    Play p = play(game, x, window, screen, playSeconds);
    Idle prompt = p.ended ? watchIdle(game.pid()) : Idle{};
    // Back into a world, then the focus to another window: the game holds.
    Idle held;
    bool wentOn = false;
    if (p.ended) {
        game.press({screen.shows("PRESS <SPACE> TO CONTINUE") ? "space" : "Return"});
        double giveUp = now() + 30;
        while (now() < giveUp && screen.grab(x, window) &&
               (screen.shows("PRESS <") || !screen.shows("TO GO:")))
            pause(0.01);
        OtherWindow other(display.name());
        other.takeFocus();
        held = watchIdle(game.pid());
        game.focus();
        game.press({"space"});  // goes on, and the worm runs into the top wall
        giveUp = now() + 30;
        while (now() < giveUp && screen.grab(x, window) && !wentOn) {
            wentOn = screen.shows("PRESS <SPACE> TO CONTINUE") || screen.shows("PRESS <ENTER> TO PLAY");
            pause(0.05);
        }
    }
    long peakKb = statusField(readFile("/proc/" + std::to_string(game.pid()) + "/status"), "VmHWM");
    long anonKb =
        statusField(readFile("/proc/" + std::to_string(game.pid()) + "/status"), "RssAnon");
    game.press({"Escape"});
    pause(0.5);
    game.press({"Escape"});
    auto ended = game.waitForExit(10);
    XCloseDisplay(x);

    std::printf("\n%-48s %12s\n", "figure", "window");
    std::printf("%s\n", std::string(80, '-').c_str());
    row("start to complete title frame (ms)", firstFrame * 1000, 1);
    row("wake-ups per second at the title", title.wakeRate, 1, "(no blinking cell)");
    row("CPU share of one core at the title (%)", title.cpuShare * 100, 3);
    row("wake-ups per second at SPACE TO CONTINUE", prompt.wakeRate, 1,
        "(two for each of 3.75 blink edges while food shows)");
    row("CPU share of one core at the prompt (%)", prompt.cpuShare * 100, 3);
    row("wake-ups per second held (focus elsewhere)", held.wakeRate, 1, "(target 0)");
    row("CPU share of one core held (%)", held.cpuShare * 100, 3);
    double perStep = p.steps ? p.cpu * 1000 / p.steps : NAN;
    row("CPU per worm step (ms)", perStep, 4);
    if (std::isnan(terminalStep)) {
        row("  / the terminal's in the same run", NAN, 2, "(scripts/bench runs both)");
    } else {
        double ratio = perStep / terminalStep;
        std::string note = "target <= 2 (terminal " + std::to_string(terminalStep) + " ms): " +
                           (ratio <= 2 ? "met" : "NOT MET");
        row("  / the terminal's in the same run", ratio, 2, note.c_str());
    }
    row("CPU per minute of play (ms)", p.seconds > 0 ? p.cpu * 1000 * 60 / p.seconds : NAN, 1);
    row("wake-ups per worm step in play", p.steps ? double(p.switches) / p.steps : NAN, 2);
    row("system calls per worm step in play", p.steps && p.calls >= 0 ? double(p.calls) / p.steps : NAN,
        1, p.calls >= 0 ? "(all threads)" : "(perf cannot count here)");
    row("step period, median (ms)", median(p.periods) * 1000, 2);
    row("peak resident memory (MiB, VmHWM)", peakKb / 1024.0, 2);
    row("  of it private, not library pages (MiB)", anonKb / 1024.0, 2);
    std::printf(
        "\n%.1f s of play, %ld steps, up to level %d, %d pilot crashes, %d threads, exit status "
        "%d\n",
        p.seconds, p.steps, p.level, p.crashes, p.threads, ended ? ended->status : -1);
    bool clean = p.ended && ended && ended->status == 0;
    if (!p.ended) std::printf("  problem: no crash at the end of play\n");
    if (p.ended && !wentOn) std::printf("  problem: the held game did not go on to a crash\n");
    return clean && wentOn ? 0 : 2;
}
