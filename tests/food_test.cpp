// Where food comes up, what its arrival sounds like, and how the countdown
// line in the bottom wall is drawn, eaten away and restored.
#include "playfield/food.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/pace.h"
#include "tests/game_fixture.h"

namespace crawlie {
namespace {

constexpr int kLineAttr = attributeOf(5, 4);  // the unconsumed line: ▀ on red
constexpr int kUsedAttr = attributeOf(5, 0);  // a consumed cell: █
constexpr int kFoodAttr = 132;                // ■ blinking red on black

struct FoodTest : GameFixture {
    // A level-1 world without its first item.
    void emptyWorld() {
        startAt(1);
        removeFood();
        backend.clearTones();
    }

    void wall(int row, int column) {
        console.setColour(5, 0);
        console.moveCursor(row, column);
        console.writeText("█");
    }

    // Every cell of the food range walled, except those `keepFree` says.
    template <typename KeepFree>
    void wallFoodRange(KeepFree keepFree) {
        for (int r = kFoodTop; r <= kFoodBottom; ++r)
            for (int c = kFoodLeft; c <= kFoodRight; ++c)
                if (!keepFree(r, c)) wall(r, c);
    }

    std::vector<std::pair<int, int>> foodCells() const {
        std::vector<std::pair<int, int>> cells;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (glyph(r, c) == 254 && colour(r, c) == kFoodAttr) cells.push_back({r, c});
        return cells;
    }

    void expectJingle(std::size_t from) {
        const auto& t = backend.tones();
        ASSERT_EQ(t.size(), from + 4);
        const int hertz[] = {220, 440, 880, 1760};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t[from + i].hertz, hertz[i]);
            EXPECT_EQ(t[from + i].length, ticksToMicros(0.2));
            if (i > 0) {
                EXPECT_EQ(t[from + i].start, t[from + i - 1].start + t[from + i - 1].length);
            }
        }
    }

    // The countdown line's cells, 2..38: 'u' unconsumed, 'x' consumed, '?' other.
    std::string lineState(int from = 2, int to = 38) const {
        std::string s;
        for (int c = from; c <= to; ++c) {
            if (glyph(21, c) == 223 && colour(21, c) == kLineAttr)
                s += 'u';
            else if (glyph(21, c) == 219 && colour(21, c) == kUsedAttr)
                s += 'x';
            else
                s += '?';
        }
        return s;
    }
};

// Where an independent copy of the generator says the next item goes on the
// screen as it is now: column first, then row, both drawn again until the
// cell is free.
std::pair<int, int> predictPlace(RandomGenerator r, const GameFixture& f, bool rowFirst = false,
                                 int* draws = nullptr) {
    int n = 0;
    for (;;) {
        ++n;
        double a = r.unit(), b = r.unit();
        int column = static_cast<int>(36 * (rowFirst ? b : a)) + 2;
        int row = static_cast<int>(18 * (rowFirst ? a : b)) + 2;
        if (f.glyph(row, column) == 32) {
            if (draws) *draws = n;
            return {row, column};
        }
    }
}

TEST_F(FoodTest, PlacementFollowsTheGeneratorOnACrowdedField) {
    emptyWorld();
    // About three cells in four taken, so most placements need redraws.
    wallFoodRange([](int r, int c) { return (r * 7 + c * 3) % 4 == 0; });
    g.lineLength = 20;
    int redrawn = 0, orderMattered = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i + 1);
        int draws = 0;
        auto want = predictPlace(console.random(), *this, false, &draws);
        if (draws > 1) ++redrawn;
        if (predictPlace(console.random(), *this, true) != want) ++orderMattered;
        auto before = foodCells();
        std::size_t tones = backend.tones().size();
        placeFood(g);
        auto after = foodCells();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(glyph(want.first, want.second), 254);
        EXPECT_EQ(colour(want.first, want.second), kFoodAttr);
        expectJingle(tones);
    }
    // The field was crowded enough to tell a wrong draw order or a partial
    // redraw from the right one.
    EXPECT_GT(redrawn, 10);
    EXPECT_GT(orderMattered, 10);
}

TEST_F(FoodTest, PlacementFromTheGameStartMatchesTheGenerator) {
    RandomGenerator r;  // the state a fresh console starts with
    ASSERT_EQ(console.random().state, r.state);
    startAt(1);
    // The level start placed the first item on the new world with the
    // game's fresh generator; nothing else on the field draws from it.
    auto cells = foodCells();
    ASSERT_EQ(cells.size(), 1u);
    int column = static_cast<int>(36 * r.unit()) + 2;
    int row = static_cast<int>(18 * r.unit()) + 2;
    EXPECT_EQ(cells[0], std::make_pair(row, column));
    EXPECT_EQ(console.random().state, r.state);
}

TEST_F(FoodTest, ItemsStayInsideTheFoodRangeAndReachItsEdges) {
    emptyWorld();
    int top = 99, bottom = 0, left = 99, right = 0;
    for (int i = 0; i < 3000; ++i) {
        placeFood(g);
        auto cells = foodCells();
        ASSERT_EQ(cells.size(), 1u);
        auto [r, c] = cells[0];
        top = std::min(top, r), bottom = std::max(bottom, r);
        left = std::min(left, c), right = std::max(right, c);
        console.moveCursor(r, c);
        console.writeText(" ");
    }
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 19);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 37);
}

TEST_F(FoodTest, OnlyFreeCellTakesTheItem) {
    for (auto [row, column] : {std::pair{2, 2}, std::pair{19, 37}, std::pair{10, 20}}) {
        SCOPED_TRACE(testing::Message() << row << "," << column);
        emptyWorld();
        wallFoodRange([&](int r, int c) { return r == row && c == column; });
        placeFood(g);
        auto cells = foodCells();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0], std::make_pair(row, column));
        expectJingle(0);
    }
}

// Row 20 and column 38 are free but outside the range: a full range places
// nothing, plays nothing, and still brings the line back when it is due.
TEST_F(FoodTest, FullRangePlacesNothingAndReturns) {
    for (int lineLength : {0, 12}) {
        SCOPED_TRACE(testing::Message() << "line length " << lineLength);
        emptyWorld();
        wallFoodRange([](int, int) { return false; });
        g.lineLength = static_cast<std::int16_t>(lineLength);
        g.lineTick = 1;
        console.moveCursor(21, 2);
        console.setColour(5, 0);
        console.writeText(repeatGlyph(37, 219));  // a line used up
        const ScreenGrid before = console.screen();

        placeFood(g);

        EXPECT_TRUE(foodCells().empty());
        EXPECT_TRUE(backend.tones().empty());
        for (int r = 2; r <= 20; ++r) EXPECT_EQ(glyph(r, 38), 32) << r;
        for (int c = 2; c <= 38; ++c) EXPECT_EQ(glyph(20, c), 32) << c;
        if (lineLength == 0) {
            EXPECT_EQ(lineState(), std::string(37, 'u'));
            EXPECT_EQ(g.lineLength, 37);
            EXPECT_EQ(g.lineTick, 2);
        } else {
            EXPECT_TRUE(console.screen().cells == before.cells);
            EXPECT_EQ(g.lineLength, 12);
            EXPECT_EQ(g.lineTick, 1);
        }
    }
}

TEST_F(FoodTest, PlacingWithTheLineUsedUpRedrawsItFull) {
    emptyWorld();
    console.moveCursor(21, 2);
    console.setColour(5, 0);
    console.writeText(repeatGlyph(37, 219));
    g.lineLength = 0;
    g.lineTick = 1;
    placeFood(g);
    EXPECT_EQ(lineState(), std::string(37, 'u'));
    EXPECT_EQ(glyph(21, 1), 219);
    EXPECT_EQ(glyph(21, 39), 219);
    EXPECT_EQ(g.lineLength, 37);
    EXPECT_EQ(g.lineTick, 2);
    EXPECT_EQ(foodCells().size(), 1u);
}

// A fresh world's line loses its right-hand cell on the second step and
// one more cell every second step after it.
TEST_F(FoodTest, CountdownLineShrinksFromTheRightEverySecondStep) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    removeFood();
    EXPECT_EQ(lineState(23), std::string(16, 'u'));
    Stage stage = Stage::firstStep;
    for (int step = 1; step <= 18; ++step) {
        stage = runStage(g, stage);
        ASSERT_EQ(stage, Stage::playing) << "step " << step;
        int used = step / 2;
        EXPECT_EQ(lineState(23), std::string(16 - used, 'u') + std::string(used, 'x'))
            << "step " << step;
        EXPECT_EQ(g.lineLength, 37 - used);
    }
}

// Eating restarts the line: the cell that would have gone on that step
// stays, and the right-hand cell goes on the very next step.
TEST_F(FoodTest, EatingRestartsTheLineAndItsFirstCellGoesNextStep) {
    ASSERT_EQ(startAt(1), Stage::firstStep);
    removeFood();
    putFood(19, 20);
    ASSERT_EQ(runStage(g, Stage::firstStep), Stage::playing);  // to row 20
    ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);    // eats at row 19
    ASSERT_EQ(g.foodToGo, 9);
    EXPECT_EQ(lineState(), std::string(37, 'u'));
    EXPECT_EQ(g.lineLength, 37);
    ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    EXPECT_EQ(lineState(), std::string(36, 'u') + "x");
    ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    EXPECT_EQ(lineState(), std::string(36, 'u') + "x");
    ASSERT_EQ(runStage(g, Stage::playing), Stage::playing);
    EXPECT_EQ(lineState(), std::string(35, 'u') + "xx");
}

}  // namespace
}  // namespace crawlie
