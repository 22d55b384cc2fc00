// Starts the real program under the X server of the test run (Xvfb in CI) and watches it from
// outside: its trace on stderr and its windows through Xlib.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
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

#include "core/configuration.h"
#include "platform/single_instance.h"

namespace {

using namespace std::chrono_literals;

// Sanitizer builds start slowly.
constexpr auto start_timeout = 90s;
constexpr auto exit_timeout = 30s;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct program {
    pid_t pid = -1;
    std::string log;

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

    // Exit status, or -1 when the program did not end in time (it is then killed).
    int wait_exit(std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
};

void start(program& p, const std::string& directory, const std::string& log_name) {
    p.log = directory + "/" + log_name;
    p.pid = fork();
    if (p.pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int fd = open(p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct x_display {
    Display* display = [] {
        XSetErrorHandler(ignore_x_error);
        return XOpenDisplay(nullptr);
    }();
    ~x_display() {
        if (display) XCloseDisplay(display);
    }
};

// The top-level windows of a process titled "Celvan".
std::vector<Window> celvan_windows(Display* display, pid_t pid) {
    std::vector<Window> found;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        const bool titled =
            XFetchName(display, children[i], &name) && name && std::string(name) == "Celvan";
        if (name) XFree(name);
        if (!titled) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data) {
            if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found.push_back(children[i]);
            XFree(data);
        }
    }
    if (children) XFree(children);
    return found;
}

struct window_place {
    int x = 0, y = 0, width = 0, height = 0;
};

window_place place_of(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

bool has_no_decorations(Display* display, Window window) {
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
Window view_of(Display* display, Window frame) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window view = 0;
    if (XQueryTree(display, frame, &root, &parent, &children, &count) && count > 0) view = children[0];
    if (children) XFree(children);
    return view;
}

struct rgb {
    int r = 0, g = 0, b = 0;
};

template <typename Test>
bool wait_for_pixel(Display* display, Window window, int x, int y, Test test) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            const rgb c{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                        static_cast<int>(pixel & 0xff)};
            if (test(c)) return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The main window of the process: titled "Celvan" like the splash window, but not of its
// 512 x 384 size. 0 when none appears in time.
Window wait_for_main_window(Display* display, pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        for (Window w : celvan_windows(display, pid)) {
            const window_place place = place_of(display, w);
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

window_size size_of(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

bool wait_for_size(Display* display, Window window, window_size wanted) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (size_of(display, window) == wanted) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// What a window manager's close button sends.
void request_close(Display* display, Window window) {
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

bool close_program(program& p, Display* display) {
    for (Window w : celvan_windows(display, p.pid)) request_close(display, w);
    return p.wait_exit(exit_timeout) == 0;
}

class program_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
        ASSERT_FALSE(directory.path.empty());
        ASSERT_NE(x.display, nullptr);
    }

    temp_directory directory;
    x_display x;
};

}  // namespace

TEST_F(program_test, starts_draws_hands_over_to_the_running_instance_and_closes) {
    {
        // The instance name is machine-wide: a Celvan running elsewhere on this machine would
        // take the first instance's part.
        std::string error;
        if (acquire_single_instance("CelvanMutexObject", error) != instance_check_result::first)
            GTEST_SKIP() << "another Celvan holds the single-instance name on this machine";
        release_single_instance();
    }
    {
        // A place of its own on the screen that the tests share, clear of the other windows.
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[Window]\nWinX=800\nWinY=500\nWinW=300\nWinH=200\n";
    }
    program first;
    start(first, directory.path, "first.log");
    ASSERT_TRUE(first.wait_for("first frame drawn", start_timeout)) << first.output();
    const std::string trace = first.output();
    EXPECT_NE(trace.find(" compatibility\n"), std::string::npos) << trace;
    const Window main_window = wait_for_main_window(x.display, first.pid);
    ASSERT_NE(main_window, 0u) << "no window titled Celvan";

    // What the program draws reaches the screen: pointing at the zoom-plus button shows the
    // zoom pair, leaving it hides the pair again.
    const Window view = view_of(x.display, main_window);
    ASSERT_NE(view, 0u);
    const window_place client = place_of(x.display, view);
    const int bx = client.width - 12, by = client.height - 12;
    XWarpPointer(x.display, None, view, 0, 0, 0, 0, bx, by);
    XFlush(x.display);
    EXPECT_TRUE(wait_for_pixel(x.display, view, bx, by, [](rgb c) { return c.g > 150 && c.r < 40; }))
        << "the hovered zoom-plus button is not drawn";
    XWarpPointer(x.display, None, view, 0, 0, 0, 0, client.width / 2, client.height / 2);
    XFlush(x.display);
    EXPECT_TRUE(wait_for_pixel(x.display, view, bx, by, [](rgb c) { return c.g < 20; }))
        << "the zoom pair stays after the pointer left it";

    // A screenshot of the screen with the window on it.
    if (std::system("command -v import >/dev/null 2>&1") == 0) {
        const std::string shot = directory.path + "/shot.png";
        EXPECT_EQ(std::system(("import -window root '" + shot + "'").c_str()), 0);
        struct stat info {};
        EXPECT_EQ(stat(shot.c_str(), &info), 0);
        EXPECT_GT(info.st_size, 0);
    }

    // Alt+Enter switches to full screen and back to the previous rectangle. The keys go to the
    // window itself: other tests' windows on the same server may hold the focus.
    if (std::system("command -v xdotool >/dev/null 2>&1") == 0) {
        const Window w = main_window;
        const window_size before = size_of(x.display, w);
        const std::string id = std::to_string(w);
        ASSERT_EQ(std::system(("xdotool key --window " + id + " alt+Return").c_str()), 0);
        EXPECT_TRUE(first.wait_for("full screen on", 20s)) << first.output();
        const Screen* screen = DefaultScreenOfDisplay(x.display);
        EXPECT_TRUE(wait_for_size(x.display, w, {WidthOfScreen(screen), HeightOfScreen(screen)}));
        ASSERT_EQ(std::system(("xdotool key --window " + id + " alt+Return").c_str()), 0);
        EXPECT_TRUE(first.wait_for("full screen off", 20s)) << first.output();
        EXPECT_TRUE(wait_for_size(x.display, w, before));
    }

    program second;
    start(second, directory.path, "second.log");
    EXPECT_EQ(second.wait_exit(exit_timeout), 0) << second.output();
    EXPECT_EQ(second.output().find("window shown"), std::string::npos) << second.output();
    EXPECT_TRUE(first.wait_for("raised by another instance", 20s)) << first.output();

    EXPECT_TRUE(close_program(first, x.display)) << first.output();
    EXPECT_NE(first.output().find("ended with 0"), std::string::npos) << first.output();

    // The name is free again, and a termination request ends the next run as cleanly. (One
    // test for both: tests running side by side would share the instance name.)
    program third;
    start(third, directory.path, "third.log");
    ASSERT_TRUE(third.wait_for("first frame drawn", start_timeout)) << third.output();
    kill(third.pid, SIGTERM);
    EXPECT_EQ(third.wait_exit(exit_timeout), 0) << third.output();
}

TEST_F(program_test, multiple_launch_runs_two_instances) {
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\r\nMultipleLaunch=1\r\n";
    }
    // The ini reader is built separately; until it reads the key there is nothing to check.
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory.path.c_str()), 0);
    read_configuration("");
    ASSERT_EQ(chdir(previous), 0);
    if (!config.multiple_launch)
        GTEST_SKIP() << "the configuration reader does not read MultipleLaunch yet";

    program first, second;
    start(first, directory.path, "first.log");
    ASSERT_TRUE(first.wait_for("first frame drawn", start_timeout)) << first.output();
    start(second, directory.path, "second.log");
    ASSERT_TRUE(second.wait_for("first frame drawn", start_timeout)) << second.output();
    EXPECT_NE(wait_for_main_window(x.display, first.pid), 0u);
    EXPECT_NE(wait_for_main_window(x.display, second.pid), 0u);
    EXPECT_TRUE(close_program(second, x.display)) << second.output();
    EXPECT_TRUE(close_program(first, x.display)) << first.output();
}

TEST_F(program_test, controller_window_is_frameless_at_the_configured_place) {
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        // MultipleLaunch keeps this run clear of the other tests' instance name.
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=1\n"
               "[Window]\nWinX=100\nWinY=50\nWinW=400\nWinH=300\nMgnW=10\nMgnH=20\n";
        std::ofstream servers(directory.path + "/servers.dat");  // no display machines
    }
    program p;
    start(p, directory.path, "controller.log");
    ASSERT_TRUE(p.wait_for("first frame drawn", start_timeout)) << p.output();
    // The picture at (100, 50) 400 x 300 with the margins around it.
    const Window main_window = wait_for_main_window(x.display, p.pid);
    ASSERT_NE(main_window, 0u) << "no main window";
    window_place place = place_of(x.display, main_window);
    for (int i = 0; i < 400 && place.x != 90; ++i) {
        std::this_thread::sleep_for(50ms);
        place = place_of(x.display, main_window);
    }
    EXPECT_EQ(place.x, 90);
    EXPECT_EQ(place.y, 30);
    EXPECT_EQ(place.width, 420);
    EXPECT_EQ(place.height, 340);
    EXPECT_TRUE(has_no_decorations(x.display, main_window));
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(program_test, display_machine_waits_for_its_controller_and_ends_on_request) {
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\n";
    }
    program p;
    start(p, directory.path, "display.log");
    ASSERT_TRUE(p.wait_for("waiting for the controller", start_timeout)) << p.output();
    std::this_thread::sleep_for(200ms);
    // Only the splash window (512 x 384, also titled "Celvan") until the controller comes.
    for (Window w : celvan_windows(x.display, p.pid)) {
        const window_place place = place_of(x.display, w);
        EXPECT_EQ(place.width, 512);
        EXPECT_EQ(place.height, 384);
    }
    kill(p.pid, SIGTERM);
    EXPECT_EQ(p.wait_exit(exit_timeout), 0) << p.output();
    EXPECT_EQ(p.output().find("window shown"), std::string::npos);
}
