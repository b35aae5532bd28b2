// A worm step allocates nothing: the game's texts go into the screen a
// character at a time, and the cell writer builds its moves and colours in
// the one buffer it keeps. Every allocation of this test program is counted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "console/console.h"
#include "console/memory_backend.h"
#include "console/terminal/cell_writer.h"
// Last: the terminal's entry names its strings as macros.
#include <curses.h>
#include <term.h>

#if defined(__SANITIZE_ADDRESS__)
#define CRAWLIE_COUNTS_ALLOCATIONS 0  // the sanitizer keeps the allocator
#else
#define CRAWLIE_COUNTS_ALLOCATIONS 1
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace crawlie {
namespace {

long allocated() {
#if CRAWLIE_COUNTS_ALLOCATIONS
    return allocations.load();
#else
    return 0;
#endif
}

// What a step draws: the new head, the old one as body, the tail's cell
// blank, the countdown line a cell shorter, on either side of the screen.
void drawStep(CellWriter& writer, int step, bool wide) {
    int width = wide ? 2 : 1;
    int row = 2 + step % 19, column = (1 + step % 37) * width;
    writer.put(row, column, CellColours{11, 0, false, false}, false, U'╥');
    writer.put(row + 1, column, CellColours{3, 0, false, false}, false, U'║');
    writer.put(row + 5, column + width, CellColours{3, 0, false, false}, true, U' ');
    writer.put(20, 30 * width - step % 20, CellColours{5, 4, false, false}, false, U'▀');
    writer.put(7, 9 * width, CellColours{12, 0, false, true}, false, U'■');
}

TEST(AStep, AllocatesNothing) {
    if (!CRAWLIE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    int quiet = open("/dev/null", O_RDWR);
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", quiet, &error), OK);
    int saved = dup(STDOUT_FILENO);
    dup2(quiet, STDOUT_FILENO);  // what the writer sends goes nowhere
    for (ColourDepth depth : {ColourDepth::sixteen, ColourDepth::direct, ColourDepth::sixteenBySgr})
        for (bool utf8 : {true, false})
            for (bool wide : {false, true}) {
                CellWriter writer(depth, utf8);
                for (int step = 0; step < 40; ++step) {  // the buffer grows to a step's size
                    drawStep(writer, step, wide);
                    writer.flush();
                }
                long before = allocated();
                for (int step = 0; step < 400; ++step) {
                    drawStep(writer, step, wide);
                    writer.flush();
                }
                EXPECT_EQ(allocated() - before, 0)
                    << "depth " << static_cast<int>(depth) << (utf8 ? " UTF-8" : " ASCII")
                    << (wide ? " wide" : " narrow");
            }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    del_curterm(cur_term);
    close(quiet);

    // The game writes its glyphs as texts of one character.
    MemoryBackend backend;
    Console console(backend);
    console.initScreen();
    long before = allocated();
    for (int column = 1; column <= 38; ++column) {
        console.moveCursor(10, column);
        console.writeText("╥");
        console.writeText("■");
    }
    EXPECT_EQ(allocated() - before, 0);
    EXPECT_EQ(console.readCellGlyph(10, 38), 0xD2);
    EXPECT_EQ(console.readCellGlyph(10, 39), 0xFE);
}

}  // namespace
}  // namespace crawlie
