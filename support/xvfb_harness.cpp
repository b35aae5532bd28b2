// Xvfb, the game's process and the X tools the tests drive it with.
#include "support/xvfb_harness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace crawlie::testing_window {
namespace {

// A steady clock, so the deadlines built on it do not move when the system's time is set.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One number for both ways to end, as shells give it: an exit code as it is, a signal as 128 plus
// its number, so SIGKILL (9) gives 137.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The environment with DISPLAY replaced and `extra` added in place of any
// settings of the same names (a bare NAME in `extra` unsets it). The window
// goes where the test says: a video driver chosen for the whole test run
// does not come along.
std::vector<std::string> environmentWith(const std::string& display,
                                         const std::vector<std::string>& extra) {
    // The names keep their "=", so that DISPLAY does not also drop a variable whose name merely
    // starts that way.
    std::vector<std::string> dropped = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    for (const std::string& setting : extra)
        dropped.push_back(setting.substr(0, setting.find('=')) + "=");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (std::any_of(dropped.begin(), dropped.end(),
                        [&](const std::string& name) { return entry.rfind(name, 0) == 0; }))
            continue;
        env.push_back(entry);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    // A bare NAME has done its work by being dropped above. The settings go in after the dropping,
    // so an `extra` entry for one of the three names above still reaches the program.
    for (const std::string& setting : extra)
        if (setting.find('=') != std::string::npos) env.push_back(setting);
    return env;
}

// The pointers lead into the caller's strings, which must outlive the result and stay unchanged.
// The closing null is how the spawn call finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `args` with its stdout (and, if asked, stderr) on pipes.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int* out, int* err) {
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that adddup2
    // makes on stdout and stderr do not carry the flag and stay open there.
    if (out && pipe2(outPipe, O_CLOEXEC) != 0) return -1;
    if (err && pipe2(errPipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (err) posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        // The parent's write end has to go, or reading would never meet the end of the output
        // after the child is gone.
        close(outPipe[1]);
        *out = outPipe[0];
    }
    if (err) {
        close(errPipe[1]);
        *err = errPipe[0];
    }
    return pid;
}

// Adds to `text` what `fd` has, until its end (or, where it does not block,
// until it has no more for now).
void readInto(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
}

// Blocks until every holder of the write end has closed it, then closes `fd`, which the caller
// must not use again.
std::string readAll(int fd) {
    std::string text;
    readInto(fd, text);
    close(fd);
    return text;
}

}  // namespace

// Starts the server and waits up to 60 seconds for its display number. On failure name_ is not set
// and failure_ says why.
VirtualDisplay::VirtualDisplay() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    // -displayfd: the server takes the first free display number and
    // writes it to the pipe once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Only the write end crosses into the server, without close-on-exec.
    int inherited = dup(ready[1]);
    close(ready[1]);
    std::string fd = std::to_string(inherited);
    std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                     "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
    auto argv = pointers(args);
    if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
        server_ = -1;
        failure_ = "cannot start Xvfb (Debian's xvfb package)";
    }
    posix_spawn_file_actions_destroy(&actions);
    // This copy must be closed too: if the server dies early, the loop below then reads an end of
    // file at once instead of waiting out its deadline.
    close(inherited);
    if (server_ < 0) {
        close(ready[0]);
        return;
    }
    std::string number;
    double giveUp = seconds() + 60;
    while (seconds() < giveUp) {
        pollfd p{ready[0], POLLIN, 0};
        // The short wait brings the loop back to its deadline five times a second; a timeout or an
        // interrupted poll just tries again.
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        ssize_t n = read(ready[0], &c, 1);
        // The number arrives as digits and a newline, so "99\n" is read byte by byte and becomes
        // the name ":99".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    // The server may still be running here; server_ keeps its id, so the destructor stops it.
    if (number.empty()) {
        failure_ = "Xvfb gave no display number";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int raw;
    waitpid(server_, &raw, 0);
}

// Takes the display away abruptly, where the destructor asks with SIGTERM. Clearing server_ after
// the wait keeps the destructor from signalling an id the system may have given to another
// process.
void VirtualDisplay::kill() {
    if (server_ <= 0) return;
    ::kill(server_, SIGKILL);
    int raw;
    waitpid(server_, &raw, 0);
    server_ = -1;
}

std::optional<std::string> runTool(const std::string& display,
                                   const std::vector<std::string>& args) {
    int out = -1;
    pid_t pid = spawn(args, environmentWith(display, {}), &out, nullptr);
    if (pid < 0) return std::nullopt;
    // Reading comes before waiting: a tool with more output than the pipe holds, such as a window
    // dump, would otherwise block on writing while we wait for it to exit.
    std::string text = readAll(out);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A tool that ran but failed gives nullopt too, whatever it printed.
    if (statusOf(raw) != 0) return std::nullopt;
    return text;
}

WindowGame::WindowGame(const std::string& program, const std::string& display,
                       const std::vector<std::string>& environment,
                       const std::vector<std::string>& arguments)
    : display_(display) {
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Only stderr is piped; the game's stdout goes where the test's own does.
    program_ = spawn(command, environmentWith(display, environment), nullptr, &errors_);
    // Without this, collectErrors would block for as long as the game runs and stays quiet.
    if (errors_ >= 0) fcntl(errors_, F_SETFL, O_NONBLOCK);
}

// Once waitForExit has reaped the game its id is no longer ours, so a game noted in ended_ is not
// signalled.
WindowGame::~WindowGame() {
    if (program_ > 0 && !ended_) {
        kill(program_, SIGKILL);
        int raw;
        waitpid(program_, &raw, 0);
    }
    if (errors_ >= 0) close(errors_);
}

void WindowGame::collectErrors() {
    if (errors_ >= 0) readInto(errors_, errorText_);
}

// Looks about every 100 ms until the window shows, the game ends or the time is up. It must
// succeed before the methods that use window_ are called, and it gives the window the focus that
// press relies on.
bool WindowGame::findWindow(double wait) {
    double giveUp = seconds() + wait;
    while (seconds() < giveUp) {
        if (program_ < 0 || waitForExit(0)) return false;
        // The pattern takes the title "Crawlie" alone or followed by " - " and more, not other
        // titles that merely contain the word.
        auto found =
            runTool(display_, {"xdotool", "search", "--onlyvisible", "--name", "^Crawlie( - .*)?$"});
        if (found && !found->empty()) {
            // The search prints one window id to a line; stoul stops at the first line's end, so
            // the first match is taken.
            window_ = std::stoul(*found);
            return runTool(display_, {"xdotool", "windowfocus", "--sync", std::to_string(window_)})
                .has_value();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// No window is named, so the keys go to whichever has the focus; after OtherWindow::takeFocus,
// call focus first.
bool WindowGame::press(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"xdotool", "key", "--delay", "60"};
    args.insert(args.end(), keys.begin(), keys.end());
    return runTool(display_, args).has_value();
}

// Asked without --sync, so the new size may not be in effect on return; waitFor can watch for it.
bool WindowGame::resize(int width, int height) {
    return runTool(display_, {"xdotool", "windowsize", std::to_string(window_),
                              std::to_string(width), std::to_string(height)})
        .has_value();
}

bool WindowGame::focus() {
    return runTool(display_, {"xdotool", "windowfocus", "--sync", std::to_string(window_)})
        .has_value();
}

bool WindowGame::unmap() {
    return runTool(display_, {"xdotool", "windowunmap", "--sync", std::to_string(window_)})
        .has_value();
}

// Focus is asked for again because X takes it away from a window that is unmapped.
bool WindowGame::map() {
    return runTool(display_, {"xdotool", "windowmap", "--sync", std::to_string(window_)}) &&
           focus();
}

// The connection stays open for the object's life, as the server destroys a client's windows when
// it closes. If it cannot be opened, display_ stays unset and takeFocus returns false.
OtherWindow::OtherWindow(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return;
    display_ = x;
    window_ = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(x, window_);
    // Xlib queues requests; the sync sends them and waits until the server has handled them, so
    // the window is mapped before the constructor returns.
    XSync(x, False);
}

OtherWindow::~OtherWindow() {
    if (!display_) return;
    auto* x = static_cast<Display*>(display_);
    XDestroyWindow(x, window_);
    XCloseDisplay(x);
}

bool OtherWindow::takeFocus() {
    if (!display_) return false;
    auto* x = static_cast<Display*>(display_);
    XSetInputFocus(x, window_, RevertToParent, CurrentTime);
    XSync(x, False);
    return true;
}

// The WM_DELETE_WINDOW message a window manager sends for its close button.
bool WindowGame::askToClose() {
    Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the message to the client that created the window,
    // which is the game.
    Status sent = XSendEvent(x, window_, False, NoEventMask, &e);
    // The request must reach the server before the connection closes.
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}

std::optional<Screenshot> WindowGame::screenshot() {
    auto dump = runTool(display_, {"xwd", "-silent", "-id", std::to_string(window_)});
    if (!dump) return std::nullopt;
    return readXwd(*dump);
}

// Polls screenshots until `seen` accepts one. `last` receives each shot taken, accepted or not, so
// after a failure the test can still look at the final one.
bool WindowGame::waitFor(const std::function<bool(const Screenshot&)>& seen, double wait,
                         Screenshot* last) {
    double giveUp = seconds() + wait;
    while (seconds() < giveUp) {
        if (auto shot = screenshot()) {
            if (last) *last = *shot;
            if (seen(*shot)) return true;
        }
        // Checked after the shot, so a game that has ended stops the wait at once rather than at
        // the deadline.
        if (waitForExit(0)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A wait of 0 checks once without sleeping, which is how the other methods ask whether the game
// still runs. Each round also drains stderr, so a talkative game does not block on a full pipe.
std::optional<Ended> WindowGame::waitForExit(double wait) {
    // A process can be reaped only once, so the first result is kept and given again to later
    // calls.
    if (ended_) return ended_;
    if (program_ < 0) return Ended{};
    double giveUp = seconds() + wait;
    for (;;) {
        collectErrors();
        int raw = 0;
        pid_t done = waitpid(program_, &raw, WNOHANG);
        if (done == program_) {
            // A second read, for what the game wrote between the read above and its exit.
            collectErrors();
            ended_ = Ended{statusOf(raw), errorText_};
            return ended_;
        }
        if (seconds() >= giveUp) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Undoes the window's scaling by sampling the middle of each picture pixel: at three times the
// size, x = 3 covers offsets 9 to 11 and reads int(3.5 * 3) = 10. The half keeps samples off the
// edges between pixels.
Picture pictureInShot(const Screenshot& shot) {
    PictureFit fit = fitPicture(shot.width, shot.height);
    Picture picture;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            int wx = fit.x + static_cast<int>((x + 0.5) * fit.width / kPictureWidth);
            int wy = fit.y + static_cast<int>((y + 0.5) * fit.height / kPictureHeight);
            picture.pixels[y * kPictureWidth + x] = shot.at(wx, wy);
        }
    return picture;
}

// Draws the expected screen in both states of rasterise's flag and lists the cells that match
// neither. Cells are judged one by one, so neighbours may match different states.
std::vector<std::pair<int, int>> cellsThatDiffer(const Picture& shown, const ScreenGrid& screen,
                                                 const FontGlyphs& font,
                                                 const std::function<bool(int, int)>& compared) {
    Picture on, off;
    rasterise(screen, font, true, on);
    rasterise(screen, font, false, off);
    std::vector<std::pair<int, int>> differ;
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            if (!compared(row, column)) continue;
            bool likeOn = true, likeOff = true;
            for (int y = 0; y < kCellPixels; ++y)
                for (int x = 0; x < kCellPixels; ++x) {
                    // Rows and columns count from 1 but pixels from 0, hence the subtraction.
                    int px = (column - 1) * kCellPixels + x, py = (row - 1) * kCellPixels + y;
                    likeOn &= shown.at(px, py) == on.at(px, py);
                    likeOff &= shown.at(px, py) == off.at(px, py);
                }
            // A cell must match one state in all its pixels; one that is partly like each is
            // listed.
            if (!likeOn && !likeOff) differ.push_back({row, column});
        }
    return differ;
}

}  // namespace crawlie::testing_window
