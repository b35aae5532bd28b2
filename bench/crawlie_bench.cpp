// Measures the real game on a pseudo-terminal, 40 x 25 and then 80 x 25:
// CPU, memory, bytes per step, the pace of the steps against the designed
// one, the start-up, the answer to keys and the wake-ups while idle, and
// the same against the floor program's, round after round; with --beside,
// another build of the game in the same rounds.
//   crawlie_bench [path/to/crawlie] [--play SECONDS] [--rounds N] [--beside path/to/crawlie]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/floor_run.h"
#include "bench/peer_worm.h"
#include "bench/session.h"

namespace {

using crawlie::bench::FloorResult;
using crawlie::bench::PeerResult;
using crawlie::bench::SessionResult;
using crawlie::bench::StepSeen;

// Nearest rank: the smallest value at or above the fraction `p` of them.
double percentile(std::vector<double> values, double p) {
    // NaN stands for no data: number() prints it as a dash and below() fails it.
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // For 10 values, p = 0.5 gives rank 5, the fifth smallest; p = 0.99 gives ceil(9.9) = 10, the
    // largest. The clamp keeps rank 0, from p = 0, from indexing before the start.
    auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// A step whose output and time are those of plain movement: no food eaten or
// placed (each plays a jingle within the step), one burst of output.
// The worm drawn in through an exit is no ordinary step either.
bool ordinary(const StepSeen& s) {
    return s.bursts == 1 && !s.ate && !s.foodPlaced && !s.leaving;
}

// |measured - designed| step periods in ms, by level: from an ordinary step
// to the one just after it.
std::map<int, std::vector<double>> deviations(const SessionResult& r) {
    std::map<int, std::vector<double>> out;
    for (std::size_t i = 1; i < r.steps.size(); ++i) {
        const StepSeen& a = r.steps[i - 1];
        const StepSeen& b = r.steps[i];
        // Only the earlier step has to be ordinary, since its level and any jingle in it set the
        // time until the next. The later one must follow directly, or the gap would include a
        // break in play.
        if (!b.follows || !ordinary(a)) continue;
        double period = crawlie::bench::designedPeriod(a.level);
        // Seconds to milliseconds; early and late steps count alike.
        out[a.level].push_back(std::fabs(b.time - a.time - period) * 1000);
    }
    return out;
}

// Bytes of ordinary steps; `moving`: 0 any way, 1 north or south, 2 east or west.
std::vector<double> ordinaryBytes(const SessionResult& r, int moving = 0) {
    // With moving at 1 the comparison keeps vertical steps, with 2 the others. Steps that do not
    // follow another are left out, as they are not plain movement from a known screen.
    std::vector<double> out;
    for (const auto& s : r.steps)
        if (ordinary(s) && s.follows && (moving == 0 || s.vertical == (moving == 1)))
            out.push_back(static_cast<double>(s.bytes));
    return out;
}

std::string number(double value, int decimals) {
    // Negative figures count as not measured, like NaN, so both show as a dash.
    if (std::isnan(value) || value < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// An empty `met` marks a figure that is only reported, without a verdict.
void row(const std::string& figure, const std::string& narrow, const std::string& wide,
         const std::string& target, std::optional<bool> met) {
    // The widths add up to 96 with the longest verdict, NOT MET, which is the length of the dashed
    // line under the headings.
    std::printf("%-44s %12s %12s  %-16s %s\n", figure.c_str(), narrow.c_str(), wide.c_str(),
                target.c_str(), met ? (*met ? "met" : "NOT MET") : "(report)");
}

// A missing measurement fails its target instead of passing unnoticed. The comparison is strict,
// so callers whose target reads "<=" add a small margin to the limit, such as 2.0001 for 2.
std::optional<bool> below(double value, double limit) {
    if (std::isnan(value) || value < 0) return false;
    return value < limit;
}

// The bytes as C escapes, to show what one step sends.
std::string escaped(const std::string& bytes) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative: they pass through unchanged and
    // the glyphs stay readable, where a signed char would land in the hex branch.
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            out += "\\e";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::string defaultProgram(const char* self) {
    // The first executable candidate wins: the path built in, then beside this program, then one
    // directory up, then build/ under the working directory.
    std::vector<std::string> candidates{CRAWLIE_PROGRAM};
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. If it
    // fails, argv[0] takes its place.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string dir = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(self);
    // Keeps the trailing slash. Without any slash rfind gives npos, which plus 1 wraps to 0, so
    // dir becomes empty and the candidates are relative to the working directory.
    dir = dir.substr(0, dir.rfind('/') + 1);
    candidates.push_back(dir + "crawlie");
    candidates.push_back(dir + "../crawlie");
    candidates.push_back("build/crawlie");
    for (const auto& c : candidates)
        if (access(c.c_str(), X_OK) == 0) return c;
    // Returned although it failed the check, so that main has a path to name in its error message.
    return "build/crawlie";
}

// The game at rest: the title, the two prompts and a pause, each watched
// from a second after it showed. The food on the screen at the prompts and
// in the pause blinks, which the terminal draws at each of its edges.
struct Rest {
    // The narrow and wide fields are simply the first and second session given to rests(). The
    // sound table puts the run with sound in the first and the silent one in the second.
    std::string where;
    double narrowWakes, wideWakes, narrowCpu, wideCpu;
    double blinkEdges;  // a second
};

// A cycle of 32 frames has two edges, so 60 / 32 * 2 = 3.75 a second.
constexpr double kBlinkEdges = 3.75;  // 16 frames of 60 Hz on, 16 off

// The values follow the field order of Rest. The title gets 0 edges, which gives it a plain limit
// in wakeLimit() and leaves it out of the peer table's CPU rows.
std::vector<Rest> rests(const SessionResult& n, const SessionResult& w) {
    return {
        {"at the title", n.titleWakeRate, w.titleWakeRate, n.titleCpuShare, w.titleCpuShare, 0},
        {"at SPACE TO CONTINUE", n.promptWakeRate, w.promptWakeRate, n.promptCpuShare,
         w.promptCpuShare, kBlinkEdges},
        {"at the game-over prompt", n.gameOverWakeRate, w.gameOverWakeRate, n.gameOverCpuShare,
         w.gameOverCpuShare, kBlinkEdges},
        {"in a pause", n.pauseWakeRate, w.pauseWakeRate, n.pauseCpuShare, w.pauseCpuShare,
         kBlinkEdges},
    };
}

// Wake-ups a blink edge may cost: the game's own at the edge, and the
// switch when the terminal, woken by the redrawn cells, takes the core from
// the game (involuntary switches count as wake-ups here).
constexpr double kWakeUpsPerEdge = 2;

// The target of wake-ups at a rest: `others` a second besides its blink edges.
double wakeLimit(const Rest& rest, double others) {
    // For a blinking rest with `others` at 1 this is 3.75 * 2 + 1 = 8.5; at the title it is just
    // 1.
    return rest.blinkEdges * kWakeUpsPerEdge + others;
}
std::string wakeTarget(const Rest& rest, double others, const char* shown) {
    // Without blink edges the caller's own wording stands; otherwise the computed limit is
    // printed, so the text follows the constants.
    if (rest.blinkEdges == 0) return shown;
    return "<= " + number(wakeLimit(rest, others), 2) + " (edges)";
}

// Takes CPU seconds and gives milliseconds per step, or NaN when no step was seen.
double cpuPerStep(const SessionResult& r, double cpu) {
    return r.steps.empty() ? NAN : cpu * 1000 / static_cast<double>(r.steps.size());
}

// The same game with a sound device that paces itself like a sound card
// (SDL's disk driver), beside the silent one.
void printSoundTable(const SessionResult& sound, const SessionResult& silent) {
    // Only the sound column is held to the targets; the silent one is there to compare.
    std::printf("\n%-44s %12s %12s  %-16s %s\n", "with the disk driver's sound", "sound", "silent",
                "target", "");
    std::printf("%s\n", std::string(96, '-').c_str());
    for (const Rest& rest : rests(sound, silent)) {
        // The limit is computed with 2.0001 so that a rate of exactly the printed target still
        // passes the strict comparison.
        row("wake-ups per second " + rest.where + ", all threads", number(rest.narrowWakes, 2),
            number(rest.wideWakes, 2), wakeTarget(rest, 2, "<= 2"),
            below(rest.narrowWakes, wakeLimit(rest, 2.0001)));
        // The shares are fractions of one core, so 0.0005 shows as 0.05 %.
        row("  CPU share of a core (%)", number(rest.narrowCpu * 100, 4),
            number(rest.wideCpu * 100, 4), "< 0.05", below(rest.narrowCpu * 100, 0.05));
    }
    // Both are divided by the same number of steps, so their ratio below shows how much the other
    // threads add to the main thread's work: 2 means they cost as much again.
    double all = cpuPerStep(sound, sound.playCpu), main = cpuPerStep(sound, sound.playMainCpu);
    row("CPU per worm step, all threads (ms)", number(all, 4),
        number(cpuPerStep(silent, silent.playCpu), 4), "", std::nullopt);
    row("CPU per worm step, main thread (ms)", number(main, 4),
        number(cpuPerStep(silent, silent.playMainCpu), 4), "", std::nullopt);
    row("  all threads / main thread", number(all / main, 2),
        number(cpuPerStep(silent, silent.playCpu) / cpuPerStep(silent, silent.playMainCpu), 2),
        "<= 2", below(all / main, 2.0001));
    auto perStep = [](const SessionResult& r) {
        return r.steps.empty()
                   ? NAN
                   : static_cast<double>(r.playSwitches) / static_cast<double>(r.steps.size());
    };
    row("wake-ups per worm step in play, all threads", number(perStep(sound), 2),
        number(perStep(silent), 2), "", std::nullopt);
}

// Verdicts rest on the 40 x 25 session. The 80 x 25 column is for comparison, except in the row
// for keys in ordinary steps, where both sessions have to pass.
void printTable(const SessionResult& n, const SessionResult& w) {
    // Scales to a minute whatever the length of the session, so runs of different lengths compare.
    // No play time gives NaN instead of a division by zero.
    auto perMinute = [](double amount, double seconds) {
        return seconds > 0 ? amount * 60 / seconds : NAN;
    };
    // A negative size means it was not obtained, and becomes a dash in the table.
    auto mib = [](long kb) { return kb < 0 ? NAN : static_cast<double>(kb) / 1024; };

    std::printf("\n%-44s %12s %12s  %-16s %s\n", "figure", "40x25", "80x25", "target", "");
    std::printf("%s\n", std::string(96, '-').c_str());
    double cpuMinute = perMinute(n.playCpu * 1000, n.playSeconds);
    row("CPU per minute of play (ms)", number(cpuMinute, 1),
        number(perMinute(w.playCpu * 1000, w.playSeconds), 1), "< 600 (1 % core)",
        below(cpuMinute, 600));
    // A minute of one core is 60000 ms, so 600 ms is 1 %, and dividing by 600 turns milliseconds
    // per minute into percent.
    row("CPU share of one core in play (%)", number(cpuMinute / 600, 3),
        number(perMinute(w.playCpu * 1000, w.playSeconds) / 600, 3), "< 1",
        below(cpuMinute / 600, 1));
    row("CPU per worm step (ms)", number(cpuPerStep(n, n.playCpu), 4),
        number(cpuPerStep(w, w.playCpu), 4), "< 0.1", below(cpuPerStep(n, n.playCpu), 0.1));
    // Takes the larger of the two peak figures, so the target is held against the less favourable
    // one.
    double peak = std::max(mib(n.peakKb), mib(n.maxRssKb));
    row("peak resident memory (MiB, VmHWM/ru_maxrss)", number(peak, 2),
        number(std::max(mib(w.peakKb), mib(w.maxRssKb)), 2), "< 5", below(peak, 5));

    row("  of it private, not library pages (MiB)", number(mib(n.anonKb), 2),
        number(mib(w.anonKb), 2), "", std::nullopt);

    std::vector<double> nb = ordinaryBytes(n), wb = ordinaryBytes(w);
    row("bytes per ordinary step, median", number(percentile(nb, 0.5), 0),
        number(percentile(wb, 0.5), 0), "< 60 at 40x25", below(percentile(nb, 0.5), 60));
    // Each direction is held to the limit by itself, so a cheap one cannot hide a dear one in the
    // common median.
    for (int moving : {1, 2})
        row(moving == 1 ? "  median, moving north or south" : "  median, moving east or west",
            number(percentile(ordinaryBytes(n, moving), 0.5), 0),
            number(percentile(ordinaryBytes(w, moving), 0.5), 0), "< 60 at 40x25",
            below(percentile(ordinaryBytes(n, moving), 0.5), 60));
    // A fraction of 1 gives the last rank, which is the maximum.
    row("bytes per ordinary step, p99 / max",
        number(percentile(nb, 0.99), 0) + "/" + number(percentile(nb, 1), 0),
        number(percentile(wb, 0.99), 0) + "/" + number(percentile(wb, 1), 0), "", std::nullopt);
    // Unlike the rows above, this divides all the bytes of play by all the steps, so food, extra
    // bursts and the first steps of worlds are in it.
    auto allBytesPerStep = [](const SessionResult& r) {
        return r.steps.empty()
                   ? NAN
                   : static_cast<double>(r.playBytes) / static_cast<double>(r.steps.size());
    };
    row("bytes per step, all play (mean)", number(allBytesPerStep(n), 1),
        number(allBytesPerStep(w), 1), "", std::nullopt);
    row("bytes per minute of play",
        number(perMinute(static_cast<double>(n.playBytes), n.playSeconds), 0),
        number(perMinute(static_cast<double>(w.playBytes), w.playSeconds), 0), "", std::nullopt);

    auto nd = deviations(n), wd = deviations(w);
    // The union of the levels either session reached, in ascending order. A level missing from one
    // session gets an empty list from operator[] below, and so shows 0 intervals and dashes.
    std::map<int, bool> levels;
    for (auto& [level, v] : nd) levels[level] = true;
    for (auto& [level, v] : wd) levels[level] = true;
    for (auto& [level, ignored] : levels) {
        char label[96];
        std::snprintf(label, sizeof label, "step period L%d (%.2f ms): intervals", level,
                      crawlie::bench::designedPeriod(level) * 1000);
        row(label, std::to_string(nd[level].size()), std::to_string(wd[level].size()), "",
            std::nullopt);
        row("  median |deviation| (ms)", number(percentile(nd[level], 0.5), 3),
            number(percentile(wd[level], 0.5), 3), "", std::nullopt);
        // Under 20 intervals the p99 is reported without a verdict. Even at 20 the rank is
        // ceil(19.8) = 20, the maximum, so a single interval 2 ms off fails the row; only from 100
        // intervals on may one outlier be passed over.
        bool enough = nd[level].size() >= 20;
        row("  p99 |deviation| (ms)", number(percentile(nd[level], 0.99), 3),
            number(percentile(wd[level], 0.99), 3), "< 2",
            enough ? below(percentile(nd[level], 0.99), 2) : std::nullopt);
        row("  max |deviation| (ms)", number(percentile(nd[level], 1), 3),
            number(percentile(wd[level], 1), 3), "", std::nullopt);
    }

    // Sessions keep times in seconds; the table shows milliseconds.
    row("start to complete title (ms)", number(n.firstScreen * 1000, 1),
        number(w.firstScreen * 1000, 1), "< 50", below(n.firstScreen * 1000, 50));

    auto delays = [](const SessionResult& r, double p) {
        std::vector<double> v;
        for (const auto& k : r.keys) v.push_back(k.delay * 1000);
        return percentile(v, p);
    };
    // Keys written during an ordinary step: the very next step takes them,
    // within the designed period. (After a step that ate, the jingle makes
    // that step longer, and the key waits as long.)
    auto plainKeys = [](const SessionResult& r) {
        std::vector<double> v;
        // writtenAfter is an index into the steps, naming the step during which the key was
        // written.
        for (const auto& k : r.keys)
            if (ordinary(r.steps[k.writtenAfter])) v.push_back(k.delay * 1000);
        return v;
    };
    // Lost keys stay in the total, so they show as a shortfall: of 40 keys with one late and one
    // lost, this gives 38/40.
    auto nextStepTakes = [](const SessionResult& r) {
        int taken = 0;
        for (const auto& k : r.keys) taken += k.shownAt == k.writtenAfter + 1;
        return std::to_string(taken) + "/" + std::to_string(r.keys.size() + r.keysLost);
    };
    auto withinPeriod = [](const SessionResult& r) {
        // Counted so that a session without any key in an ordinary step fails instead of passing
        // with nothing checked.
        int checked = 0;
        for (const auto& k : r.keys) {
            if (!ordinary(r.steps[k.writtenAfter])) continue;
            ++checked;
            // The turn must show in the very next step, and within the period plus 2 ms, the same
            // tolerance as for the step intervals.
            if (k.shownAt != k.writtenAfter + 1 || k.delay > k.period + 0.002) return false;
        }
        // A lost key has no delay to check, so it fails the session here.
        return checked > 0 && r.keysLost == 0;
    };
    row("key to turn: taken by the next step", nextStepTakes(n), nextStepTakes(w), "all",
        std::nullopt);
    row("  delay, all keys: median / max (ms)",
        number(delays(n, 0.5), 1) + "/" + number(delays(n, 1), 1),
        number(delays(w, 0.5), 1) + "/" + number(delays(w, 1), 1), "", std::nullopt);
    row("  keys in ordinary steps: median (ms)", number(percentile(plainKeys(n), 0.5), 1),
        number(percentile(plainKeys(w), 0.5), 1), "", std::nullopt);
    // The short 80 x 25 session may have no keys at all and is then passed over; the 40 x 25 one
    // must have some.
    row("  keys in ordinary steps: max (ms)", number(percentile(plainKeys(n), 1), 1),
        number(percentile(plainKeys(w), 1), 1), "<= step period",
        withinPeriod(n) && (w.keys.empty() || withinPeriod(w)));

    // Each blinking rest may spend kWakeUpsPerEdge on each edge and one more a second; the title
    // must stay below one.
    for (const Rest& rest : rests(n, w))
        row("wake-ups per second " + rest.where, number(rest.narrowWakes, 2),
            number(rest.wideWakes, 2), wakeTarget(rest, 1, "~0 (< 1)"),
            below(rest.narrowWakes, wakeLimit(rest, 1)));
    auto perStep = [](const SessionResult& r) {
        return r.steps.empty()
                   ? NAN
                   : static_cast<double>(r.playSwitches) / static_cast<double>(r.steps.size());
    };
    row("wake-ups per worm step in play", number(perStep(n), 2), number(perStep(w), 2), "",
        std::nullopt);
}

// Crawlie held to its peer on the same 80 x 25 pseudo-terminal in this run,
// and to the limits of its own work: a step's few cells, and a blink edge's.
void printPeerTable(const SessionResult& n, const SessionResult& w, const PeerResult& worm) {
    std::printf("\n%-44s %12s %12s %8s  %-12s %s\n", "against bsdgames' worm, 80x25", "Crawlie",
                "worm", "ratio", "target", "");
    std::printf("%s\n", std::string(100, '-').c_str());
    // The ratio is ours over theirs, so below 1 means Crawlie needs less. A NaN for the peer turns
    // both its column and the ratio into dashes.
    auto line = [](const std::string& figure, double ours, double theirs, int decimals,
                   const std::string& target, std::optional<bool> met) {
        std::printf("%-44s %12s %12s %8s  %-12s %s\n", figure.c_str(),
                    number(ours, decimals).c_str(), number(theirs, decimals).c_str(),
                    number(ours / theirs, 2).c_str(), target.c_str(),
                    met ? (*met ? "met" : "NOT MET") : "(report)");
    };
    // NaN when the worm made no steps. It carries through the divisions below, so the peer's
    // figures become dashes and the CPU comparison fails instead of dividing by zero.
    double wormSteps = worm.steps > 0 ? static_cast<double>(worm.steps) : NAN;
    double wormCpu = worm.cpuSeconds * 1e6 / wormSteps;
    double ours = cpuPerStep(w, w.playCpu) * 1000;
    // Both sides are in microseconds. The tiny margin makes the strict comparison accept equality,
    // as the target says.
    line("CPU per step (us)", ours, wormCpu, 1, "<= worm's", below(ours, wormCpu + 1e-9));
    auto wakesPerStep = [](const SessionResult& r) {
        return r.steps.empty()
                   ? NAN
                   : static_cast<double>(r.playSwitches) / static_cast<double>(r.steps.size());
    };
    double wormWakes = static_cast<double>(worm.wakeUps) / wormSteps;
    line("wake-ups per step in play, all threads", wakesPerStep(w), wormWakes, 2, "<= 1.5",
         below(wakesPerStep(w), 1.5 + 1e-9));
    // The peer is run only at 80 x 25, so there is nothing to set beside this figure.
    line("  the same at 40x25", wakesPerStep(n), NAN, 2, "<= 1.5",
         below(wakesPerStep(n), 1.5 + 1e-9));
    double ourBytes = w.steps.empty() ? NAN
                                      : static_cast<double>(w.playBytes) /
                                            static_cast<double>(w.steps.size());
    line("bytes per step, all play (mean)", ourBytes, static_cast<double>(worm.bytes) / wormSteps,
         1, "", std::nullopt);
    for (const Rest& rest : rests(n, w)) {
        if (rest.blinkEdges == 0) continue;
        // A share of a core times 1000 is milliseconds of CPU per second: 0.0002 is 0.2 ms.
        line("CPU a second " + rest.where + " (ms, 40x25)", rest.narrowCpu * 1000, NAN, 3,
             "<= 0.2", below(rest.narrowCpu * 1000, 0.2 + 1e-9));
    }
    // When the worm could not be run, the reason takes the place of its name, and the step count
    // shows how far it got.
    std::printf("%s: %ld steps in %d games\n",
                worm.missing.empty() ? "worm" : worm.missing.c_str(), worm.steps, worm.games);
    // For scripts/bench, which holds the window to twice this.
    std::printf("terminal CPU per worm step, 40x25 (ms): %.4f\n", cpuPerStep(n, n.playCpu));
}

// With CRAWLIE_BENCH_TRACE set: every step and key, on stderr.
void trace(const SessionResult& r) {
    if (!std::getenv("CRAWLIE_BENCH_TRACE")) return;
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const StepSeen& s = r.steps[i];
        double gap = i ? (s.time - r.steps[i - 1].time) * 1000 : 0;
        std::fprintf(stderr, "%dx%d step %zu t=%.4f gap=%.3f bytes=%zu bursts=%d L%d%s%s%s%s\n",
                     r.columns, r.rows, i, s.time, gap, s.bytes, s.bursts, s.level,
                     s.ate ? " ate" : "", s.foodPlaced ? " food" : "", s.follows ? "" : " new",
                     s.leaving ? " leaving" : "");
    }
    for (const auto& k : r.keys) std::fprintf(stderr, "key delay %.3f ms\n", k.delay * 1000);
}

void printNotes(const SessionResult& r) {
    trace(r);
    long leaving = std::count_if(r.steps.begin(), r.steps.end(),
                                 [](const StepSeen& s) { return s.leaving; });
    std::printf(
        "\n%dx%d: %.1f s of play, %zu steps (%ld of them the tail drawn in through an exit), "
        "%d threads, %d pilot crashes, %d keys lost, exit status %d%s\n",
        r.columns, r.rows, r.playSeconds, r.steps.size(), leaving, r.threads, r.crashes,
        r.keysLost, r.exitStatus, r.killed ? " (killed)" : "");
    std::printf(
        "  CPU at the title %.4f %% of a core, at the prompts %.4f %% and %.4f %%, paused "
        "%.4f %%\n",
        r.titleCpuShare * 100, r.promptCpuShare * 100, r.gameOverCpuShare * 100,
        r.pauseCpuShare * 100);
    std::printf("  whole run: %.3f s user, %.3f s system\n", r.userSeconds, r.systemSeconds);
    int off = 0, afterPause = 0;
    for (std::size_t i = 1; i < r.steps.size(); ++i) {
        const StepSeen& a = r.steps[i - 1];
        const StepSeen& b = r.steps[i];
        if (!b.follows || !ordinary(a)) continue;
        if (std::fabs(b.time - a.time - crawlie::bench::designedPeriod(a.level)) <= 0.002) continue;
        ++off;
        afterPause += !a.follows;
    }
    std::printf("  step intervals more than 2 ms off: %d, %d of them from a world's first step\n",
                off, afterPause);
    for (const auto& p : r.problems) std::printf("  problem: %s\n", p.c_str());
    for (bool vertical : {true, false}) {
        for (std::size_t i = 1; i < r.steps.size(); ++i) {
            const StepSeen& s = r.steps[i];
            if (ordinary(s) && s.follows && s.vertical == vertical && s.bytes == s.data.size()) {
                std::printf("  an ordinary step %s sends %zu bytes: %s\n",
                            vertical ? "north/south" : "east/west", s.bytes,
                            escaped(s.data).c_str());
                break;
            }
        }
    }
}


// One round at one size: the game, the floor beside it (stepping, then at a
// prompt) and, with --beside, the other build.
struct Round {
    SessionResult game;
    FloorResult floorPlay, floorRest;
    std::optional<SessionResult> beside;
};

constexpr double kFloorCpuTarget = 1.1;     // CPU per step, at most this times the floor's
constexpr double kFloorWakeTarget = 1.1;    // wake-ups per step
constexpr double kFloorPromptTarget = 1.2;  // CPU a second at a prompt

double cpuPerStepMicros(const SessionResult& r) { return cpuPerStep(r, r.playCpu) * 1000; }
double wakesPerStep(const SessionResult& r) {
    return r.steps.empty() ? NAN
                           : static_cast<double>(r.playSwitches) / static_cast<double>(r.steps.size());
}
double callsPerStep(const SessionResult& r) {
    return r.steps.empty() || r.playCalls < 0
               ? NAN
               : static_cast<double>(r.playCalls) / static_cast<double>(r.steps.size());
}
double floorCallsPerStep(const FloorResult& f) {
    return f.steps > 0 && f.calls >= 0 ? static_cast<double>(f.calls) / static_cast<double>(f.steps)
                                       : NAN;
}
double promptCpuMs(const SessionResult& r) { return r.promptCpuShare < 0 ? NAN : r.promptCpuShare * 1000; }
double promptWakes(const SessionResult& r) { return r.promptWakeRate; }
double floorCpuPerStep(const FloorResult& f) {
    return f.steps > 0 ? f.cpuSeconds * 1e6 / static_cast<double>(f.steps) : NAN;
}
double floorWakesPerStep(const FloorResult& f) {
    return f.steps > 0 ? static_cast<double>(f.wakeUps) / static_cast<double>(f.steps) : NAN;
}
double floorCpuMs(const FloorResult& f) { return f.seconds > 0 ? f.cpuSeconds * 1000 / f.seconds : NAN; }
double floorWakes(const FloorResult& f) {
    return f.seconds > 0 ? static_cast<double>(f.allSwitches) / f.seconds : NAN;
}

// The keys the pilot typed a step, for the floor to take as many.
double keysPerStep(const SessionResult& r) {
    return r.steps.empty() ? 0
                           : static_cast<double>(r.keys.size() + r.keysLost) /
                                 static_cast<double>(r.steps.size());
}

std::string withRange(std::vector<double> values, int decimals) {
    std::erase_if(values, [](double v) { return std::isnan(v); });
    if (values.empty()) return "-";
    std::string out = number(percentile(values, 0.5), decimals);
    if (values.size() > 1)
        out += " [" + number(percentile(values, 0), decimals) + "-" +
               number(percentile(values, 1), decimals) + "]";
    return out;
}

void printFloorTable(const std::vector<Round>& rounds, const std::string& size) {
    bool beside = !rounds.empty() && rounds.front().beside.has_value();
    std::printf("\n%-34s %10s %10s %-20s", ("against the floor, " + size).c_str(), "Crawlie",
                "floor", " ratio [range]");
    if (beside) std::printf(" %10s %-20s", "beside", " ratio [range]");
    std::printf(" %-8s %s\n", "target", "");
    std::printf("%s\n", std::string(beside ? 128 : 96, '-').c_str());
    struct Figure {
        const char* name;
        double (*game)(const SessionResult&);
        double (*floor)(const Round&);
        int decimals;
        double target;  // 0: reported only
    };
    const Figure figures[] = {
        {"CPU per step (us)", cpuPerStepMicros,
         [](const Round& r) { return floorCpuPerStep(r.floorPlay); }, 1, kFloorCpuTarget},
        {"wake-ups per step, all threads", wakesPerStep,
         [](const Round& r) { return floorWakesPerStep(r.floorPlay); }, 2, kFloorWakeTarget},
        {"system calls per step", callsPerStep,
         [](const Round& r) { return floorCallsPerStep(r.floorPlay); }, 2, 0},
        {"CPU a second at a prompt (ms)", promptCpuMs,
         [](const Round& r) { return floorCpuMs(r.floorRest); }, 3, kFloorPromptTarget},
        {"wake-ups a second at a prompt", promptWakes,
         [](const Round& r) { return floorWakes(r.floorRest); }, 2, 0},
    };
    for (const Figure& f : figures) {
        std::vector<double> ours, floors, ratios, theirs, theirRatios;
        auto add = [](std::vector<double>& to, double value) {
            if (!std::isnan(value) && !std::isinf(value)) to.push_back(value);
        };
        for (const Round& r : rounds) {
            double floor = f.floor(r);
            if (std::isnan(floor)) continue;  // a prompt with nothing blinking
            add(ours, f.game(r.game));
            add(floors, floor);
            add(ratios, f.game(r.game) / floor);
            if (r.beside) {
                add(theirs, f.game(*r.beside));
                add(theirRatios, f.game(*r.beside) / floor);
            }
        }
        std::printf("%-34s %10s %10s %-20s", f.name, number(percentile(ours, 0.5), f.decimals).c_str(),
                    number(percentile(floors, 0.5), f.decimals).c_str(),
                    (" " + withRange(ratios, 2)).c_str());
        if (beside)
            std::printf(" %10s %-20s", number(percentile(theirs, 0.5), f.decimals).c_str(),
                        (" " + withRange(theirRatios, 2)).c_str());
        if (f.target > 0) {
            double ratio = percentile(ratios, 0.5);
            char target[16];
            std::snprintf(target, sizeof target, "<= %.1f", f.target);
            std::printf(" %-8s %s\n", target,
                        !std::isnan(ratio) && ratio <= f.target ? "met" : "NOT MET");
        } else {
            std::printf(" %-8s (report)\n", "");
        }
    }
    for (const Round& r : rounds)
        for (const FloorResult* f : {&r.floorPlay, &r.floorRest})
            if (!f->missing.empty()) std::printf("  floor: %s\n", f->missing.c_str());
    // Each cell the worm moves is a step: the head's in play, and the tail's
    // as the worm is drawn in through an exit (a cell each 0.2 ticks, each
    // one a wake and a write, as a step is).
    std::printf("  a step is a cell the worm moves; of the game's, the tail drawn in through an "
                "exit:");
    for (const Round& r : rounds)
        std::printf(" %ld/%zu",
                    static_cast<long>(std::count_if(r.game.steps.begin(), r.game.steps.end(),
                                                    [](const StepSeen& s) { return s.leaving; })),
                    r.game.steps.size());
    std::printf("\n");
    std::printf("  %zu round%s; at the prompt the floor blinks as many cells as the game's did:",
                rounds.size(), rounds.size() == 1 ? "" : "s");
    for (const Round& r : rounds) std::printf(" %d", r.game.promptBlinking);
    std::printf(" (none: not held to it)\n");
}

// Where the locale says nothing, the game asks the terminal whether it
// takes UTF-8 (and, under an 8-colour entry, whether it is an xterm) before
// the title: the median of a few starts at 40 x 25 with TERM=xterm, against
// the same told by the locale and XTERM_VERSION, plus a few milliseconds.
void printQuestionsRow(const std::string& program) {
    // Seven starts give a true middle value, times[3], which up to three unusually slow starts
    // cannot push beyond the range of the others.
    auto median = [&](const std::vector<std::string>& environment) {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i)
            times.push_back(crawlie::bench::timeToTitle(program, environment));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2] * 1000;
    };
    const std::vector<std::string> silentLocale{"SDL_AUDIODRIVER=none",
                                                "LC_ALL=", "LC_CTYPE=", "LANG=", "TERM=xterm"};
    // Both runs use the same terminal type and no sound, so the difference is what asking costs.
    double asked = median(silentLocale);
    double told = median(
        {"SDL_AUDIODRIVER=none", "LC_ALL=C.UTF-8", "TERM=xterm", "XTERM_VERSION=XTerm(379)"});
    std::printf("\n%-44s %12s %12s  %-16s %s\n", "the terminal asked (40x25, TERM=xterm)", "asked",
                "told", "target", "");
    std::printf("%s\n", std::string(96, '-').c_str());
    // The limit is relative to the other run, so a slow machine raises both sides alike.
    row("start to complete title (ms, median of 7)", number(asked, 1), number(told, 1),
        "<= told + 5", below(asked, told + 5.0001));
}

}  // namespace

// The floor program beside the bench's own, or where the build put it.
std::string floorProgram() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        std::string dir(path, static_cast<std::size_t>(n));
        dir = dir.substr(0, dir.rfind('/') + 1);
        if (access((dir + "crawlie_floor").c_str(), X_OK) == 0) return dir + "crawlie_floor";
    }
    return CRAWLIE_FLOOR_PROGRAM;
}

// The floor's two runs after a session of the game at the same size: the
// steps at level 1's period for as long as the game played, then a prompt.
void runFloor(Round& round, const std::string& floor) {
    const SessionResult& g = round.game;
    long period = static_cast<long>(std::lround(crawlie::bench::designedPeriod(1) * 1e6));
    round.floorPlay = crawlie::bench::runFloorSteps(floor, g.rows, g.columns,
                                                    std::max(g.playSeconds, 5.0), period, 1,
                                                    keysPerStep(g));
    // A prompt with no food on the field blinks nothing: there is nothing to hold it to.
    if (g.promptBlinking > 0)
        round.floorRest =
            crawlie::bench::runFloorRest(floor, g.rows, g.columns, 2.5, g.promptBlinking);
}

int main(int argc, char** argv) {
    std::string program, beside;
    double play = 60;
    int roundCount = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--play" && i + 1 < argc) {
            play = std::atof(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            roundCount = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--beside" && i + 1 < argc) {
            beside = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::printf("usage: %s [path/to/crawlie] [--play SECONDS] [--rounds N] "
                        "[--beside path/to/another/crawlie]\n",
                        argv[0]);
            return 0;
        } else {
            program = arg;
        }
    }
    if (program.empty()) program = defaultProgram(argv[0]);
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "crawlie_bench: cannot run %s\n", program.c_str());
        return 1;
    }
    if (!beside.empty() && access(beside.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "crawlie_bench: cannot run %s\n", beside.c_str());
        return 1;
    }
    std::string floor = floorProgram();

    std::printf("Crawlie benchmark: %s in a pseudo-terminal, TERM=xterm-256color\n",
                program.c_str());
    std::printf(
        "40x25: %.0f s of piloted play; 80x25: %.0f s; both silent; then 40x25 for %.0f s with "
        "SDL's disk driver for sound; then bsdgames' worm at 80x25 for %.0f s\n",
        play, play / 4, play / 2, play / 4);
    std::printf("each size beside the floor (%s)%s, %d round%s\n", floor.c_str(),
                beside.empty() ? "" : (" and " + beside).c_str(), roundCount,
                roundCount == 1 ? "" : "s");
    std::fflush(stdout);
    // Silent: no audio device at all.
    const std::vector<std::string> silent{"SDL_AUDIODRIVER=none"};
    const std::vector<std::string> disk{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
    std::vector<Round> narrowRounds, wideRounds;
    for (int i = 0; i < roundCount; ++i)
        for (auto [columns, seconds, rounds] :
             {std::tuple{40, play, &narrowRounds}, std::tuple{80, play / 4, &wideRounds}}) {
            Round round;
            if (!beside.empty())
                round.beside = crawlie::bench::runSession(beside, 25, columns, seconds, silent);
            round.game = crawlie::bench::runSession(program, 25, columns, seconds, silent);
            runFloor(round, floor);
            rounds->push_back(std::move(round));
        }
    const SessionResult& narrow = narrowRounds.front().game;
    const SessionResult& wide = wideRounds.front().game;
    SessionResult sound = crawlie::bench::runSession(program, 25, 40, play / 2, disk);
    PeerResult worm = crawlie::bench::runWorm("/usr/games/worm", 25, 80, play / 4,
                                              crawlie::bench::designedPeriod(1));
    printTable(narrow, wide);
    printPeerTable(narrow, wide, worm);
    printFloorTable(narrowRounds, "40x25");
    printFloorTable(wideRounds, "80x25");
    printQuestionsRow(program);
    printSoundTable(sound, narrow);
    printNotes(narrow);
    printNotes(wide);
    std::printf("\nwith sound:");
    printNotes(sound);
    bool clean = narrow.problems.empty() && wide.problems.empty() && sound.problems.empty();
    return clean ? 0 : 2;
}
