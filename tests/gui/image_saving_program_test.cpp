// Saving pictures from the running program: the capture key on a standalone PC and on a
// controller with two display machines, an image of any size, and a save that cannot be
// written. The Save items of the window menu are reached through the program's test hook
// (CELVAN_TEST_SAVE), which answers the dialogs.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "foundation/image_files.h"
#include "program_harness.h"
#include "scene_capture.h"

namespace {

namespace fs = std::filesystem;

// The window once two captures half a second apart agree.
std::optional<picture> settled(Display* display, Window window) {
    // No tolerance: the tests compare this picture with a saved file to within one level, so it
    // must not be taken while the view is still changing.
    return still_capture(display, window, {.tolerance = 0});
}

// The image file once it can be read whole.
std::optional<image_buffer> wait_for_image(const std::string& path,
                                           std::chrono::seconds timeout = 30s) {
    // A file that exists but is still being written fails to load and is tried again 100 ms later.
    // An empty result means that no readable image appeared in time.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        image_buffer image;
        if (fs::exists(path) && load_image_file(path, image)) return image;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// The image (bottom row first) against the window's picture: the worst channel difference.
int worst_difference(const image_buffer& image, const picture& window) {
    // 256 is more than two 8-bit channels can differ by, so a wrong size or channel count fails
    // whatever bound the caller sets. It also keeps the indexing below in range.
    if (image.width != window.width || image.height != window.height || image.channels != 3)
        return 256;
    int worst = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Flips the row: in an image 240 high, window row 0 is compared with stored row 239.
            const std::uint8_t* p =
                &image.pixels[(static_cast<std::size_t>(image.height - 1 - y) * image.width + x) *
                              3];
            const colour& q = window.at(x, y);
            worst = std::max(
                {worst, std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
        }
    return worst;
}

// Takes the strongest of the three channels, with y counted from the top as in a window picture.
// Neither the coordinates nor the channel count is checked, so the caller must keep them in range.
int brightness(const image_buffer& image, int x, int y_from_top) {
    const std::uint8_t* p =
        &image.pixels[(static_cast<std::size_t>(image.height - 1 - y_from_top) * image.width + x) *
                      3];
    return std::max({p[0], p[1], p[2]});
}

// Starts the program with CELVAN_TEST_SAVE set to the request (unset when empty).
void start_with_request(program& p, const std::string& directory, const std::string& log,
                        const std::string& request) {
    // The variable is set only around the start, so the new program inherits the request while
    // programs started later by the same test process do not.
    if (!request.empty()) setenv("CELVAN_TEST_SAVE", request.c_str(), 1);
    start(p, directory, log);
    unsetenv("CELVAN_TEST_SAVE");
}

using image_saving_program = program_fixture;

// Pictures of the window are taken before and after the key press and must be identical. Only then
// does the later picture stand for what was on screen at the moment of capture, and the file can
// be compared with it.
TEST_F(image_saving_program, the_capture_key_writes_capture_png_as_the_window_shows_it) {
    write_file(root.path + "/celvan.ini",
               "[System]\nMultipleLaunch=1\n[Window]\nWinX=40\nWinY=40\nWinW=400\nWinH=300\n" +
                   data_directory_setting());
    program p;
    start(p, root.path, "run.log");
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();
    const std::optional<picture> before = settled(x.display, view);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(send_keys(view, "key c"));
    const std::optional<image_buffer> saved = wait_for_image(root.path + "/capture.png");
    ASSERT_TRUE(saved.has_value()) << p.output();
    const std::optional<picture> after = settled(x.display, view);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(differing_pixels(*before, *after, 0), 0) << "the view moved while it was captured";
    EXPECT_LE(worst_difference(*saved, *after), 1)
        << saved->width << "x" << saved->height << " against the window's " << after->width << "x"
        << after->height;
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

// The key goes to the controller's window alone, so a capture.png in a display's directory shows
// that the command travelled over the network. Each program runs in its own directory, which keeps
// the three files of the same name apart.
TEST_F(image_saving_program, a_controller_capture_writes_one_on_each_display_machine) {
    program displays[2];
    std::vector<int> ports;
    for (int i = 0; i < 2; ++i) {
        const std::string dir = root.path + "/display" + std::to_string(i);
        fs::create_directories(dir);
        ports.push_back(free_port());
        // The windows are placed side by side: the first spans x 10 to 330 and the second starts
        // at 340. The controller's window goes below them at y 300, so none should cover another
        // when its pixels are read.
        write_file(dir + "/celvan.ini",
                   "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\nPort=" +
                       std::to_string(ports.back()) + "\n[Window]\nWinX=" +
                       std::to_string(10 + 330 * i) + "\nWinY=10\nWinW=320\nWinH=240\n");
        start(displays[i], dir, "run.log");
    }
    // The displays must be listening before the controller starts, because it connects to the
    // ports listed in its servers.dat.
    for (auto& d : displays)
        ASSERT_TRUE(d.wait_for("waiting for the controller", start_timeout)) << d.output();
    const std::string controller_dir = root.path + "/controller";
    fs::create_directories(controller_dir);
    write_file(controller_dir + "/celvan.ini",
               "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=1\n"
               "[Window]\nWinX=10\nWinY=300\nWinW=320\nWinH=240\n");
    write_file(
        controller_dir + "/servers.dat",
        "127.0.0.1 " + std::to_string(ports[0]) + "\n127.0.0.1 " + std::to_string(ports[1]) + "\n");
    program controller;
    start(controller, controller_dir, "run.log");
    ASSERT_TRUE(controller.wait_for("first frame drawn", start_timeout)) << controller.output();
    // Waited for only after the controller has started: a display reports that it is waiting for
    // the controller before it reports a first frame.
    for (auto& d : displays)
        ASSERT_TRUE(d.wait_for("first frame drawn", start_timeout)) << d.output();
    const Window controller_window = wait_for_main_window(x.display, controller.pid);
    ASSERT_NE(controller_window, 0u);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(send_keys(controller_window, "key c"));
    EXPECT_TRUE(wait_for_image(controller_dir + "/capture.png").has_value()) << controller.output();
    for (int i = 0; i < 2; ++i) {
        const std::string dir = root.path + "/display" + std::to_string(i);
        const std::optional<image_buffer> saved = wait_for_image(dir + "/capture.png");
        ASSERT_TRUE(saved.has_value()) << "display " << i << "\n" << displays[i].output();
        const std::vector<Window> windows = celvan_windows(x.display, displays[i].pid);
        ASSERT_EQ(windows.size(), 1u);
        const std::optional<picture> shown = settled(x.display, windows[0]);
        ASSERT_TRUE(shown.has_value());
        EXPECT_LE(worst_difference(*saved, *shown), 1) << "display " << i;
    }
}

// Compares the sky of a large image with that of the window by looking for each bright window
// pixel at the matching place in the image. An exact comparison is impossible at different sizes,
// so a small search area and a share of misses are allowed.
TEST_F(image_saving_program, an_image_of_3000_by_2000_shows_the_sky_of_the_window) {
    if (!std::getenv("CELVAN_DATA_DIR")) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    write_file(root.path + "/celvan.ini",
               "[System]\nMultipleLaunch=1\nPBuffer=1\n[Window]\nWinX=40\nWinY=40\nWinW=480\n"
               "WinH=320\n" +
                   data_directory_setting());
    const std::string path = root.path + "/large.png";
    program p;
    start_with_request(p, root.path, "run.log", "size 3000 2000 2 " + path);
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();
    const std::optional<image_buffer> large = wait_for_image(path, 60s);
    ASSERT_TRUE(large.has_value()) << p.output();
    EXPECT_EQ(large->width, 3000);
    EXPECT_EQ(large->height, 2000);
    const std::optional<picture> shown = settled(x.display, view);
    ASSERT_TRUE(shown.has_value());
    // The field spans the shorter side in both: a point of the window lies at the same place
    // from the centre, scaled by the ratio of the heights.
    const double scale = 2000.0 / shown->height;
    int bright = 0, found = 0;
    for (int y = 8; y < shown->height - 8; ++y)
        for (int x0 = 8; x0 < shown->width - 8; ++x0) {
            // A window pixel counts as bright from 200, but its match needs only 150, which leaves
            // room for a star being drawn somewhat fainter at the larger size.
            if (shown->brightness(x0, y) < 200) continue;
            ++bright;
            // Half a pixel is added to measure from the pixel's middle. In a window 480 wide with
            // scale 6.25, x0 = 240 lies 0.5 right of the centre and maps to 1503.
            const int cx = static_cast<int>((x0 + 0.5 - shown->width / 2.0) * scale + 1500);
            const int cy = static_cast<int>((y + 0.5 - shown->height / 2.0) * scale + 1000);
            // Covers one enlarged window pixel and a little more: scale 6.25 gives a reach of 8, a
            // square of 17 by 17 image pixels.
            const int reach = static_cast<int>(scale) + 2;
            int most = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int px = cx + dx, py = cy + dy;
                    // The bounds test is needed because brightness() makes none, and a window
                    // wider in shape than 3:2 maps its outer columns beyond the image.
                    if (px >= 0 && py >= 0 && px < 3000 && py < 2000)
                        most = std::max(most, brightness(*large, px, py));
                }
            if (most >= 150) ++found;
        }
    // Without this a black window would pass, since 0 of 0 pixels found satisfies the next check.
    ASSERT_GT(bright, 20) << "too few bright pixels in the window to compare";
    EXPECT_GE(found, bright * 9 / 10) << found << " of " << bright << " bright window pixels";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

// Asks for a save that must fail and expects three results: a message naming the path, no file
// left behind, and a message box that can be answered.
TEST_F(image_saving_program, save_image_as_into_a_directory_that_cannot_be_written_says_so) {
    write_file(root.path + "/celvan.ini",
               "[System]\nMultipleLaunch=1\n[Window]\nWinX=40\nWinY=40\nWinW=320\nWinH=240\n");
    // A read-only directory; root writes there all the same, so for root a "directory" that
    // is a plain file.
    const std::string locked = root.path + "/locked";
    // A path below a plain file cannot be created by any user, so the save fails for root too.
    if (geteuid() == 0) {
        write_file(locked, "not a directory");
    } else {
        fs::create_directories(locked);
        // Read and search rights remain, so the directory can still be examined, but creating a
        // file in it is refused.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string path = locked + "/picture.png";
    program p;
    start_with_request(p, root.path, "run.log", "as 2 " + path);
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();
    ASSERT_TRUE(p.wait_for("Cannot save the image \"" + path + "\"", 30s)) << p.output();
    EXPECT_FALSE(fs::exists(path));
    // The box is answered before the program is asked to close, so that it is not still open at
    // that point.
    EXPECT_TRUE(answer_message_box(x.display, p.pid)) << "no message box";
    // Gives the owner write access back, which removing anything inside the directory would need.
    if (geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

}  // namespace
