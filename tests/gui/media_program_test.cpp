// Media in the running program: a movie of a test list plays inside the view (windowless mode,
// fading in), pauses, ends and gives the view back when stopped; an audio file plays to its
// end; a framed image with its caption is shown and dismissed; on a controller with one
// display machine each machine plays its own line of the list file. The media are made here
// with ffmpeg's test sources.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

// Mean of all channels over the picture.
double mean_level(const picture& p) {
    double sum = 0;
    for (const auto& c : p.pixels) sum += c[0] + c[1] + c[2];
    return p.pixels.empty() ? 0 : sum / (3.0 * p.pixels.size());
}

// Pixels clearly red: the test image.
int red_pixels(const picture& p) {
    int n = 0;
    for (const auto& c : p.pixels) n += c[0] > 180 && c[1] < 60 && c[2] < 60;
    return n;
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

// How many times text occurs in the program's output.
int count_of(const program& p, const std::string& text) {
    return static_cast<int>(occurrences(p.output(), text));
}

template <typename Test>
std::optional<picture> wait_for_capture(Display* display, Window window, Test test) {
    return capture_when(display, window, test, {.timeout = 20s, .interval = 100ms, .still = false});
}

class media_program : public program_fixture {
  protected:
    void SetUp() override {
        program_fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!run_quietly("command -v ffmpeg")) GTEST_SKIP() << "no ffmpeg";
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
        return run_quietly(
            "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
            "-f lavfi -i sine=frequency=440:duration=2 -c:v mpeg4 -c:a aac -shortest '" +
            path + "'");
    }
};

TEST_F(media_program, a_movie_an_audio_file_and_an_image_play_from_the_menus) {
    const std::string d = machine("standalone", "[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n");
    const std::string m = d + "/media/";
    ASSERT_TRUE(make_movie(m + "clip.mp4"));
    ASSERT_TRUE(run_quietly(
        "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=660:duration=1 '" + m + "tone.wav'"));
    ASSERT_TRUE(
        run_quietly("ffmpeg -loglevel error -y -f lavfi -i color=c=red:size=64x48 -frames:v 1 '" +
                    m + "red.png'"));
    std::ofstream(m + "movies.dat") << "movie.txt movie.txt Movie Clip Test_pattern\n";
    std::ofstream(m + "movie.txt") << "clip.mp4\n";
    std::ofstream(m + "images.dat") << "image.txt image.txt Image Red Craters\n";
    std::ofstream(m + "image.txt") << "RED.PNG\n";  // matched without regard to case
    std::ofstream(m + "audio.dat") << "audio.txt audio.txt Audio Tone Beep\n";
    std::ofstream(m + "audio.txt") << "tone.wav\n";

    program p;
    start(p, d, "standalone.log");
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();

    // Main Menu, Movies, Clip: opened paused, its first picture fading in.
    ASSERT_TRUE(send_keys_slowly(view, {"x", "x", "x"}));
    ASSERT_TRUE(p.wait_for("media opened", 20s)) << p.output();
    std::optional<picture> dim =
        wait_for_capture(x.display, view, [](const picture& c) { return mean_level(c) > 3; });
    ASSERT_TRUE(dim);
    std::optional<picture> bright = wait_for_capture(
        x.display, view, [&](const picture& c) { return mean_level(c) > mean_level(*dim) + 20; });
    ASSERT_TRUE(bright);
    keep_shot(*bright, "media_movie_faded_in");
    EXPECT_GT(mean_level(*bright), mean_level(*dim) + 20) << "the fade-in did not raise it";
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
    EXPECT_GT(mean_level(*last), 20);

    // Z stops it: the view comes back (the menu over the dark sky).
    ASSERT_TRUE(send_keys(view, {"z"}));
    ASSERT_TRUE(p.wait_for("media stopped", 10s));
    const std::optional<picture> back = wait_for_capture(
        x.display, view, [&](const picture& c) { return mean_level(c) < mean_level(*last) / 2; });
    ASSERT_TRUE(back);
    keep_shot(*back, "media_view_back");
    EXPECT_LT(mean_level(*back), mean_level(*last) / 2) << "the movie's picture stayed";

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
        wait_for_capture(x.display, view, [](const picture& c) { return red_pixels(c) > 2000; });
    ASSERT_TRUE(shown);
    keep_shot(*shown, "media_framed_image");
    EXPECT_GT(red_pixels(*shown), 2000) << "no image drawn";
    ASSERT_TRUE(send_keys(view, {"z"}));
    std::optional<picture> gone =
        wait_for_capture(x.display, view, [](const picture& c) { return red_pixels(c) < 50; });
    ASSERT_TRUE(gone);
    EXPECT_LT(red_pixels(*gone), 50) << "the image stayed";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(media_program, each_machine_of_a_network_plays_its_own_line_of_the_list) {
    const int port = free_port();
    const std::string window = "[Window]\nWinX=20\nWinY=20\nWinW=320\nWinH=240\n";
    const std::string display_dir =
        machine("display", "[Network]\nNetworkMode=1\nControler=0\nPort=" + std::to_string(port) +
                               "\n" + window);
    const std::string controller_dir =
        machine("controller",
                "[Network]\nNetworkMode=1\nControler=1\n[Window]\nWinX=400\n"
                "WinY=20\nWinW=320\nWinH=240\n");
    std::ofstream(controller_dir + "/servers.dat") << "127.0.0.1 " << port << "\n";
    ASSERT_TRUE(make_movie(display_dir + "/media/display.mp4"));
    ASSERT_TRUE(make_movie(controller_dir + "/media/controller.mp4"));
    std::ofstream(controller_dir + "/media/movies.dat") << "wall.txt wall.txt M Wall Two_screens\n";
    // A received path is only a name inside the display machine's media directory.
    std::ofstream(controller_dir + "/media/wall.txt") << "../../display.mp4\ncontroller.mp4\n";

    program display, controller;
    ASSERT_TRUE(start_display_and_controller(display, display_dir, controller, controller_dir));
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
    ASSERT_TRUE(display.wait_for("media opened ./media/display.mp4", 20s)) << display.output();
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
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();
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
