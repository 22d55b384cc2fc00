#pragma once
// Starting the real program under the test run's X server and watching it from outside: its
// trace on stderr and its windows through Xlib. Include after gtest (Xlib defines None, Bool).
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_socket.h"

using namespace std::chrono_literals;

// Sanitizer builds start slowly.
inline constexpr auto start_timeout = 90s;
inline constexpr auto exit_timeout = 30s;

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many times what occurs in the text.
inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// The [Directory] keys of a celvan.ini for the data set and textures the test run names.
inline std::string data_directory_setting() {
    const char* data = std::getenv("CELVAN_DATA_DIR");
    const char* textures = std::getenv("CELVAN_TEXTURE_DIR");
    std::string keys = "[Directory]\n";
    if (data) keys += std::string("Data=") + data + "/\n";
    if (textures) keys += std::string("Textures=") + textures + "/\n";
    return keys;
}

struct program {
    pid_t pid = -1;  // -1 once it has ended and been reaped
    std::string log;
    int exit_code = -1;  // of the run that has ended

    ~program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    std::string output() const { return read_file(log); }

    bool wait_for(const std::string& text, std::chrono::seconds timeout) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Exit status, or -1 when the program did not end in time (it is then killed). Asked
    // again once it has ended, the same status: waitpid(-1) would reap another test's child.
    int wait_exit(std::chrono::seconds timeout) {
        if (pid <= 0) return exit_code;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exit_code;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
};

// The program started in its directory, its trace and output going to the log file.
inline pid_t spawn_program(const std::string& directory, const std::string& log_path) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 2);
        dup2(fd, 1);
        setenv("CELVAN_TRACE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The program ends with its test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl(CELVAN_PROGRAM, "celvan", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

inline void start(program& p, const std::string& directory, const std::string& log_name) {
    p.log = directory + "/" + log_name;
    p.exit_code = -1;
    p.pid = spawn_program(directory, p.log);
}

struct temp_directory {
    std::string path;
    temp_directory() {
        char pattern[] = "/tmp/celvan-gui-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~temp_directory() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
};

// Windows of other tests come and go on the same server: a window that vanished between
// listing and asking is no error here.
inline int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

struct x_display {
    Display* display = [] {
        XSetErrorHandler(ignore_x_error);
        return XOpenDisplay(nullptr);
    }();
    ~x_display() {
        if (display) XCloseDisplay(display);
    }
};

// The process that owns a top-level window (_NET_WM_PID), -1 when it says none.
inline pid_t window_pid(Display* display, Window window) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
        if (items == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

inline std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

inline bool window_shown(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The top-level windows of a process that pass the test.
template <class Test>
std::vector<Window> process_windows(Display* display, pid_t pid, Test test) {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i)
        if (test(children[i]) && window_pid(display, children[i]) == pid)
            found.push_back(children[i]);
    if (children) XFree(children);
    return found;
}

// The top-level windows of a process titled "Celvan".
inline std::vector<Window> celvan_windows(Display* display, pid_t pid) {
    return process_windows(display, pid,
                           [&](Window w) { return window_title(display, w) == "Celvan"; });
}

struct window_place {
    int x = 0, y = 0, width = 0, height = 0;
};

inline window_place place_of(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

inline bool has_no_decorations(Display* display, Window window) {
    const Atom hints_atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool none = false;
    if (XGetWindowProperty(display, window, hints_atom, 0, 5, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        data) {
        const auto* hints = reinterpret_cast<unsigned long*>(data);
        // flags bit 1: decorations given; decorations 0: none.
        none = items >= 3 && (hints[0] & 2) && hints[2] == 0;
        XFree(data);
    }
    return none;
}

// The 3-D view inside the standalone frame: its child window.
inline Window view_of(Display* display, Window frame) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window view = 0;
    if (XQueryTree(display, frame, &root, &parent, &children, &count) && count > 0)
        view = children[0];
    if (children) XFree(children);
    return view;
}

struct rgb {
    int r = 0, g = 0, b = 0;
};

template <typename Test>
inline bool wait_for_pixel(Display* display, Window window, int x, int y, Test test) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            const rgb c{static_cast<int>((pixel >> 16) & 0xff),
                        static_cast<int>((pixel >> 8) & 0xff), static_cast<int>(pixel & 0xff)};
            if (test(c)) return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The main window of the process: titled "Celvan" like the splash window, but not of its
// 512 x 384 size, nor one of the toolkit's 1 x 1 helper windows. 0 when none appears in time.
inline Window wait_for_main_window(Display* display, pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        for (Window w : celvan_windows(display, pid)) {
            const window_place place = place_of(display, w);
            if (place.width < 16 || place.height < 16) continue;
            if (place.width != 512 || place.height != 384) return w;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

struct window_size {
    int width = 0, height = 0;
    bool operator==(const window_size&) const = default;
};

inline window_size size_of(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

inline bool wait_for_size(Display* display, Window window, window_size wanted) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (size_of(display, window) == wanted) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// What a window manager's close button sends.
inline void request_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

inline bool close_program(program& p, Display* display) {
    for (Window w : celvan_windows(display, p.pid)) request_close(display, w);
    return p.wait_exit(exit_timeout) == 0;
}

// A display machine, then its controller once the display waits for it, until both have
// drawn; a failure carries the trace of the one that did not get there.
inline ::testing::AssertionResult start_display_and_controller(program& display,
                                                               const std::string& display_dir,
                                                               program& controller,
                                                               const std::string& controller_dir) {
    start(display, display_dir, "display.log");
    if (!display.wait_for("waiting for the controller", start_timeout))
        return ::testing::AssertionFailure() << display.output();
    start(controller, controller_dir, "controller.log");
    if (!controller.wait_for("first frame drawn", start_timeout))
        return ::testing::AssertionFailure() << controller.output();
    if (!display.wait_for("first frame drawn", start_timeout))
        return ::testing::AssertionFailure() << display.output();
    return ::testing::AssertionSuccess();
}

// The 3-D view: the child of a standalone frame, the frameless window itself in network mode.
inline Window view_window(Display* display, const program& p) {
    const Window main_window = wait_for_main_window(display, p.pid);
    if (!main_window) return 0;
    const Window child = view_of(display, main_window);
    return child ? child : main_window;
}

// A port nobody listens on just now.
inline int free_port() {
    std::string error;
    socket_handle s(open_listen_socket(0, error));
    return socket_port(s.fd);
}

// A shell command, its output thrown away; true when it succeeds.
inline bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Real key events (XTEST) to the window after it has the focus: the control tick reads the
// keys only while the window is active. The words are xdotool's, e.g. "key --delay 150 x".
inline bool send_keys(Window window, const std::string& xdotool_words) {
    return run_quietly("xdotool windowfocus --sync " + std::to_string(window) + " " +
                       xdotool_words);
}

// How long each key is held down and the pause after it, in seconds.
struct key_timing {
    double hold = 0.1, gap = 0.1;
};

// Each key held for a few ticks: the tick reads only a key that is down when it polls.
inline bool send_keys(Window window, std::initializer_list<const char*> keys,
                      key_timing timing = {}) {
    std::string words = "sleep 0.3";
    for (const char* key : keys)
        words += std::string(" keydown ") + key + " sleep " + std::to_string(timing.hold) +
                 " keyup " + key + " sleep " + std::to_string(timing.gap);
    return send_keys(window, words);
}

// A message box of the process, a second shown window beside its main one, answered with its
// default button; false when none shows in 20 s.
inline bool answer_message_box(Display* display, pid_t pid) {
    const Window frame = wait_for_main_window(display, pid);
    bool box_seen = false;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!box_seen && std::chrono::steady_clock::now() < end) {
        for (Window w :
             process_windows(display, pid, [&](Window w) { return window_shown(display, w); }))
            if (w != frame && place_of(display, w).width > 16) {
                box_seen = true;
                send_keys(w, "key Return");
            }
        std::this_thread::sleep_for(100ms);
    }
    return box_seen;
}

// A test that starts the program in directories under its own root and works its windows with
// real key events: skipped without an X display or xdotool.
class program_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (!run_quietly("command -v xdotool")) GTEST_SKIP() << "no xdotool";
        ASSERT_FALSE(root.path.empty());
        ASSERT_NE(x.display, nullptr);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", root.path.c_str(), 1);
    }
    // The 3-D view once the program has drawn its first frame; 0 when it does not in time.
    Window drawn_view(const program& p) {
        if (!p.wait_for("first frame drawn", start_timeout)) return 0;
        return view_window(x.display, p);
    }
    temp_directory root;
    x_display x;
};
