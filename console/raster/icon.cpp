// Four by four cells of the screen, grown to the icon's size.
#include "console/raster/icon.h"

#include "console/pc/cp437.h"
#include "console/raster/raster.h"

namespace crawlie {
namespace {

constexpr int kCells = 4;
constexpr int kWorm = 10;  // the title's worm colour
constexpr int kFood = 4;   // the food's red, as it shows between blinks' dark halves

// The worm coils in from the bottom right with its head on top, facing the
// food at its right.
constexpr const char* kLayout[kCells] = {"╔═╡■", "║   ", "╚═╗ ", "  ╚═"};

}  // namespace

std::vector<std::uint32_t> iconPixels(const FontGlyphs& font, int size) {
    ScreenGrid screen;
    for (auto& line : screen.cells) line.fill(Cell{32, attributeOf(kWorm, 0)});
    for (int row = 0; row < kCells; ++row) {
        std::vector<std::uint8_t> glyphs = textToGlyphs(kLayout[row]);
        for (int column = 0; column < kCells && column < static_cast<int>(glyphs.size());
             ++column) {
            int colour = glyphs[column] == 254 ? kFood : kWorm;
            screen.cells[row][column] = Cell{glyphs[column], attributeOf(colour, 0)};
        }
    }
    Picture picture;
    rasterise(screen, font, true, picture);
    int side = kCells * kCellPixels;
    std::vector<std::uint32_t> icon(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon[y * size + x] = picture.at(x * side / size, y * side / size);
    return icon;
}

}  // namespace crawlie
