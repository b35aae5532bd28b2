// Steering the worm from what the screen shows, so that a scripted session
// plays for minutes: towards the nearest food (or the open exit) by
// breadth-first search, never into a pocket much smaller than the others.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace crawlie::bench {

enum class Heading { north, east, south, west };

// The playfield as shown: rows 1-21, columns 1-39 (index 0 unused).
struct Field {
    std::array<std::array<char32_t, 40>, 22> glyph{};
};

struct Head {
    int row = 0, column = 0;
    Heading heading = Heading::north;
};

// The head is the one cell showing ╥ ╡ ╨ ╞.
std::optional<Head> findHead(const Field& field);
int foodCount(const Field& field);
bool isFood(char32_t glyph);

// A blinking food item shows nothing half the time; seen this recently
// (seconds), the pilot still steers for it.
class FoodMemory {
  public:
    static constexpr double kMemory = 0.6;
    // Puts back the food that `field` shows blank at `now`, and notes what it shows.
    void fill(Field& field, double now);

  private:
    std::array<std::array<double, 40>, 22> seen_ = [] {
        std::array<std::array<double, 40>, 22> never{};
        for (auto& row : never) row.fill(-1e9);
        return never;
    }();
};

// The heading to take on the next step.
Heading chooseHeading(const Field& field, const Head& head);
// A heading into something deadly, when there is one beside the head.
Heading crashHeading(const Field& field, const Head& head);

// The arrow key's bytes.
std::string arrowKey(Heading heading);

}  // namespace crawlie::bench
