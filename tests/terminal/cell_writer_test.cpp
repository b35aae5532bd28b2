// The cell writer's cursor moves, fed to a terminal emulator: whichever way
// it takes from one cell to the next (absolute, along the row or column, or
// a step or two), on entries with more or fewer ways, every glyph lands
// where it was put.
#include "console/terminal/cell_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>
// After the emulator's header: the terminal's entry names its strings as macros.
#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/terminal/capability_text.h"

namespace crawlie {
namespace {

// What the writer sends, taken from standard output while it flushes.
std::string flushed(CellWriter& writer) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    bool sent = writer.flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipeFds[1]);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    return sent ? bytes : std::string();
}

TEST(CellWriter, EveryGlyphLandsWhereItWasPut) {
    for (const char* entry : {"xterm-256color", "linux", "vt100", "screen"}) {
        SCOPED_TRACE(entry);
        int quiet = open("/dev/null", O_RDWR);
        int error = 0;
        ASSERT_EQ(setupterm(entry, quiet, &error), OK);
        ASSERT_GT(COLS, 0);
        const int height = LINES, width = COLS;
        VTerm* vt = vterm_new(height, width);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);

        CellWriter writer(ColourDepth::sixteen, true);
        std::vector<std::string> expected(static_cast<std::size_t>(height),
                                          std::string(static_cast<std::size_t>(width), ' '));
        std::mt19937 random(7);
        CellColours grey{7, 0, false, false};
        int y = 0, x = 0;
        for (int batch = 0; batch < 60; ++batch) {
            for (int i = 0; i < 12; ++i) {
                // Mostly near the last cell, as a step's cells are; now and
                // then anywhere.
                if (random() % 4 == 0) {
                    y = static_cast<int>(random() % height);
                    x = static_cast<int>(random() % width);
                } else {
                    y = std::clamp(y + static_cast<int>(random() % 5) - 2, 0, height - 1);
                    x = std::clamp(x + static_cast<int>(random() % 9) - 4, 0, width - 1);
                }
                if (writer.lastCellScrolls() && y == height - 1 && x == width - 1) continue;
                char glyph = static_cast<char>('a' + random() % 26);
                writer.put(y, x, grey, false, static_cast<char32_t>(glyph));
                expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = glyph;
            }
            std::string bytes = flushed(writer);
            vterm_input_write(vt, bytes.data(), bytes.size());
        }
        for (int row = 0; row < height; ++row) {
            std::string shown;
            for (int column = 0; column < width; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
                shown += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
            }
            EXPECT_EQ(shown, expected[static_cast<std::size_t>(row)]) << "row " << row;
        }
        vterm_free(vt);
        del_curterm(cur_term);
        close(quiet);
    }
}

// The way the writer used to choose a move: every candidate made as a
// string by the terminal's own expansion, and the shortest kept. The
// writer now compares lengths worked out from the numbers; it must choose
// the same bytes.
struct StringBuiltMoves {
    static std::string text(const char* name, int a, int b = 0) {
        char* value = tigetstr(name);
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
        return withoutPadding(tiparm(value, a, b));
    }
    static std::string repeated(const char* name, int n) {
        std::string one = text(name, 0), out;
        for (int i = 0; i < n; ++i) out += one;
        return out;
    }
    static void keepShorter(std::string& best, std::string way) {
        if (!way.empty() && (best.empty() || way.size() < best.size())) best = std::move(way);
    }
    static std::string move(int fromY, int fromX, int y, int x) {
        std::string best = text("cup", y, x);
        if (fromY < 0 || fromX < 0) return best;
        std::string down, across;
        if (y < fromY) {
            if (fromY - y <= 2) keepShorter(down, repeated("cuu1", fromY - y));
            keepShorter(down, text("cuu", fromY - y));
        } else if (y > fromY) {
            keepShorter(down, text("cud", y - fromY));
        }
        if (y != fromY) keepShorter(down, text("vpa", y));
        if (x < fromX) {
            if (fromX - x <= 4) keepShorter(across, repeated("cub1", fromX - x));
            keepShorter(across, text("cub", fromX - x));
        } else if (x > fromX) {
            if (x - fromX <= 2) keepShorter(across, repeated("cuf1", x - fromX));
            keepShorter(across, text("cuf", x - fromX));
        }
        if (x != fromX) keepShorter(across, text("hpa", x));
        if ((y == fromY || !down.empty()) && (x == fromX || !across.empty()))
            keepShorter(best, down + across);
        return best;
    }
};

// Entries with every kind of cursor move: all of them (xterm), no vpa or
// hpa (linux, screen), only cup and single steps (vt100), numbers sent as
// characters rather than digits (adm3a, whose moves the writer cannot work
// out from pieces and asks the terminal for each time).
TEST(CellWriter, ChoosesTheMovesTheStringsWouldHave) {
    setenv("LINES", "200", 1);  // numbers of one, two and three digits
    setenv("COLUMNS", "1000", 1);
    struct Spot {
        int y, x;
    };
    const Spot spots[] = {{0, 0},   {0, 1},    {0, 3},   {1, 0},    {2, 5},   {3, 9},
                          {3, 10},  {4, 11},   {5, 14},  {7, 12},   {9, 99},  {9, 100},
                          {10, 98}, {11, 101}, {24, 79}, {23, 80},  {99, 37}, {100, 38},
                          {101, 40}, {150, 997}, {199, 998}, {5, 15}, {6, 16}, {5, 16}};
    for (const char* entry : {"xterm-256color", "linux", "vt100", "screen", "tmux", "ansi", "adm3a"}) {
        SCOPED_TRACE(entry);
        int quiet = open("/dev/null", O_RDWR);
        int error = 0;
        ASSERT_EQ(setupterm(entry, quiet, &error), OK);
        ASSERT_EQ(COLS, 1000);
        CellWriter writer(ColourDepth::sixteen, true);
        CellColours grey{7, 0, false, false};
        int compared = 0;
        for (const Spot& from : spots)
            for (const Spot& to : spots) {
                writer.forget();
                writer.put(from.y, from.x, grey, false, U'a');
                flushed(writer);
                writer.put(to.y, to.x, grey, false, U'b');
                // The cursor stands after the cell written.
                int fromX = from.x + 1 < COLS ? from.x + 1 : -1;
                std::string expected =
                    (to.y == from.y && to.x == fromX ? "" : StringBuiltMoves::move(from.y, fromX, to.y, to.x)) +
                    "b";
                ASSERT_EQ(flushed(writer), expected)
                    << "from " << from.y << "," << fromX << " to " << to.y << "," << to.x;
                ++compared;
            }
        EXPECT_EQ(compared, 24 * 24);
        del_curterm(cur_term);
        close(quiet);
    }
    unsetenv("LINES");
    unsetenv("COLUMNS");
}

// The pieces of a capability give the terminal's own text for any numbers.
TEST(CapabilityText, PiecesGiveTheTerminalsOwnText) {
    int quiet = open("/dev/null", O_RDWR);
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", quiet, &error), OK);
    for (const char* name : {"cup", "hpa", "vpa", "cuu", "cud", "cub", "cuf"}) {
        SCOPED_TRACE(name);
        CapabilityText text(tigetstr(name));
        ASSERT_TRUE(text.present());
        for (int a : {0, 1, 8, 9, 10, 42, 99, 100, 123, 999, 1000, 4567})
            for (int b : {0, 7, 99, 100, 1234}) {
                std::string made;
                text.append(made, a, b);
                std::string theirs = withoutPadding(tiparm(tigetstr(name), a, b));
                EXPECT_EQ(made, theirs) << a << "," << b;
                EXPECT_EQ(text.length(a, b), static_cast<int>(theirs.size())) << a << "," << b;
            }
    }
    EXPECT_FALSE(CapabilityText(nullptr).present());
    EXPECT_EQ(CapabilityText(nullptr).length(3, 4), 0);
    del_curterm(cur_term);
    close(quiet);
}

}  // namespace
}  // namespace crawlie
