// Real terminal emulators as the judges of what a player sees: tmux, on a
// server of its own (its socket in a private folder), and GNU screen inside
// such a tmux, with a folder of its own for its sockets. Each runs a program
// at a given size and reads back every cell, glyph and colours, as the
// emulator itself holds it; tests of each may run side by side.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crawlie::judges {

// One cell as the emulator holds it. Colours: -1 the terminal's default,
// 0-255 a numbered colour, kRgb + 0xRRGGBB an exact one.
struct TerminalCell {
    std::string glyph = " ";  // UTF-8
    int foreground = -1;
    int background = -1;
    bool bold = false;
};
constexpr int kRgb = 1 << 24;

using TerminalScreen = std::vector<std::vector<TerminalCell>>;  // rows of cells

// The text of tmux's capture-pane -e -N as cells, `rows` x `columns`.
TerminalScreen parseCapture(const std::string& capture, int rows, int columns);

// The result of a program run to its end: its status (-1 when it did not
// end by itself) and what it wrote on standard output.
struct ToolRun {
    int status;
    std::string output;
};
ToolRun runTool(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& environment = {});

// A tmux server of its own with one window of `rows` x `columns` and no
// status line, taken down with everything in it when this goes.
class Tmux {
  public:
    Tmux(int rows, int columns);
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Runs `args` in the window with these variables set (an empty value
    // unsets one). A line "ready" comes before it; once it ends, its status
    // and the terminal's settings (stty -g) before and after are kept, and
    // the window holds what it left until this goes.
    void start(const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment);

    TerminalScreen read() const;
    std::string text() const;  // the rows as plain text, for messages
    // The bytes, as typed on the keyboard.
    void type(const std::string& bytes) const;
    std::optional<int> status() const;  // once the program has ended
    std::optional<int> waitForExit(double seconds) const;
    // The terminal's settings before and after the program, as stty -g gives them.
    std::pair<std::string, std::string> settings() const;
    // What the emulator keeps of the modes a program may change: cursor,
    // screens, keypad, insert, wrap, origin, scroll region, mouse.
    std::string modes() const;
    // A tmux command on this server, and what it printed.
    ToolRun command(const std::vector<std::string>& args) const;

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const std::string& folder() const { return folder_; }

  private:
    int rows_, columns_;
    std::string folder_;  // the server's socket and the program's notes
    std::string socket_;
    bool started_ = false;
};

// GNU screen in a tmux window of `rows` x `columns`, its session named for
// this run, its sockets in a folder of its own. Its cells are read from its
// hardcopy (the glyphs, as screen keeps them) and its colours from the
// picture it draws on the tmux window; a reading where the two disagree is
// screen in the middle of drawing, and none.
class GnuScreen {
  public:
    GnuScreen(int rows, int columns);
    ~GnuScreen();
    GnuScreen(const GnuScreen&) = delete;
    GnuScreen& operator=(const GnuScreen&) = delete;

    // Runs `args` in screen's window, with TERM=screen and these variables.
    void start(const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment);
    std::optional<TerminalScreen> read() const;
    std::string text() const;
    void type(const std::string& bytes) const { outer_.type(bytes); }
    std::optional<int> status() const;

  private:
    Tmux outer_;
    std::string folder_;  // SCREENDIR, mode 700
    std::string session_;
};

}  // namespace crawlie::judges
