// The benchmark's pilot. The exit gap in the top wall (row 1, column 20) is
// open once it shows a blank; the inside of the walls is rows 2-20,
// columns 2-38.
#include "support/autopilot.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace crawlie::bench {
namespace {

// The three tables below share the order of Heading (north, east, south, west), so one index d
// serves as step, head glyph and heading. Reordering one means reordering them all.
constexpr int kRowDelta[4] = {-1, 0, 1, 0};
constexpr int kColumnDelta[4] = {0, 1, 0, -1};
constexpr char32_t kHeads[4] = {U'╥', U'╡', U'╨', U'╞'};
// Larger than any real distance, as the grid has only 22 * 40 = 880 cells.
constexpr int kUnreached = 1 << 20;

bool exitOpen(const Field& f) { return f.glyph[1][20] == U' '; }

// The exit lies outside the inner range, so it is tested before the range check would refuse it.
// Inside, whatever is neither blank nor food counts as deadly.
bool enterable(const Field& f, int row, int column) {
    if (row == 1 && column == 20) return exitOpen(f);
    if (row < 2 || row > 20 || column < 2 || column > 38) return false;
    char32_t g = f.glyph[row][column];
    return g == U' ' || isFood(g);
}

bool target(const Field& f, int row, int column) {
    return (row == 1 && column == 20) ? exitOpen(f) : isFood(f.glyph[row][column]);
}

// Steps from (row, column) to the nearest target, and how many cells can be
// reached from there at all.
struct Outlook {
    int distance = kUnreached;
    int room = 0;
};

// Breadth-first search over enterable cells; seen holds the steps taken to each cell, or -1. The
// start is not tested itself, so the caller must have found it enterable; it counts towards the
// room and may be a target at distance 0.
Outlook lookFrom(const Field& f, int row, int column) {
    std::array<std::array<int, 40>, 22> seen{};
    for (auto& line : seen) line.fill(-1);
    std::deque<std::pair<int, int>> queue{{row, column}};
    seen[row][column] = 0;
    Outlook outlook;
    while (!queue.empty()) {
        auto [r, c] = queue.front();
        queue.pop_front();
        ++outlook.room;
        // Cells leave the queue in order of distance, so the first target met is the nearest. The
        // search still goes on, to finish counting the room.
        if (outlook.distance == kUnreached && target(f, r, c)) outlook.distance = seen[r][c];
        for (int d = 0; d < 4; ++d) {
            int nr = r + kRowDelta[d], nc = c + kColumnDelta[d];
            if (nr < 1 || nr > 21 || nc < 1 || nc > 39 || seen[nr][nc] >= 0) continue;
            if (!enterable(f, nr, nc)) continue;
            seen[nr][nc] = seen[r][c] + 1;
            queue.emplace_back(nr, nc);
        }
    }
    return outlook;
}

// The range from ═ to ╬ also takes in the four head glyphs. The border rows and columns are
// scanned too, so glyphs of that range there raise the count.
int wormCells(const Field& f) {
    int cells = 0;
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column)
            if (f.glyph[row][column] >= U'═' && f.glyph[row][column] <= U'╬') ++cells;
    return cells;
}

}  // namespace

bool isFood(char32_t glyph) { return glyph == U'■'; }

std::optional<Head> findHead(const Field& field) {
    for (int row = 1; row <= 21; ++row)
        for (int column = 1; column <= 39; ++column)
            for (int d = 0; d < 4; ++d)
                if (field.glyph[row][column] == kHeads[d])
                    return Head{row, column, static_cast<Heading>(d)};
    return std::nullopt;
}

int foodCount(const Field& field) {
    int count = 0;
    for (int row = 2; row <= 20; ++row)
        for (int column = 2; column <= 38; ++column)
            if (isFood(field.glyph[row][column])) ++count;
    return count;
}

// A food put back does not renew its time: seen at 10.0 it is restored at 10.5 but no longer at
// 10.7. The field must be freshly read each time, or restored food would count as seen.
void FoodMemory::fill(Field& field, double now) {
    for (int row = 2; row <= 20; ++row)
        for (int column = 2; column <= 38; ++column) {
            char32_t& glyph = field.glyph[row][column];
            if (isFood(glyph))
                seen_[row][column] = now;
            else if (glyph == U' ' && now - seen_[row][column] < kMemory)
                glyph = U'■';
        }
}

Heading chooseHeading(const Field& field, const Head& head) {
    int current = static_cast<int>(head.heading);
    struct Choice {
        int heading;
        Outlook outlook;
    };
    std::vector<Choice> choices;
    for (int turn : {0, 1, 3}) {  // ahead, right, left: never back
        // The mask wraps the turn round: west (3) and a right turn (1) give 0, north.
        int d = (current + turn) & 3;
        int row = head.row + kRowDelta[d], column = head.column + kColumnDelta[d];
        if (!enterable(field, row, column)) continue;
        if (row == 1) return static_cast<Heading>(d);  // the open exit: a dead end worth taking
        choices.push_back({d, lookFrom(field, row, column)});
    }
    if (choices.empty()) return head.heading;
    int most = 0;
    for (const auto& c : choices) most = std::max(most, c.outlook.room);
    // Enough room for the whole worm to follow, with some to spare.
    int enough = std::min(most, 2 * wormCells(field) + 20);
    const Choice* best = nullptr;
    for (const auto& c : choices) {
        if (c.outlook.room < enough) continue;
        // Strictly nearer, so a tie, also between choices that reach no target, goes to the
        // earlier one: ahead, then right, then left.
        if (!best || c.outlook.distance < best->outlook.distance) best = &c;
    }
    return static_cast<Heading>(best->heading);
}

Heading crashHeading(const Field& field, const Head& head) {
    int current = static_cast<int>(head.heading);
    for (int turn : {0, 1, 3}) {
        int d = (current + turn) & 3;
        if (!enterable(field, head.row + kRowDelta[d], head.column + kColumnDelta[d]))
            return static_cast<Heading>(d);
    }
    return head.heading;
}

std::string arrowKey(Heading heading) {
    static const char* const kKeys[4] = {"\x1b[A", "\x1b[C", "\x1b[B", "\x1b[D"};
    return kKeys[static_cast<int>(heading)];
}

}  // namespace crawlie::bench
