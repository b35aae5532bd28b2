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

#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace crawlie
