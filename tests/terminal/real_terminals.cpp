// tmux and GNU screen driven through their own command lines: servers and
// sessions of their own, every command run without a shell.
#include "tests/terminal/real_terminals.h"
#include "support/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a program inside a real tmux or GNU screen and reads its screen back as cells of glyph,
// colour and bold. Commands to either terminal go through runTool, and Tmux::command aims them at
// a server on a private socket. Tmux::start runs the program under a small shell wrapper, which
// leaves its exit status and terminal settings as files in the object's folder, where status() and
// settings() find them. GnuScreen runs screen inside a Tmux of its own, so its picture comes from
// that tmux window and is believed only once it matches screen's own hardcopy. Destructors end the
// sessions before removing the folders.
extern char** environ;

namespace crawlie::judges {
namespace {

namespace fs = std::filesystem;

using crawlie::support::readFile;
using crawlie::support::writeFile;

std::string privateFolder(const char* kind) {
    std::string pattern =
        (fs::temp_directory_path() / (std::string("crawlie-") + kind + "-XXXXXX"));
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable copy ending
    // in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Without it the socket and the settings would land at the root.
    if (!mkdtemp(name.data()))
        throw std::runtime_error("no folder for " + std::string(kind) + ": " +
                                 std::strerror(errno));
    return name.data();  // mode 700
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The tmux server's own settings: no status line to take a row (no client
// attaches, so the window keeps the size it was made with), Esc passed on
// at once.
const char* kTmuxSettings =
    "set -g status off\n"
    "set -g default-terminal tmux-256color\n"
    "set -g history-limit 10\n"
    "set -s escape-time 0\n";

// Runs the program, then keeps its notes: the terminal's settings before
// and after it, and its status, which is written last. The window then
// holds what the program left. Ctrl+C and Ctrl+\ are for the program: the
// shell waits on through them (and the program gets them as it would).
const char* kNotesWrapper =
    "notes=$1; shift\n"
    "trap : INT QUIT\n"
    "stty -g >\"$notes/before\"\n"
    "printf 'ready\\n'\n"
    "\"$@\"\n"
    "status=$?\n"
    "stty -g >\"$notes/after\"\n"
    "echo $status >\"$notes/status.new\" && mv \"$notes/status.new\" \"$notes/status\"\n"
    "exec sleep 600\n";

// screen's settings: no start-up message, quit rather than detach when
// the tmux window goes, UTF-8 and the plain screen type.
const char* kScreenSettings =
    "startup_message off\n"
    "autodetach off\n"
    "term screen\n"
    "defutf8 on\n"
    "vbell off\n";

// The `env` arguments that set (or unset, for an empty value) the variables.
std::vector<std::string> withEnvironment(
    const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> args{"env"};
    // Unsets go first, in a pass of their own, because env stops reading options at the first
    // NAME=value. A=1 with an empty B gives "env -u B A=1".
    for (const auto& [name, value] : environment)
        if (value.empty()) args.insert(args.end(), {"-u", name});
    for (const auto& [name, value] : environment)
        if (!value.empty()) args.push_back(name + "=" + value);
    return args;
}

// An SGR sequence's numbers: "38;5;200" as {38, 5, 200}; empty is {0}.
std::vector<int> sgrNumbers(const std::string& text) {
    // Starting with one zero makes an empty text a reset, and an omitted number zero: ";5" gives
    // {0, 5}.
    std::vector<int> out{0};
    for (char c : text) {
        if (c == ';' || c == ':')
            out.push_back(0);
        else if (c >= '0' && c <= '9')
            out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}

void applySgr(const std::vector<int>& n, TerminalCell& pen) {
    for (std::size_t i = 0; i < n.size(); ++i) {
        int p = n[i];
        // Moves the loop's own index past the operands, so they aren't read as attributes: without
        // that, the 1 in 38;5;1 would also turn on bold. A sequence cut short leaves the colour
        // alone.
        auto extended = [&](int& colour) {
            if (i + 2 < n.size() && n[i + 1] == 5) {
                colour = n[i + 2];
                i += 2;
            } else if (i + 4 < n.size() && n[i + 1] == 2) {
                // Red, green and blue are packed into 24 bits on top of kRgb: 255;128;0 adds
                // 0xff8000.
                colour = kRgb + (n[i + 2] << 16) + (n[i + 3] << 8) + n[i + 4];
                i += 4;
            }
        };
        if (p == 0) {
            pen = TerminalCell{};
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 22) {
            pen.bold = false;
        } else if (p >= 30 && p <= 37) {
            pen.foreground = p - 30;
        } else if (p == 38) {
            extended(pen.foreground);
        } else if (p == 39) {
            pen.foreground = -1;
        } else if (p >= 40 && p <= 47) {
            pen.background = p - 40;
        } else if (p == 48) {
            extended(pen.background);
        } else if (p == 49) {
            pen.background = -1;
        } else if (p >= 90 && p <= 97) {
            // The bright colours follow the eight plain ones, so 94 becomes 12.
            pen.foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            pen.background = p - 100 + 8;
        }
    }
}

}  // namespace

TerminalScreen parseCapture(const std::string& capture, int rows, int columns) {
    TerminalScreen screen(static_cast<std::size_t>(rows),
                          std::vector<TerminalCell>(static_cast<std::size_t>(columns)));
    // The pen outlives line ends: a colour set on one row holds on the next until a sequence
    // changes it.
    TerminalCell pen;
    int row = 0, column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            // Looks for the byte that ends the sequence. Only those ending in 'm' touch the pen;
            // others are skipped whole. If no end is found, i lands past the capture and the loop
            // stops.
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
            if (end < capture.size() && capture[end] == 'm')
                applySgr(sgrNumbers(capture.substr(i + 2, end - i - 2)), pen);
            i = end + 1;
            continue;
        }
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        // The lead byte tells the length of the UTF-8 character: ╔ is e2 95 94, so 3. Each
        // character takes one column, and substr stops at the end of a capture cut short.
        std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // Characters beyond the last column are dropped, but reading goes on to the newline so the
        // next row starts in the right place.
        if (column < columns) {
            TerminalCell cell = pen;
            cell.glyph = capture.substr(i, length);
            screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

ToolRun runTool(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& environment) {
    int out[2];
    // Both ends close on exec. The copy dup2 makes on standard output doesn't carry the flag, so
    // it is the one write end the tool keeps.
    if (pipe2(out, O_CLOEXEC) != 0) return {-1, ""};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, STDIN_FILENO);
        // Set after the fork, so the caller's own environment stays as it was.
        for (const auto& [name, value] : environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and the buffered output
        // copied from the parent; 127 is what a shell gives for a command not found.
        _exit(127);
    }
    // While the parent holds a write end, the read below never sees end of file.
    close(out[1]);
    std::string output;
    char buffer[8192];
    // Drains the pipe before waiting: a tool with more output than the pipe holds would block in
    // write and never exit. After a failed fork the read ends at once and the result is -1.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {-1, output};
    // A tool killed by a signal has no exit code and also gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// --- tmux ---

Tmux::Tmux(int rows, int columns)
    : rows_(rows), columns_(columns), folder_(privateFolder("tmux")), socket_(folder_ + "/s") {
    // socket_ is built from folder_, so the class must declare folder_ first: members are
    // initialised in order of declaration.
    writeFile(folder_ + "/tmux.conf", kTmuxSettings);
    writeFile(folder_ + "/notes.sh", kNotesWrapper);
}

Tmux::~Tmux() {
    // The server goes before the folder, which holds its socket and the files its window uses.
    if (started_) command({"kill-server"});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

ToolRun Tmux::command(const std::vector<std::string>& args) const {
    // The private socket and settings file keep this server apart from the user's. TMUX is unset
    // so that the tests can themselves run inside tmux.
    std::vector<std::string> full{"tmux", "-u", "-S", socket_, "-f", folder_ + "/tmux.conf"};
    full.insert(full.end(), args.begin(), args.end());
    return runTool(full, {{"LC_ALL", "C.UTF-8"}, {"TMUX", ""}});
}

void Tmux::start(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> run{
        "new-session",         "-d", "-s", "judge", "-x", std::to_string(columns_), "-y",
        std::to_string(rows_), "--"};
    // The window runs, say, "env A=1 sh F/notes.sh F prog x". The wrapper takes the folder F as $1
    // and shifts it off, leaving "prog x" as the command.
    for (const auto& arg : withEnvironment(environment)) run.push_back(arg);
    run.insert(run.end(), {"sh", folder_ + "/notes.sh", folder_});
    run.insert(run.end(), args.begin(), args.end());
    // Set before the command runs, so the destructor also cleans up after a start that failed
    // halfway.
    started_ = true;
    command(run);
}

TerminalScreen Tmux::read() const {
    // -e keeps the colour sequences and -N the trailing spaces, which matter when they have a
    // background.
    ToolRun capture = command({"capture-pane", "-p", "-e", "-N", "-t", "judge"});
    return parseCapture(capture.output, rows_, columns_);
}

std::string Tmux::text() const { return command({"capture-pane", "-p", "-t", "judge"}).output; }

void Tmux::type(const std::string& bytes) const {
    std::vector<std::string> args{"send-keys", "-t", "judge", "-H"};
    char hex[3];
    // Sent as hex, bytes can't be taken for key names such as "Enter". The unsigned type matters:
    // a negative char would print as ffffffe2 and be cut to "ff".
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        args.push_back(hex);
    }
    command(args);
}

std::optional<int> Tmux::status() const {
    std::string text = readFile(folder_ + "/status");
    // Empty means still running. The wrapper moves the finished file into place, so a half-written
    // status is never read.
    if (text.empty()) return std::nullopt;
    return std::atoi(text.c_str());
}

std::optional<int> Tmux::waitForExit(double seconds) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Looks before checking the clock, so even a wait of 0 seconds gets one look.
        if (std::optional<int> got = status()) return got;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        pause(0.05);
    }
}

std::pair<std::string, std::string> Tmux::settings() const {
    // The second is written just before the status, so it is complete once status() has a value.
    return {readFile(folder_ + "/before"), readFile(folder_ + "/after")};
}

std::string Tmux::modes() const {
    return command({"display", "-p", "-t", "judge",
                    "cursor #{cursor_flag}, other screen #{alternate_on}, keypad #{keypad_flag}, "
                    "cursor keys #{keypad_cursor_flag}, insert #{insert_flag}, wrap "
                    "#{wrap_flag}, origin #{origin_flag}, region "
                    "#{scroll_region_upper}-#{scroll_region_lower}, mouse #{mouse_any_flag}"})
        .output;
}

// --- GNU screen ---

GnuScreen::GnuScreen(int rows, int columns)
    : outer_(rows, columns),
      folder_(privateFolder("screen")),
      session_("crawlie-" + std::to_string(getpid()) + "-" +
               fs::path(folder_).filename().string()) {
    writeFile(folder_ + "/screenrc", kScreenSettings);
}

GnuScreen::~GnuScreen() {
    // Runs before outer_ is destroyed, so screen is told to quit while its tmux window still
    // exists.
    runTool({"screen", "-S", session_, "-X", "quit"}, {{"SCREENDIR", folder_}});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void GnuScreen::start(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> inside{"screen", "-S", session_, "-c", folder_ + "/screenrc"};
    for (const auto& arg : withEnvironment(environment)) inside.push_back(arg);
    inside.insert(inside.end(), args.begin(), args.end());
    // With STY set, screen would open a window in the session it names instead of starting a new
    // one. The program's own variables are passed by env inside screen.
    outer_.start(inside, {{"SCREENDIR", folder_}, {"LANG", "C.UTF-8"}, {"STY", ""}});
}

// The wrapper here runs screen, so this is the exit status of screen itself, not of the program
// within.
std::optional<int> GnuScreen::status() const { return outer_.status(); }

std::string GnuScreen::text() const { return outer_.text(); }

namespace {

// screen keeps the low byte of each character's code in its hardcopy (╔,
// U+2554, is "T"): each cell of the picture on the tmux window must have
// the byte its own glyph has there.
bool agrees(const TerminalScreen& picture, const std::vector<std::string>& lines) {
    for (std::size_t row = 0; row < picture.size(); ++row) {
        std::string line = row < lines.size() ? lines[row] : "";
        for (std::size_t column = 0; column < picture[row].size(); ++column) {
            const std::string& glyph = picture[row][column].glyph;
            // Decodes the glyph: e2 95 94 gives 2, then 0x95, then 0x2554, whose low byte 0x54 is
            // "T".
            char32_t code = static_cast<unsigned char>(glyph[0]);
            if (code >= 0xf0)
                code &= 0x07;
            else if (code >= 0xe0)
                code &= 0x0f;
            else if (code >= 0xc0)
                code &= 0x1f;
            for (std::size_t k = 1; k < glyph.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(glyph[k]) & 0x3f);
            // Rows and columns missing from the hardcopy count as blanks.
            char kept = column < line.size() ? line[column] : ' ';
            if (static_cast<char>(code & 0xff) != kept) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<TerminalScreen> GnuScreen::read() const {
    static int count = 0;
    // A new name for each call, so an earlier copy can't pass for this one.
    std::string file = folder_ + "/hardcopy." + std::to_string(++count);
    runTool({"screen", "-S", session_, "-X", "hardcopy", file}, {{"SCREENDIR", folder_}});
    std::string copy;
    // The command can return before screen has written the file, so this waits up to about a
    // second for it.
    for (int wait = 0; wait < 100 && copy.empty(); ++wait) {
        copy = readFile(file);
        if (copy.empty()) pause(0.01);
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    std::vector<std::string> lines;
    std::istringstream in(copy);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // screen draws its window on the tmux window a moment after it changes
    // (longer on a busy machine): the picture may take a few looks to agree.
    for (int look = 0; look < 4; ++look) {
        if (look > 0) pause(0.02);
        TerminalScreen picture = outer_.read();
        if (agrees(picture, lines)) return picture;
    }
    // The hardcopy is taken once and only the picture is read again, so a program that draws in
    // between can end here; a new call takes a new copy.
    return std::nullopt;
}

}  // namespace crawlie::judges
