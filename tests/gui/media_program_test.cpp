// Media in the running program: a movie of a test list plays inside the view (windowless mode,
// fading in), pauses, ends and gives the view back when stopped; an audio file plays to its
// end; a framed image with its caption is shown and dismissed; on a controller with one
// display machine each machine plays its own line of the list file. The media are made here
// with ffmpeg's test sources.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/net_socket.h"
#include "program_harness.h"

namespace {

struct picture {
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;
    const std::array<std::uint8_t, 3>& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    double brightness() const {
        double sum = 0;
        for (const auto& c : pixels) sum += c[0] + c[1] + c[2];
        return pixels.empty() ? 0 : sum / (3.0 * pixels.size());
    }
    // Pixels clearly red: the test image.
    int red() const {
        int n = 0;
        for (const auto& c : pixels) n += c[0] > 180 && c[1] < 60 && c[2] < 60;
        return n;
    }
};

std::optional<picture> capture(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.width <= 0 || a.height <= 0)
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    picture p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            p.pixels[static_cast<std::size_t>(y) * a.width + x] = {
                static_cast<std::uint8_t>((v >> 16) & 0xff),
                static_cast<std::uint8_t>((v >> 8) & 0xff), static_cast<std::uint8_t>(v & 0xff)};
        }
    XDestroyImage(image);
    return p;
}

void keep_shot(const picture& p, const std::string& name) {
    const char* directory = std::getenv("CELVAN_SCENE_SHOTS");
    if (!directory) return;
    std::ofstream out(std::string(directory) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (const auto& c : p.pixels) out.write(reinterpret_cast<const char*>(c.data()), 3);
}

// Keys held for a few ticks each, after the window has the focus.
bool send_keys(Window window, std::initializer_list<const char*> keys) {
    std::string command = "xdotool windowfocus --sync " + std::to_string(window) + " sleep 0.3";
    for (const char* key : keys)
        command += std::string(" keydown ") + key + " sleep 0.1 keyup " + key + " sleep 0.1";
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// One key at a time, with time between them for a slow build to open each menu.
bool send_keys_slowly(Window window, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!send_keys(window, {key})) return false;
        std::this_thread::sleep_for(400ms);
    }
    return true;
}

// Presses the key until the trace line appears (a slow build may miss a press while a menu
// opens).
bool press_until(Window window, const char* key, const program& p, const std::string& trace) {
    const std::size_t before = p.output().size();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!send_keys(window, {key})) return false;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
            if (p.output().find(trace, before) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
    }
    return false;
}

Window view_window(Display* display, const program& p) {
    const Window main_window = wait_for_main_window(display, p.pid);
    if (!main_window) return 0;
    const Window child = view_of(display, main_window);
    return child ? child : main_window;
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// How many times text occurs in the program's output.
int count_of(const program& p, const std::string& text) {
    const std::string out = p.output();
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
        ++n;
    return n;
}

template <typename Test>
std::optional<picture> wait_for_capture(Display* display, Window window, Test test) {
    std::optional<picture> last;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        last = capture(display, window);
        if (last && test(*last)) return last;
    }
    return last;
}

int free_port() {
    std::string error;
    socket_handle s(open_listen_socket(0, error));
    return socket_port(s.fd);
}

class media_program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (!run("command -v xdotool")) GTEST_SKIP() << "no xdotool";
        if (!run("command -v ffmpeg")) GTEST_SKIP() << "no ffmpeg";
        ASSERT_FALSE(root.path.empty());
        ASSERT_NE(x.display, nullptr);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", root.path.c_str(), 1);
    }
    // A machine's directory with its media directory, the lists and the media.
    std::string machine(const std::string& name, const std::string& ini_extra) {
        const std::string d = root.path + "/" + name;
        std::filesystem::create_directories(d + "/media");
        std::ofstream(d + "/celvan.ini")
            << "[System]\nMultipleLaunch=1\nLanguage=English\n[Movie]\nMode=1\n"
               "FadingDuration=1.5\n"
            << ini_extra;
        return d;
    }
    bool make_movie(const std::string& path) {
        return run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                   "-f lavfi -i sine=frequency=440:duration=2 -c:v mpeg4 -c:a aac -shortest '" +
                   path + "'");
    }
    temp_directory root;
    x_display x;
};

TEST_F(media_program, a_movie_an_audio_file_and_an_image_play_from_the_menus) {
    const std::string d =
        machine("standalone", "[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n");
    const std::string m = d + "/media/";
    ASSERT_TRUE(make_movie(m + "clip.mp4"));
    ASSERT_TRUE(run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=660:duration=1 '" + m +
                    "tone.wav'"));
    ASSERT_TRUE(run("ffmpeg -loglevel error -y -f lavfi -i color=c=red:size=64x48 -frames:v 1 '" +
                    m + "red.png'"));
    std::ofstream(m + "movies.dat") << "movie.txt movie.txt Movie Clip Test_pattern\n";
    std::ofstream(m + "movie.txt") << "clip.mp4\n";
    std::ofstream(m + "images.dat") << "image.txt image.txt Image Red Craters\n";
    std::ofstream(m + "image.txt") << "RED.PNG\n";  // matched without regard to case
    std::ofstream(m + "audio.dat") << "audio.txt audio.txt Audio Tone Beep\n";
    std::ofstream(m + "audio.txt") << "tone.wav\n";

    program p;
    start(p, d, "standalone.log");
    ASSERT_TRUE(p.wait_for("first frame drawn", start_timeout)) << p.output();
    const Window view = view_window(x.display, p);
    ASSERT_NE(view, 0u);

    // Main Menu, Movies, Clip: opened paused, its first picture fading in.
    ASSERT_TRUE(send_keys_slowly(view, {"x", "x", "x"}));
    ASSERT_TRUE(p.wait_for("media opened", 20s)) << p.output();
    std::optional<picture> dim = wait_for_capture(x.display, view, [](const picture& c) {
        return c.brightness() > 3;
    });
    ASSERT_TRUE(dim);
    std::optional<picture> bright = wait_for_capture(
        x.display, view, [&](const picture& c) { return c.brightness() > dim->brightness() + 20; });
    ASSERT_TRUE(bright);
    keep_shot(*bright, "media_movie_faded_in");
    EXPECT_GT(bright->brightness(), dim->brightness() + 20) << "the fade-in did not raise it";
    // Inside the view: a 4:3 picture in a 4:3 view fills it.
    EXPECT_GT(bright->at(bright->width / 2, bright->height / 2)[0] +
                  bright->at(bright->width / 4, bright->height / 4)[1],
              0);

    // X runs it: the captures change while it plays.
    ASSERT_TRUE(send_keys(view, {"x"}));
    ASSERT_TRUE(p.wait_for("media running", 10s));
    std::this_thread::sleep_for(300ms);
    const std::optional<picture> a = capture(x.display, view);
    std::this_thread::sleep_for(400ms);
    const std::optional<picture> b = capture(x.display, view);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pixels, b->pixels) << "the picture did not move while running";

    // X pauses: the picture holds still.
    ASSERT_TRUE(send_keys(view, {"x"}));
    ASSERT_TRUE(p.wait_for("media paused", 10s));
    std::this_thread::sleep_for(500ms);
    const std::optional<picture> c1 = capture(x.display, view);
    std::this_thread::sleep_for(500ms);
    const std::optional<picture> c2 = capture(x.display, view);
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->pixels, c2->pixels) << "the picture moved while paused";
    EXPECT_EQ(count_of(p, "media ended"), 0);

    // X again: it runs to its end and its last picture stays.
    ASSERT_TRUE(send_keys(view, {"x"}));
    ASSERT_TRUE(p.wait_for("media ended", 20s)) << p.output();
    const std::optional<picture> last = capture(x.display, view);
    ASSERT_TRUE(last);
    keep_shot(*last, "media_movie_ended");
    EXPECT_GT(last->brightness(), 20);

    // Z stops it: the view comes back (the menu over the dark sky).
    ASSERT_TRUE(send_keys(view, {"z"}));
    ASSERT_TRUE(p.wait_for("media stopped", 10s));
    const std::optional<picture> back = wait_for_capture(
        x.display, view, [&](const picture& c) { return c.brightness() < last->brightness() / 2; });
    ASSERT_TRUE(back);
    keep_shot(*back, "media_view_back");
    EXPECT_LT(back->brightness(), last->brightness() / 2) << "the movie's picture stayed";

    // Z to the Main Menu, D D to Audio, X X: the tone plays to its end without a picture.
    ASSERT_TRUE(send_keys_slowly(view, {"z", "d", "d", "x", "x"}));
    ASSERT_TRUE(p.wait_for("(no picture)", 20s)) << p.output();
    ASSERT_TRUE(send_keys(view, {"x"}));
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (count_of(p, "media ended") < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count_of(p, "media ended"), 2) << p.output();
    ASSERT_TRUE(send_keys(view, {"z"}));
    const auto stopped = std::chrono::steady_clock::now() + 10s;
    while (count_of(p, "media stopped") < 2 && std::chrono::steady_clock::now() < stopped)
        std::this_thread::sleep_for(100ms);

    // Z to the Main Menu, U to Images, X X: the red square with its caption; Z dismisses it.
    ASSERT_TRUE(send_keys_slowly(view, {"z", "u", "x", "x"}));
    ASSERT_TRUE(p.wait_for("image shown", 20s)) << p.output();
    std::optional<picture> shown =
        wait_for_capture(x.display, view, [](const picture& c) { return c.red() > 2000; });
    ASSERT_TRUE(shown);
    keep_shot(*shown, "media_framed_image");
    EXPECT_GT(shown->red(), 2000) << "no image drawn";
    ASSERT_TRUE(send_keys(view, {"z"}));
    std::optional<picture> gone =
        wait_for_capture(x.display, view, [](const picture& c) { return c.red() < 50; });
    ASSERT_TRUE(gone);
    EXPECT_LT(gone->red(), 50) << "the image stayed";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(media_program, each_machine_of_a_network_plays_its_own_line_of_the_list) {
    const int port = free_port();
    const std::string window = "[Window]\nWinX=20\nWinY=20\nWinW=320\nWinH=240\n";
    const std::string display_dir = machine(
        "display", "[Network]\nNetworkMode=1\nControler=0\nPort=" + std::to_string(port) +
                       "\n" + window);
    const std::string controller_dir =
        machine("controller", "[Network]\nNetworkMode=1\nControler=1\n[Window]\nWinX=400\n"
                              "WinY=20\nWinW=320\nWinH=240\n");
    std::ofstream(controller_dir + "/servers.dat") << "127.0.0.1 " << port << "\n";
    ASSERT_TRUE(make_movie(display_dir + "/media/display.mp4"));
    ASSERT_TRUE(make_movie(controller_dir + "/media/controller.mp4"));
    std::ofstream(controller_dir + "/media/movies.dat") << "wall.txt wall.txt M Wall Two_screens\n";
    // A received path is only a name inside the display machine's media directory.
    std::ofstream(controller_dir + "/media/wall.txt") << "../../display.mp4\ncontroller.mp4\n";

    program display, controller;
    start(display, display_dir, "display.log");
    ASSERT_TRUE(display.wait_for("waiting for the controller", start_timeout)) << display.output();
    start(controller, controller_dir, "controller.log");
    ASSERT_TRUE(controller.wait_for("first frame drawn", start_timeout)) << controller.output();
    ASSERT_TRUE(display.wait_for("first frame drawn", start_timeout)) << display.output();
    const Window controller_view = view_window(x.display, controller);
    ASSERT_NE(controller_view, 0u);

    ASSERT_TRUE(press_until(controller_view, "x", controller, "sent command 7"))
        << controller.output();
    ASSERT_TRUE(press_until(controller_view, "x", controller, "sent command 9"))
        << controller.output();
    ASSERT_TRUE(press_until(controller_view, "x", controller, "media requested"))
        << controller.output();
    ASSERT_TRUE(controller.wait_for("media opened ./media/controller.mp4", 20s))
        << controller.output();
    ASSERT_TRUE(display.wait_for("media opened ./media/display.mp4", 20s))
        << display.output();
    ASSERT_TRUE(press_until(controller_view, "x", controller, "media running"));
    EXPECT_TRUE(display.wait_for("media running", 10s)) << display.output();
    EXPECT_TRUE(display.wait_for("media ended", 20s)) << display.output();
    ASSERT_TRUE(press_until(controller_view, "z", controller, "media stopped"));
    EXPECT_TRUE(display.wait_for("media stopped", 10s)) << display.output();
    EXPECT_TRUE(close_program(controller, x.display)) << controller.output();
}

TEST_F(media_program, a_file_the_player_cannot_play_gives_the_view_back) {
    const std::string d = machine("broken", "[Window]\nWinX=20\nWinY=20\nWinW=320\nWinH=240\n");
    std::ofstream(d + "/media/broken.mp4") << "not a movie\n";
    std::ofstream(d + "/media/movies.dat") << "list.txt list.txt M Broken x\n";
    std::ofstream(d + "/media/list.txt") << "broken.mp4\n";
    program p;
    start(p, d, "broken.log");
    ASSERT_TRUE(p.wait_for("first frame drawn", start_timeout)) << p.output();
    const Window view = view_window(x.display, p);
    ASSERT_NE(view, 0u);
    ASSERT_TRUE(send_keys_slowly(view, {"x", "x", "x"}));
    ASSERT_TRUE(p.wait_for("cannot play ./media/broken.mp4", 20s)) << p.output();
    std::this_thread::sleep_for(500ms);
    const std::optional<picture> menu = capture(x.display, view);
    ASSERT_TRUE(menu);
    // The view is drawn again: Z closes the Movies menu and the picture changes.
    ASSERT_TRUE(send_keys_slowly(view, {"z", "z"}));
    const std::optional<picture> closed = wait_for_capture(
        x.display, view, [&](const picture& c) { return c.pixels != menu->pixels; });
    ASSERT_TRUE(closed);
    EXPECT_NE(closed->pixels, menu->pixels) << "the view stayed frozen";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

}  // namespace
