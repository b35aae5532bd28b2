// The scripted session. Every wait has a deadline, so a game that stops
// answering costs at most a few seconds and is killed at the end.
#include "bench/session.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "bench/pty_game.h"
#include "bench/syscall_count.h"
#include "console/pace.h"
#include "support/autopilot.h"

namespace crawlie::bench {
namespace {

constexpr double kTitleWait = 5;    // for the title to show at all
constexpr double kIdleSpell = 2.5;  // watched at each prompt
constexpr double kSettle = 1.0;     // before the watching starts: the speaker lets go
constexpr double kSample = 0.1;     // how often threads are read while watching
constexpr double kCrashWait = 30;   // for the planned crash after play
constexpr double kPromptWait = 5;   // for any prompt to show

bool titleComplete(const PtyGame& game) {
    return game.shows("Crawlie") && game.shows("Press ? for instructions") &&
           game.shows("Press <SPACE> to play") && game.shows("Press <ESC> to EXIT");
}

Field fieldOf(const PtyGame& game) {
    Field f;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column) f.glyph[row][column] = game.glyph(row, column);
    return f;
}

int levelShown(const PtyGame& game) {
    std::string row = game.screenRow(23);
    auto at = row.find("LEVEL:");
    return at == std::string::npos ? 0 : std::atoi(row.c_str() + at + 6);
}

// Waits, reading, until `done` holds; false at the deadline.
template <typename Done>
bool readUntil(PtyGame& game, double seconds, Done done) {
    double deadline = game.now() + seconds;
    while (!done()) {
        if (game.closed() || game.now() >= deadline) return false;
        game.nextBurst(deadline);
    }
    return true;
}

// Wake-ups per second and the share of a core while nobody types; the
// most food cells seen meanwhile, in `blinking`.
void watchIdle(PtyGame& game, double& wakeRate, double& cpuShare, int* blinking = nullptr) {
    game.drainUntil(game.now() + kSettle);
    ProcessFigures before = game.figures();
    double from = game.now();
    while (game.now() < from + kIdleSpell && !game.closed()) {
        game.drainUntil(std::min(game.now() + kSample, from + kIdleSpell));
        game.figures();
        if (blinking) *blinking = std::max(*blinking, foodCount(fieldOf(game)));
    }
    ProcessFigures after = game.figures();
    double span = game.now() - from;
    wakeRate = static_cast<double>(after.wakeUps() - before.wakeUps()) / span;
    cpuShare = (after.cpuSeconds - before.cpuSeconds) / span;
}

// The worm drawn in through the open exit shows no head: each move of its
// tail blanks exactly one of its cells (its body's double lines, or the
// block where it ate). A new world or a crash's redraw blanks many.
bool tailDrawnIn(const Field& before, const Field& after) {
    auto worm = [](char32_t g) { return (g >= U'═' && g <= U'╬') || g == U'█'; };
    int blanked = 0;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column)
            blanked += worm(before.glyph[row][column]) && after.glyph[row][column] == U' ';
    return blanked == 1;
}

bool atContinue(const PtyGame& game) { return game.shows("PRESS <SPACE> TO CONTINUE"); }
bool atGameOver(const PtyGame& game) { return game.shows("PRESS <ENTER> TO PLAY"); }

// From a prompt answered, until the worm is seen moving in its world.
bool untilTheWormMoves(PtyGame& game) {
    std::optional<Head> first;
    return readUntil(game, kPromptWait + 5, [&] {
        if (atContinue(game) || atGameOver(game)) return false;
        std::optional<Head> head = findHead(fieldOf(game));
        if (!head) return false;
        if (!first) first = head;
        return head->row != first->row || head->column != first->column;
    });
}

// After the planned crash: a while at PRESS <SPACE> TO CONTINUE, a while in
// a pause, a while at the game-over prompt, letting the worm run into the
// wall as often as that takes (and starting a new game if the game was over
// first).
void watchTheRests(PtyGame& game, SessionResult& r) {
    double deadline = game.now() + 120;
    bool pauseWatched = false;
    while (game.now() < deadline && !game.closed()) {
        if (atContinue(game)) {
            if (r.promptWakeRate < 0)
                watchIdle(game, r.promptWakeRate, r.promptCpuShare, &r.promptBlinking);
            game.type(" ");
        } else if (atGameOver(game)) {
            if (r.gameOverWakeRate < 0) watchIdle(game, r.gameOverWakeRate, r.gameOverCpuShare);
            if (r.promptWakeRate >= 0 && pauseWatched) return;
            game.type("\r");
        } else {
            game.nextBurst(deadline);
            continue;
        }
        if (!untilTheWormMoves(game)) {
            r.problems.push_back("the worm did not move after a prompt");
            return;
        }
        if (!pauseWatched) {
            game.type(" ");
            watchIdle(game, r.pauseWakeRate, r.pauseCpuShare);
            pauseWatched = true;
            game.type(" ");
        }
        readUntil(game, kCrashWait, [&] { return atContinue(game) || atGameOver(game); });
    }
    r.problems.push_back("the prompts and the pause were not all reached");
}

// The piloted play, from SPACE on the title to the prompt after the crash
// that is steered for once `playSeconds` have passed.
void play(PtyGame& game, double playSeconds, SessionResult& r) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> share(0.0, 0.6);
    struct Pending {
        Heading heading = Heading::north;
        double writtenAt = 0;
        double period = 0;
        std::size_t writtenAfter = 0;
        int stepsWaited = 0;
    };
    // A key written, waiting to be seen taken; one to write (writtenAt: when).
    // Plain flags: GCC 12 misreads std::optional of this struct.
    Pending pending, scheduled;
    bool hasPending = false, hasScheduled = false;
    std::optional<Head> lastHead;
    bool follows = false;
    bool crashing = false;
    double playStart = -1;
    ProcessFigures atStart;
    std::unique_ptr<SyscallCount> calls;
    FoodMemory food;  // the food blinks
    Field field = fieldOf(game);
    double hardDeadline = game.now() + playSeconds + kCrashWait + 20;

    game.type(" ");
    for (;;) {
        double deadline = hasScheduled ? scheduled.writtenAt : hardDeadline;
        std::optional<Burst> burst = game.nextBurst(deadline);
        if (!burst) {
            if (hasScheduled && game.now() >= scheduled.writtenAt) {
                game.type(arrowKey(scheduled.heading));
                pending =
                    Pending{scheduled.heading, game.now(), scheduled.period, r.steps.size() - 1};
                hasPending = true;
                hasScheduled = false;
                continue;
            }
            r.problems.push_back(game.closed() ? "the game ended during play"
                                               : "no crash within the time allowed");
            break;
        }
        if (playStart >= 0) r.playBytes += burst->bytes;
        Field before = field;
        field = fieldOf(game);
        food.fill(field, burst->start);

        bool lost = game.shows("PRESS <SPACE> TO CONTINUE");
        bool over = game.shows("PRESS <ENTER> TO PLAY");
        if (lost || over) {
            if (crashing) {
                r.playSeconds = burst->start - playStart;
                ProcessFigures atEnd = game.figures();
                if (calls) r.playCalls = calls->stop();
                r.playCpu = atEnd.cpuSeconds - atStart.cpuSeconds;
                r.playMainCpu = atEnd.mainCpuSeconds - atStart.mainCpuSeconds;
                r.playSwitches = atEnd.voluntarySwitches - atStart.voluntarySwitches;
                r.threads = atEnd.threads;
                return;
            }
            ++r.crashes;
            game.type(lost ? " " : "\r");
            hasPending = hasScheduled = false;
            lastHead.reset();
            follows = false;
            continue;
        }

        std::optional<Head> head = findHead(field);
        bool moved =
            head && (!lastHead || head->row != lastHead->row || head->column != lastHead->column);
        if (!moved) {
            if (!head) {  // a world being drawn or left: keys typed now go nowhere
                follows = false;
                hasPending = hasScheduled = false;
                if (playStart >= 0 && tailDrawnIn(before, field)) {
                    StepSeen step;
                    step.time = burst->start;
                    step.bytes = burst->bytes;
                    step.level = levelShown(game);
                    step.leaving = true;
                    step.data = burst->data;
                    r.steps.push_back(step);
                    continue;
                }
            }
            if (!r.steps.empty()) {
                r.steps.back().bytes += burst->bytes;
                ++r.steps.back().bursts;
            }
            continue;
        }

        // A step.
        StepSeen step;
        step.time = burst->start;
        step.bytes = burst->bytes;
        step.level = levelShown(game);
        step.vertical = head->heading == Heading::north || head->heading == Heading::south;
        step.ate = isFood(before.glyph[head->row][head->column]);
        step.foodPlaced = foodCount(field) > foodCount(before);
        step.follows = follows && !r.steps.empty() && r.steps.back().level == step.level;
        step.data = burst->data;
        r.steps.push_back(step);
        follows = true;
        lastHead = head;
        if (playStart < 0) {
            playStart = burst->start;
            r.playBytes = burst->bytes;
            calls = std::make_unique<SyscallCount>(game.pid());
            atStart = game.figures();
        }
        if (!crashing && burst->start - playStart >= playSeconds) crashing = true;

        if (hasScheduled) {  // its time has not come, yet the step has: write it late
            game.type(arrowKey(scheduled.heading));
            pending = Pending{scheduled.heading, game.now(), scheduled.period, r.steps.size() - 1};
            hasPending = true;
            hasScheduled = false;
        } else if (hasPending) {
            if (head->heading == pending.heading) {
                r.keys.push_back({burst->start - pending.writtenAt, pending.period,
                                  pending.writtenAfter, r.steps.size() - 1});
                hasPending = false;
            } else if (++pending.stepsWaited >= 3) {
                ++r.keysLost;
                hasPending = false;
            }
        }
        if (hasPending || hasScheduled) continue;
        Heading wanted = crashing ? crashHeading(field, *head) : chooseHeading(field, *head);
        if (wanted == head->heading) continue;
        // Keys land anywhere in the step, as a player's would; the turn is
        // still taken at the next step.
        double period = designedPeriod(step.level);
        double delay = crashing ? 0 : share(random) * period;
        scheduled = Pending{wanted, burst->start + delay, period};
        hasScheduled = true;
    }
}

}  // namespace

double designedPeriod(int level) {
    double square = (7.0 - level) * (7.0 - level);
    return (static_cast<double>(kWormStepTime) +
            (square + 1) * static_cast<double>(kCountingLoopIteration)) *
           1e-6;
}

double timeToTitle(const std::string& program, const std::vector<std::string>& environment) {
    PtyGame game(25, 40);
    if (!game.start(program, environment)) return -1;
    double shown = -1;
    while (shown < 0) {
        std::optional<Burst> burst = game.nextBurst(kTitleWait);
        if (!burst) break;
        if (titleComplete(game)) shown = burst->end;
    }
    game.type("\x1b");
    game.finish(5);
    return shown;
}

SessionResult runSession(const std::string& program, int rows, int columns, double playSeconds,
                         const std::vector<std::string>& environment) {
    SessionResult r;
    r.rows = rows;
    r.columns = columns;
    PtyGame game(rows, columns);
    if (!game.start(program, environment)) {
        r.problems.push_back("cannot start " + program);
        return r;
    }

    bool titled = false;
    while (!titled) {
        std::optional<Burst> burst = game.nextBurst(kTitleWait);
        if (!burst) break;
        titled = titleComplete(game);
        if (titled) r.firstScreen = burst->end;
    }
    if (titled) {
        watchIdle(game, r.titleWakeRate, r.titleCpuShare);
        play(game, playSeconds, r);
        if (atContinue(game) || atGameOver(game)) {
            watchTheRests(game, r);
            game.type("\x1b");
            if (!readUntil(game, kPromptWait, [&] { return game.shows("<ESC> TO EXIT"); }))
                r.problems.push_back("no exit question after ESC");
            r.peakKb = game.peakResidentKb();
            r.anonKb = game.privateResidentKb();
            game.type("\x1b");
        }
    } else {
        r.problems.push_back("the title did not show within 5 s");
        r.peakKb = game.peakResidentKb();
    }

    ExitReport exit = game.finish(5);
    r.exitStatus = exit.status;
    r.killed = exit.killed;
    r.maxRssKb = exit.usage.ru_maxrss;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
    };
    r.userSeconds = seconds(exit.usage.ru_utime);
    r.systemSeconds = seconds(exit.usage.ru_stime);
    if (exit.killed)
        r.problems.push_back("the game did not leave and was killed");
    else if (exit.status != 0)
        r.problems.push_back("exit status " + std::to_string(exit.status));
    return r;
}

}  // namespace crawlie::bench
