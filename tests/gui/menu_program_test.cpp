// The in-scene menu in the running program: opened with the X key, drawn inside the 3-D view
// in English and in Japanese, steered with D, X and Z into a child menu where a check item
// changes a setting; and on a controller with one display machine, the display shows the same
// menu with the same cursor. Each step is read from captures of the view (and the traces).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

// The menu as a capture shows it: the top menu's cursor band (the bright blue of [Menu]
// HlColor1/2), the title above it (TitleColor, amber), the row texts below it, and the light
// check mark at the band's left.
struct menu_finding {
    bool band = false;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int title_pixels = 0, text_pixels = 0, mark_pixels = 0;
    int row_height() const { return y1 - y0 + 1; }
};

bool band_blue(const colour& c) {
    return c[2] > 140 && c[2] > c[0] + 60 && c[2] > c[1] + 30;
}
bool title_amber(const colour& c) {
    return c[0] > 150 && c[1] > 100 && c[2] < 120 && c[0] > c[2] + 80;
}
bool light(const colour& c) {
    return c[0] > 110 && c[1] > 110 && c[2] > 110;
}

menu_finding find_menu(const picture& p) {
    menu_finding f;
    // Band rows: rows with a long run of band blue.
    int first = -1, last = -1;
    for (int y = 0; y < p.height; ++y) {
        int n = 0, x_min = p.width, x_max = -1;
        for (int x = 0; x < p.width; ++x)
            if (band_blue(p.at(x, y))) {
                ++n;
                x_min = std::min(x_min, x);
                x_max = std::max(x_max, x);
            }
        if (n < 40) continue;
        if (first < 0) {
            first = y;
            f.x0 = x_min;
            f.x1 = x_max;
        }
        if (y == last + 1 || last < 0) last = y;
    }
    if (first < 0) return f;
    f.band = true;
    f.y0 = first;
    f.y1 = last;
    const int h = f.row_height();
    for (int y = std::max(0, f.y0 - 3 * h); y < f.y0; ++y)
        for (int x = f.x0; x <= f.x1; ++x) f.title_pixels += title_amber(p.at(x, y));
    for (int y = f.y1 + 1; y < std::min(p.height, f.y1 + 4 * h); ++y)
        for (int x = f.x0; x <= f.x1; ++x) f.text_pixels += light(p.at(x, y));
    // The check column: the first row-height of the band, left of the row text.
    for (int y = f.y0; y <= f.y1; ++y)
        for (int x = f.x0; x < std::min(f.x1, f.x0 + h); ++x)
            f.mark_pixels += light(p.at(x, y)) && !band_blue(p.at(x, y));
    return f;
}

// Captures until two in a row agree (the fade has ended) and the test passes; the last still
// capture when it never does.
template <typename Test>
std::optional<picture> wait_for_menu(Display* display, Window window, Test test) {
    return capture_when(display, window, [&](const picture& p) { return test(find_menu(p)); },
                        {.timeout = 20s, .interval = 250ms, .tolerance = 0});
}

class menu_program : public program_fixture {
  protected:
    std::string directory(const std::string& name) {
        const std::string d = root.path + "/" + name;
        std::filesystem::create_directories(d);
        return d;
    }
};

TEST_F(menu_program, the_menu_opens_is_drawn_and_changes_a_setting_in_both_languages) {
    for (const std::string language : {"English", "Japanese"}) {
        SCOPED_TRACE(language);
        const std::string d = directory(language);
        {
            std::ofstream ini(d + "/celvan.ini");
            ini << "[System]\nMultipleLaunch=1\nLanguage=" << language
                << "\n[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n";
        }
        program p;
        start(p, d, "standalone.log");
        const Window view = drawn_view(p);
        ASSERT_NE(view, 0u) << p.output();
        const std::optional<picture> closed = capture(x.display, view);
        ASSERT_TRUE(closed.has_value());
        EXPECT_FALSE(find_menu(*closed).band) << "a menu before any key";

        // X opens the Main Menu: its title, its rows, the cursor on the first row.
        ASSERT_TRUE(send_keys(view, {"x"}));
        std::optional<picture> shot =
            wait_for_menu(x.display, view, [](const menu_finding& f) { return f.band; });
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, "menu_main_" + language);
        const menu_finding main = find_menu(*shot);
        ASSERT_TRUE(main.band) << "no menu drawn";
        EXPECT_GT(main.title_pixels, 30) << "no title";
        EXPECT_GT(main.text_pixels, 300) << "no rows";
        EXPECT_GT(main.x1 - main.x0, 80);
        EXPECT_LT(main.y0, shot->height / 3) << "the menu hangs from the upper left";
        const int h = main.row_height();

        // D: the cursor one row down.
        ASSERT_TRUE(send_keys(view, {"d"}));
        shot = wait_for_menu(x.display, view,
                             [&](const menu_finding& f) { return f.band && f.y0 > main.y0; });
        ASSERT_TRUE(shot.has_value());
        const menu_finding down = find_menu(*shot);
        EXPECT_NEAR(down.y0 - main.y0, h, 2) << "the band moved by other than a row";

        // X on Display Settings: its menu in front, a little to the right and lower.
        ASSERT_TRUE(send_keys(view, {"x"}));
        shot = wait_for_menu(x.display, view,
                             [&](const menu_finding& f) { return f.band && f.x0 > main.x0 + 4; });
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, "menu_display_settings_" + language);
        const menu_finding child = find_menu(*shot);
        EXPECT_GT(child.x0, main.x0 + 4);
        EXPECT_GT(child.y0, main.y0);
        EXPECT_GT(child.title_pixels, 30);

        // Nine rows down, NGC Objects: unchecked; X checks it and its mark is drawn.
        ASSERT_TRUE(send_keys(view, {"d", "d", "d", "d", "d", "d", "d", "d", "d"}));
        shot = wait_for_menu(x.display, view, [&](const menu_finding& f) {
            return f.band && f.y0 >= child.y0 + 9 * h - 4;
        });
        ASSERT_TRUE(shot.has_value());
        const menu_finding ngc = find_menu(*shot);
        EXPECT_NEAR(ngc.y0 - child.y0, 9 * h, 9) << "not on the tenth row";
        EXPECT_LT(ngc.mark_pixels, 3) << "NGC Objects marked before it was chosen";
        ASSERT_TRUE(send_keys(view, {"x"}));
        shot = wait_for_menu(x.display, view,
                             [](const menu_finding& f) { return f.band && f.mark_pixels > 6; });
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, "menu_ngc_checked_" + language);
        EXPECT_GT(find_menu(*shot).mark_pixels, 6) << "no check mark after choosing the row";

        // Z twice: back to the Main Menu, then closed.
        ASSERT_TRUE(send_keys(view, {"z", "z"}));
        shot = wait_for_menu(x.display, view, [](const menu_finding& f) { return !f.band; });
        ASSERT_TRUE(shot.has_value());
        EXPECT_FALSE(find_menu(*shot).band) << "the menu stayed open";
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
}

TEST_F(menu_program, a_display_machine_shows_the_controllers_menu_and_cursor) {
    const std::string display_dir = directory("display"), controller_dir = directory("controller");
    const int port = free_port();
    {
        std::ofstream ini(display_dir + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\nNetworkMode=1\n"
               "Controler=0\nPort="
            << port << "\n[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n";
        std::ofstream controller_ini(controller_dir + "/celvan.ini");
        controller_ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\n"
                          "NetworkMode=1\nControler=1\n[Window]\nWinX=520\nWinY=20\nWinW=480\n"
                          "WinH=360\n";
        std::ofstream servers(controller_dir + "/servers.dat");
        servers << "127.0.0.1 " << port << "\n";
    }
    program display, controller;
    ASSERT_TRUE(start_display_and_controller(display, display_dir, controller, controller_dir));
    const Window controller_view = view_window(x.display, controller);
    const Window display_view = view_window(x.display, display);
    ASSERT_NE(controller_view, 0u);
    ASSERT_NE(display_view, 0u);

    // The same menu and band on both machines.
    auto expect_same_menu = [&](const char* when, auto test) {
        SCOPED_TRACE(when);
        const std::optional<picture> on_controller =
            wait_for_menu(x.display, controller_view, test);
        const std::optional<picture> on_display = wait_for_menu(x.display, display_view, test);
        ASSERT_TRUE(on_controller && on_display);
        keep_shot(*on_controller, std::string("controller_") + when);
        keep_shot(*on_display, std::string("display_") + when);
        const menu_finding c = find_menu(*on_controller), d = find_menu(*on_display);
        ASSERT_TRUE(c.band && d.band);
        EXPECT_NEAR(d.x0, c.x0, 2);
        EXPECT_NEAR(d.x1, c.x1, 2);
        EXPECT_NEAR(d.y0, c.y0, 2);
        EXPECT_NEAR(d.y1, c.y1, 2);
        EXPECT_NEAR(d.mark_pixels, c.mark_pixels, 4);
    };

    ASSERT_TRUE(send_keys(controller_view, {"x"}));
    ASSERT_TRUE(display.wait_for("applied command 7", exit_timeout)) << display.output();
    expect_same_menu("main", [](const menu_finding& f) { return f.band; });

    // Into Display Settings and down to NGC Objects; the display holds the cursor it was sent.
    ASSERT_TRUE(send_keys(controller_view, {"d", "x"}));
    ASSERT_TRUE(display.wait_for("applied command 9", exit_timeout)) << display.output();
    ASSERT_TRUE(send_keys(controller_view, {"d", "d", "d", "d", "d", "d", "d", "d", "d"}));
    ASSERT_TRUE(display.wait_for("applied byte setting 44 menu_cursor = 9", exit_timeout))
        << display.output();
    ASSERT_TRUE(send_keys(controller_view, {"x"}));
    ASSERT_TRUE(controller.wait_for("sent byte setting 21 ngc_shown = 1", exit_timeout))
        << controller.output();
    ASSERT_TRUE(display.wait_for("applied byte setting 21 ngc_shown = 1", exit_timeout))
        << display.output();
    expect_same_menu("ngc_checked", [](const menu_finding& f) { return f.mark_pixels > 6; });

    // Exit All, from the System menu at the bottom of the Main Menu: both machines end.
    ASSERT_TRUE(send_keys(controller_view, {"z", "u", "u", "x", "u", "x"}));
    EXPECT_EQ(controller.wait_exit(exit_timeout), 0) << controller.output();
    EXPECT_EQ(display.wait_exit(exit_timeout), 0) << display.output();
}

}  // namespace
