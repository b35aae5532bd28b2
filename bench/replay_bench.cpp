// The figures of replays: what recording costs a step of the game (the game
// replayed on the in-memory console as fast as it goes, with and without a
// recorder writing a real file on top), the file's size per minute of play,
// and how long `crawlie --replay FILE --check` takes for each recorded game.
//   crawlie_replay_bench path/to/crawlie REPLAYS_FOLDER
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/replay/recording_backend.h"
#include "console/replay/replay_backend.h"
#include "game/flow.h"
#include "support/files.h"

namespace {

using namespace crawlie;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One whole replayed run; its CPU seconds, and the polls in `polls`.
double replayOnce(const Replay& replay, const std::string* recordTo, long& polls) {
    MemoryBackend memory;
    ReplayBackend player(memory, replay);
    std::ofstream file;
    std::optional<ReplayWriter> writer;
    std::optional<RecordingBackend> recorder;
    ConsoleBackend* top = &player;
    if (recordTo) {
        file.open(*recordTo, std::ios::binary | std::ios::trunc);
        writer.emplace(file, "1.0.0");
        top = &recorder.emplace(player, *writer);
    }
    Console console(*top);
    Game game(console);
    double start = cpuSeconds();
    try {
        runGame(game);
        if (recorder) recorder->finish();
    } catch (const ReplayOver&) {
    }
    double spent = cpuSeconds() - start;
    polls = static_cast<long>(player.polls());
    return spent;
}

// The CPU of a worm step in the terminal, silent: the target crawlie_bench
// holds it to (under 0.1 ms; it measures 0.19-0.20 ms on a busy machine), and
// less than any front end spends drawing a step.
constexpr double kTerminalStepMicros = 100;

using crawlie::support::readFile;

// `crawlie --replay FILE --check` as the shell runs it, in wall seconds.
double checkTime(const std::string& program, const std::string& file) {
    std::fflush(stdout);
    double start = wallSeconds();
    pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        execl(program.c_str(), program.c_str(), "--replay", file.c_str(), "--check",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return wallSeconds() - start;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crawlie_replay_bench path/to/crawlie REPLAYS_FOLDER\n");
        return 2;
    }
    std::string program = argv[1], folder = argv[2];
    const char* names[] = {"worlds", "every_worm", "prompts"};
    std::string scratch = "/tmp/crawlie-replay-bench-" + std::to_string(getpid()) + ".replay";

    std::printf("Replays\n");
    std::printf("  %-11s %5s %8s %6s %10s %9s %11s %9s %9s\n", "game", "keys", "minutes", "bytes",
                "bytes/min", "step us", "recording", "check ms", "in-proc");
    int status = 0;
    double worst = 0;
    for (const char* name : names) {
        std::string path = folder + "/" + name + ".replay";
        std::string text = readFile(path);
        ReplayRead read = readReplay(text);
        if (!read.replay) {
            std::fprintf(stderr, "%s\n", describe(read.error, path).c_str());
            status = 1;
            continue;
        }
        const Replay& replay = *read.replay;
        double minutes = static_cast<double>(replay.endedAt.value_or(
                             replay.keys.empty() ? 1 : replay.keys.back().at)) /
                         60e6;

        // Plain and recorded runs taken in turn, so that a busy moment of
        // the machine falls on both alike.
        std::vector<double> plain, recorded;
        long polls = 0;
        for (int round = 0; round < 41; ++round) {
            plain.push_back(replayOnce(replay, nullptr, polls));
            recorded.push_back(replayOnce(replay, &scratch, polls));
        }
        double perStep = median(plain) / polls * 1e6;
        double recording = (median(recorded) - median(plain)) / polls * 1e6;

        std::vector<double> checks, inProcess;
        for (int round = 0; round < 9; ++round) checks.push_back(checkTime(program, path));
        for (int round = 0; round < 9; ++round) {
            double start = wallSeconds();
            long ignored;
            replayOnce(replay, nullptr, ignored);
            inProcess.push_back(wallSeconds() - start);
        }
        std::printf("  %-11s %5zu %8.2f %6zu %10.0f %9.3f %11.3f %9.1f %9.1f\n", name,
                    replay.keys.size(), minutes, text.size(),
                    static_cast<double>(text.size()) / minutes, perStep, recording,
                    median(checks) * 1000, median(inProcess) * 1000);
        worst = std::max(worst, recording);
    }
    std::remove(scratch.c_str());
    std::printf(
        "  step us: CPU a poll of the game replayed on the in-memory console (a poll a step in\n"
        "  play, nothing drawn); recording: the CPU a recorder writing the file adds to each,\n"
        "  its header and a flushed line a key included. check ms: `crawlie --replay FILE\n"
        "  --check` as a process (start-up included), in-proc: the replay alone; medians.\n"
        "  Target: recording adds under 5 %% of a real step's CPU; a terminal step is\n"
        "  held under %.0f us (crawlie_bench's target), so under %.2f us: %s\n",
        kTerminalStepMicros, kTerminalStepMicros * 0.05,
        worst < kTerminalStepMicros * 0.05 ? "met" : "NOT MET");
    return status;
}
