// The pilot for bsdgames' worm: each key moves its worm one cell, so the
// pilot types one every period, on, or turning towards the longest free
// run where the way ahead is short. The worm shows as o's behind an @
// inside a border of *; digits are its food.
#include "bench/peer_worm.h"

#include <unistd.h>

#include <array>
#include <optional>

#include "bench/pty_game.h"

namespace crawlie::bench {
namespace {

struct Way {
    int dy, dx;
    char key;
};
// north, east, south, west: the worm's own keys
constexpr std::array<Way, 4> kWays = {{{-1, 0, 'k'}, {0, 1, 'l'}, {1, 0, 'j'}, {0, -1, 'h'}}};

bool free(const PtyGame& game, int rows, int columns, int y, int x) {
    if (y < 2 || x < 1 || y >= rows - 1 || x >= columns - 1) return false;
    char32_t c = game.terminalGlyph(y, x);
    return c == U' ' || (c >= U'1' && c <= U'9');
}

struct Spot {
    int y, x;
};

std::optional<Spot> findHead(const PtyGame& game, int rows, int columns) {
    for (int y = 1; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            if (game.terminalGlyph(y, x) == U'@') return Spot{y, x};
    return std::nullopt;
}

int run(const PtyGame& game, int rows, int columns, Spot from, const Way& way) {
    int n = 0;
    while (n < 80 && free(game, rows, columns, from.y + (n + 1) * way.dy, from.x + (n + 1) * way.dx))
        ++n;
    return n;
}

// The way to go: on while it is free for a few cells, else the longest
// free run that is not straight back.
int chooseWay(const PtyGame& game, int rows, int columns, Spot head, int heading) {
    if (run(game, rows, columns, head, kWays[heading]) >= 3) return heading;
    int best = heading, longest = run(game, rows, columns, head, kWays[heading]);
    for (int turn : {1, 3}) {
        int way = (heading + turn) % 4;
        int length = run(game, rows, columns, head, kWays[way]);
        if (length > longest) best = way, longest = length;
    }
    return best;
}

}  // namespace

PeerResult runWorm(const std::string& program, int rows, int columns, double seconds,
                   double period) {
    PeerResult r;
    if (access(program.c_str(), X_OK) != 0) {
        r.missing = program + " is not installed (Debian's bsdgames)";
        return r;
    }
    double until = monotonicSeconds() + seconds;
    while (monotonicSeconds() < until && r.games < 50) {
        PtyGame game(rows, columns);
        if (!game.start(program)) {
            r.missing = "cannot start " + program;
            return r;
        }
        ++r.games;
        std::optional<Spot> head;
        double shown = game.now() + 5;
        while (!head && game.now() < shown && !game.closed()) {
            game.nextBurst(shown);
            head = findHead(game, rows, columns);
        }
        if (!head) {
            r.missing = program + " showed no worm";
            return r;
        }
        game.drainUntil(game.now() + 0.2);  // its start-up is not a step
        ProcessFigures start = game.figures(), last = start;
        long steps = 0;
        std::size_t bytes = 0, lastBytes = 0;
        int heading = 1;  // it starts going east
        double next = game.now();
        while (monotonicSeconds() < until && !game.closed()) {
            int way = chooseWay(game, rows, columns, *head, heading);
            game.type(std::string(1, kWays[way].key));
            next += period;
            while (game.now() < next && !game.closed())
                if (auto burst = game.nextBurst(next)) bytes += burst->bytes;
            std::optional<Spot> now = findHead(game, rows, columns);
            if (!now || game.closed()) break;  // it crashed: that step is not counted
            if (now->y == head->y && now->x == head->x) continue;
            heading = now->y < head->y ? 0 : now->x > head->x ? 1 : now->y > head->y ? 2 : 3;
            head = now;
            ++steps;
            last = game.figures();
            lastBytes = bytes;
        }
        r.steps += steps;
        r.cpuSeconds += last.cpuSeconds - start.cpuSeconds;
        r.wakeUps += last.voluntarySwitches - start.voluntarySwitches;
        r.bytes += lastBytes;
    }
    return r;
}

}  // namespace crawlie::bench
