// Starts the real program under the X server of the test run (Xvfb in CI) and watches it from
// outside: its trace on stderr and its windows through Xlib.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "core/configuration.h"
#include "platform/single_instance.h"
#include "program_harness.h"

namespace {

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
    EXPECT_TRUE(wait_for_pixel(x.display, view, bx, by, [](rgb c) {
        return c.g > 150 && c.r < 40;
    })) << "the hovered zoom-plus button is not drawn";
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
