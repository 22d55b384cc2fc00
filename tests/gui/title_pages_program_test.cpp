// The title pages in the running program: W (the START button) opens the credit roll, which
// scrolls; X (CIR) steps through the notices, the title and the program caption and Z (CRS)
// returns to the view. A title picture is drawn when it can be read and the default title text
// when it cannot; a display machine shows the controller's page. Each page is read from
// captures of the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

int count_pixels(const picture& p, const std::function<bool(const colour&)>& test) {
    int n = 0;
    for (const colour& c : p.pixels) n += test(c);
    return n;
}

// The colours of the pages: white text, the notices' amber first line, the default title's
// light blue, and a title picture made pure red.
bool white(const colour& c) {
    return c[0] > 170 && c[1] > 170 && c[2] > 170;
}
bool amber(const colour& c) {
    return c[0] > 180 && c[1] > 120 && c[1] < 230 && c[2] < 110;
}
bool light_blue(const colour& c) {
    return c[2] > 170 && c[2] > c[0] + 60 && c[1] > c[0] + 20;
}
bool red(const colour& c) {
    return c[0] > 200 && c[1] < 60 && c[2] < 60;
}

// Captures until the test passes on two equal captures in a row (the page has settled), or on
// one when it need not settle; the last capture when it never does.
std::optional<picture> wait_for_page(Display* display, Window window,
                                     const std::function<bool(const picture&)>& test,
                                     bool settled = true) {
    return capture_when(display, window, test,
                        {.timeout = 20s, .interval = 250ms, .still = settled, .tolerance = 0});
}

class title_pages_program : public program_fixture {
  protected:
    // A machine's directory with the repository's credit rolls in ./title/.
    std::string directory(const std::string& name, const std::string& ini) {
        const std::string d = root.path + "/" + name;
        std::filesystem::create_directories(d + "/title");
        for (const char* roll : {"credit_roll_E.txt", "credit_roll_J.txt"})
            std::filesystem::copy_file(std::string(CELVAN_TEST_DATA_DIR) + "/../../title/" + roll,
                                       d + "/title/" + roll);
        std::ofstream(d + "/celvan.ini") << ini;
        return d;
    }
};

const char* window_keys = "[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n";

TEST_F(title_pages_program, start_rolls_the_credits_and_cir_steps_to_the_view) {
    const std::string d = directory(
        "standalone", std::string("[System]\nMultipleLaunch=1\nLanguage=English\n") + window_keys);
    program p;
    start(p, d, "standalone.log");
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();

    // W: the credit roll, white and amber text that moves between two captures.
    ASSERT_TRUE(send_keys(view, {"w"}));
    const auto rolling = [](const picture& s) { return count_pixels(s, white) > 300; };
    const std::optional<picture> roll_1 = wait_for_page(x.display, view, rolling, false);
    ASSERT_TRUE(roll_1.has_value());
    keep_shot(*roll_1, "title_roll_1");
    EXPECT_GT(count_pixels(*roll_1, white), 300) << "no credit roll";
    EXPECT_GT(count_pixels(*roll_1, amber), 30) << "no headings";
    std::this_thread::sleep_for(1s);
    const std::optional<picture> roll_2 = capture(x.display, view);
    ASSERT_TRUE(roll_2.has_value());
    keep_shot(*roll_2, "title_roll_2");
    EXPECT_NE(roll_1->pixels, roll_2->pixels) << "the roll stands still";
    EXPECT_GT(count_pixels(*roll_2, white), 300);

    // X: the notices, their first line amber.
    ASSERT_TRUE(send_keys(view, {"x"}));
    std::optional<picture> shot = wait_for_page(
        x.display, view, [](const picture& s) { return count_pixels(s, amber) > 100; });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_notices");
    EXPECT_GT(count_pixels(*shot, amber), 100) << "no notices";
    EXPECT_GT(count_pixels(*shot, white), 200);

    // X: the default title text, light blue, once it has flown in.
    ASSERT_TRUE(send_keys(view, {"x"}));
    shot = wait_for_page(x.display, view, [](const picture& s) {
        return count_pixels(s, light_blue) > 50 && count_pixels(s, amber) == 0;
    });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_title");
    EXPECT_GT(count_pixels(*shot, light_blue), 50) << "no title text";
    EXPECT_EQ(count_pixels(*shot, amber), 0) << "the notices still shown";

    // X: the caption of program 0 in white.
    ASSERT_TRUE(send_keys(view, {"x"}));
    shot = wait_for_page(x.display, view, [](const picture& s) {
        return count_pixels(s, white) > 300 && count_pixels(s, light_blue) < 10;
    });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_caption");
    EXPECT_GT(count_pixels(*shot, white), 300) << "no caption";

    // Z: back to the view (the notices page turned the date off: nothing bright is left).
    ASSERT_TRUE(send_keys(view, {"z"}));
    shot = wait_for_page(x.display, view,
                         [](const picture& s) { return count_pixels(s, white) < 20; });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_back");
    EXPECT_LT(count_pixels(*shot, white), 20) << "a page is still drawn";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(title_pages_program, a_title_picture_is_drawn_and_an_unreadable_one_gives_the_title_text) {
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        const std::string name = readable ? "readable" : "unreadable";
        const std::string d =
            directory(name, std::string("[System]\nMultipleLaunch=1\nLanguage=English\n[Title]\n"
                                        "TitleImageE=logo.png\n") +
                                window_keys);
        if (readable)
            ASSERT_EQ(std::system(("convert -size 64x32 xc:red '" + d + "/logo.png'").c_str()), 0);
        else
            std::ofstream(d + "/logo.png") << "not a picture";
        program p;
        start(p, d, "program.log");
        const Window view = drawn_view(p);
        ASSERT_NE(view, 0u) << p.output();
        ASSERT_TRUE(send_keys(view, {"w", "x", "x"}));
        const std::optional<picture> shot = wait_for_page(x.display, view, [&](const picture& s) {
            return readable ? count_pixels(s, red) > 2000 : count_pixels(s, light_blue) > 50;
        });
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, "title_picture_" + name);
        if (readable) {
            EXPECT_GT(count_pixels(*shot, red), 2000) << "no picture";
        } else {
            EXPECT_GT(count_pixels(*shot, light_blue), 50) << "no title text in its place";
            EXPECT_NE(p.output().find("cannot read the picture logo.png"), std::string::npos)
                << p.output();
        }
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
}

TEST_F(title_pages_program, a_display_machine_shows_the_controllers_page) {
    const int port = free_port();
    const std::string display_dir =
        directory("display",
                  "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\nNetworkMode=1\n"
                  "Controler=0\nPort=" +
                      std::to_string(port) + "\n" + window_keys);
    const std::string controller_dir =
        directory("controller",
                  "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\n"
                  "NetworkMode=1\nControler=1\n[Window]\nWinX=520\nWinY=20\n"
                  "WinW=480\nWinH=360\n");
    std::ofstream(controller_dir + "/servers.dat") << "127.0.0.1 " << port << "\n";
    program display, controller;
    ASSERT_TRUE(start_display_and_controller(display, display_dir, controller, controller_dir));
    const Window controller_view = view_window(x.display, controller);
    const Window display_view = view_window(x.display, display);
    ASSERT_NE(controller_view, 0u);
    ASSERT_NE(display_view, 0u);

    ASSERT_TRUE(send_keys(controller_view, {"w"}));
    ASSERT_TRUE(display.wait_for("applied byte setting 42 title_mode = 1", exit_timeout))
        << display.output();
    ASSERT_TRUE(display.wait_for("applied byte setting 43 title_page = 0", exit_timeout))
        << display.output();
    std::optional<picture> shot = wait_for_page(
        x.display, display_view, [](const picture& s) { return count_pixels(s, white) > 300; },
        false);
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_display_roll");
    EXPECT_GT(count_pixels(*shot, white), 300) << "no roll on the display machine";

    ASSERT_TRUE(send_keys(controller_view, {"x"}));
    ASSERT_TRUE(display.wait_for("applied byte setting 43 title_page = 1", exit_timeout))
        << display.output();
    shot = wait_for_page(x.display, display_view,
                         [](const picture& s) { return count_pixels(s, amber) > 100; });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "title_display_notices");
    EXPECT_GT(count_pixels(*shot, amber), 100) << "no notices on the display machine";

    ASSERT_TRUE(send_keys(controller_view, {"z"}));
    ASSERT_TRUE(display.wait_for("applied byte setting 42 title_mode = 0", exit_timeout))
        << display.output();
    EXPECT_TRUE(close_program(controller, x.display)) << controller.output();
    EXPECT_TRUE(close_program(display, x.display)) << display.output();
}

}  // namespace
