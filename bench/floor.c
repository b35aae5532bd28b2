/* The floor the benchmark holds the game to: the least a faithful game must
 * do on a terminal, and nothing else. It writes raw to the terminal, wakes
 * once a step to move a worm (three cells change: the new head, the old
 * head turned body, the tail left blank) and take whatever keys came, and
 * blinks its food cells at the colour adapter's rate, 3.75 edges a second;
 * an edge within a frame of a step goes out in that step's write. With no
 * steps (a prompt) it wakes for the edges and for keys alone. It lays the
 * 40 x 25 screen out as the game does, two columns a cell from 80 on.
 *   crawlie_floor STEP_MICROSECONDS BLINKING_CELLS   (0: no steps); q leaves
 */
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kHalf = 16 * 1000000 / 60, kFrame = 1000000 / 60, kLength = 12 };

static char out[8192];
static int used, width = 1, top, left;

static long long now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

/* Screen row 1-25, column 1-40; the glyph is UTF-8, one cell wide. */
static void cell(int row, int column, const char* colour, const char* glyph) {
    used += snprintf(out + used, sizeof out - used, "\x1b[%d;%dH%s%s%s", top + row,
                     left + (column - 1) * width + 1, colour, glyph, width == 2 ? " " : "");
}

/* The worm runs through the playing area, rows 2-20 and columns 2-38. */
static void at(long position, int* row, int* column) {
    position %= 19 * 37;
    *row = 2 + (int)(position / 37);
    *column = 2 + (int)(position % 37);
}

int main(int argc, char** argv) {
    long period = argc > 1 ? atol(argv[1]) : 121250;
    int blinking = argc > 2 ? atoi(argv[2]) : 1;
    struct termios saved, raw;
    struct winsize size = {25, 40, 0, 0};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    if (size.ws_col >= 80) width = 2;
    top = (size.ws_row - 25) / 2;
    left = (size.ws_col - 40 * width) / 2;
    tcgetattr(STDIN_FILENO, &saved);
    raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0; /* a read takes what is there and never waits */
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    used = snprintf(out, sizeof out, "\x1b[?25l\x1b[40m\x1b[2J");
    long long start = now(), nextStep = start + period;
    long steps = 0, half = 0;
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    for (;;) {
        long long t = now();
        int stepping = period > 0 && t >= nextStep;
        if (stepping) {
            int r, c;
            at(steps + kLength, &r, &c);
            cell(r, c, "\x1b[93m", "\xe2\x95\xa5"); /* the new head */
            at(steps + kLength - 1, &r, &c);
            cell(r, c, "\x1b[33m", "\xe2\x95\x91"); /* the old head, now body */
            at(steps, &r, &c);
            cell(r, c, "", " "); /* the tail */
            ++steps;
            nextStep += period;
        }
        /* The blink's half a write draws: an edge less than a frame ahead is taken now. */
        long want = (t - start + kFrame) / kHalf;
        if (want != half && (stepping || t - start >= want * kHalf)) {
            half = want;
            for (int i = 0; i < blinking; ++i)
                cell(3 + (i * 7) % 17, 3 + (i * 11) % 35, "\x1b[91m",
                     half % 2 ? " " : "\xe2\x96\xa0");
        }
        if (used > 0 && write(STDOUT_FILENO, out, used) < 0) break;
        used = 0;
        char keys[256];
        if (stepping || in.revents) {
            ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
            if (n > 0 && memchr(keys, 'q', n)) break;
        }
        /* Sleep to the next step or blink edge; at a prompt a key wakes it too. */
        long long edge = start + (half + 1) * kHalf, wake = edge;
        if (period > 0 && (blinking == 0 || nextStep <= edge + kFrame)) wake = nextStep;
        long long rest = wake - now();
        if (rest < 0) rest = 0;
        struct timespec span = {rest / 1000000, (rest % 1000000) * 1000};
        in.revents = 0;
        int still = period == 0 && blinking == 0;
        if (ppoll(&in, period == 0, still ? NULL : &span, NULL) < 0) break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    printf("\x1b[0m\x1b[?25h\x1b[2J");
    return 0;
}
