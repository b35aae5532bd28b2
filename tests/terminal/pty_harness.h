// A pseudo-terminal for the back end's tests: runs the demo program on the
// slave side and keeps a terminal emulator (libvterm) fed with everything it
// writes, so the tests can read back the glyphs and colours of each cell.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace crawlie::testing_pty {

class PtyTerminal {
  public:
    PtyTerminal(int rows, int columns);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Starts the program in the terminal (as its controlling terminal).
    // With `asJob`, a small shell-like parent runs it as a foreground job
    // so that Ctrl+Z really stops it; pid() is then the job's process.
    // `environment` adds NAME=value pairs (an empty value unsets NAME).
    void start(const std::vector<std::string>& args, const std::string& term = "xterm-256color",
               bool asJob = false,
               const std::vector<std::pair<std::string, std::string>>& environment = {});

    // How the terminal answers the program's questions (cursor position,
    // device attributes): as libvterm does, later than that, not at all, or
    // all but the xterm-like secondary attributes. And whether it reads the
    // program's bytes as UTF-8 or as one byte a character. Set before start.
    // `cutAfter` cuts the first answer after so many bytes; its rest, and
    // every answer after it, come `cutMilliseconds` later.
    struct Answers {
        bool given = true;
        bool secondaryAttributes = true;
        int delayMilliseconds = 0;
        std::size_t cutAfter = 0;
        int cutMilliseconds = 0;
    };
    void answer(Answers answers) { answers_ = answers; }
    void readUtf8(bool utf8);

    // Whether the terminal takes the program's requests to change its size
    // (CSI 8 ; rows ; columns t), as many real terminals do.
    void honourSizeRequests(bool honour) { honourSizeRequests_ = honour; }
    // Every size the program asked for, in order, as {rows, columns}.
    const std::vector<std::pair<int, int>>& sizeRequests() const { return sizeRequests_; }
    // Every byte the program wrote.
    const std::string& written() const { return written_; }

    // Reads the program's output into the emulator until `done` holds or
    // `seconds` pass. Generous waits: the machine may be busy.
    bool waitUntil(const std::function<bool()>& done, double seconds = 10);
    void pump(int milliseconds);

    void type(const std::string& bytes);
    // Types `bytes` and waits until the program has read them (reading its
    // output meanwhile): a step that must come after the program saw a key
    // does not race it, however busy the machine.
    bool typeAndWaitTaken(const std::string& bytes, double seconds = 10);
    void resize(int rows, int columns);
    void hangUp();  // closes the master side, as closing a terminal window does

    // The exit status (the code, or 128 + signal), or nullopt on timeout.
    // Without `reading`, nothing the program writes meanwhile is read, as
    // with a terminal that has stalled.
    std::optional<int> waitForExit(double seconds = 10, bool reading = true);
    // The bytes the program has written that the terminal has not read yet.
    int unread() const;
    // Once it has exited: the signal that ended it, or 0 if it exited itself.
    int endingSignal() const { return signal_; }
    // True once the job is stopped (state T), within `seconds`.
    bool waitForStop(double seconds = 10);

    termios modes() const;  // the terminal's settings now
    pid_t pid() const { return program_; }

    // Screen read-back, 0-based.
    VTermScreenCell cell(int row, int column) const;
    std::string rowText(int row) const;  // UTF-8, trailing blanks cut
    std::string allText() const;         // rows joined with spaces
    bool shows(const std::string& text) const { return allText().find(text) != std::string::npos; }
    bool cursorVisible() const { return cursorVisible_; }
    std::pair<int, int> cursor() const;  // {row, column}, 0-based
    bool altScreen() const { return altScreen_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

  private:
    static void output(const char* bytes, size_t length, void* self);
    static int property(VTermProp prop, VTermValue* value, void* self);
    void noteSizeRequests();

    int rows_, columns_;
    int master_ = -1;
    int slave_ = -1;      // kept open so the settings outlive the program
    pid_t child_ = -1;    // what we wait for
    pid_t program_ = -1;  // the demo itself
    std::optional<int> status_;
    int signal_ = 0;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    void sendDueAnswers();

    Answers answers_;
    struct DueAnswer {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    std::vector<DueAnswer> dueAnswers_;
    bool firstAnswered_ = false;
    bool honourSizeRequests_ = false;
    std::vector<std::pair<int, int>> sizeRequests_;
    std::string written_;
    std::size_t scanned_ = 0;  // how far `written_` was searched for size requests
};

// A text on the screen, in one- or two-column cells.
bool showsText(const PtyTerminal& pty, const std::string& text);

// Every colour index of a cell, or -1 for the terminal's default colour.
int foregroundIndex(const VTermScreenCell& cell);
int rgbOf(const VTermColor& colour);  // 0xRRGGBB, or -1 for a numbered or default colour
int backgroundIndex(const VTermScreenCell& cell);
std::string glyphOf(const VTermScreenCell& cell);
// A full block: the glyph, or a blank on a background that is not black.
bool looksSolid(const VTermScreenCell& cell);

// Runs `program` with standard input and output on /dev/null: its exit
// status (-1 if it did not exit) and what it wrote to standard error.
struct NoTerminalRun {
    int status;
    std::string errors;
};
NoTerminalRun runWithoutTerminal(const std::string& program);

bool sameModes(const termios& a, const termios& b);
std::string modeDifference(const termios& a, const termios& b);  // for failure messages

}  // namespace crawlie::testing_pty
