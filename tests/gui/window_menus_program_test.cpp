// The window menus in the running program: the menu bar in English and in Japanese over a view
// of exactly the configured size, a menu command that changes what the view shows, the
// time-step popup of the right mouse button, the About box, the Set Time dialog and Exit.
// Menus are worked with the keyboard (Alt and the mnemonics) through xdotool.
#include <gtest/gtest.h>

#include <functional>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

// The picture once two captures 300 ms apart agree; nothing when they never do.
std::optional<picture> settled(Display* display, Window window) {
    return still_capture(
        display, window,
        {.timeout = 12s, .interval = 300ms, .tolerance = 0, .nothing_on_timeout = true});
}

bool xdotool(const std::string& arguments) {
    return run_quietly("xdotool " + arguments);
}

bool keys(Window window, const std::string& names) {
    return send_keys(window, "key --delay 150 " + names);
}

// The descendant of a window with the given size (the GL view inside the frame), 0 if none.
Window descendant_sized(Display* display, Window parent, int width, int height) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        const window_size s = size_of(display, children[i]);
        if (s.width == width && s.height == height)
            found = children[i];
        else
            found = descendant_sized(display, children[i], width, height);
    }
    if (children) XFree(children);
    return found;
}

// A shown top-level window of the process that passes the test, waited for.
Window wait_for_window(Display* display, pid_t pid, const std::function<bool(Window)>& test,
                       std::chrono::seconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<Window> found = process_windows(
            display, pid, [&](Window w) { return window_shown(display, w) && test(w); });
        if (!found.empty()) return found.front();
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

class window_menus_program : public program_fixture {
  protected:
    // Starts the program with [System] Language and returns its frame once it has drawn.
    Window start_program(program& p, int language) {
        std::ofstream(root.path + "/celvan.ini")
            << "[System]\nMultipleLaunch=1\nLanguage=" << (language == 2 ? "English" : "Japanese")
            << "\n[Window]\nWinX=30\nWinY=30\nWinW=" << width << "\nWinH=" << height << "\n";
        start(p, root.path, "run.log");
        if (!p.wait_for("first frame drawn", start_timeout)) return 0;
        return wait_for_main_window(x.display, p.pid);
    }
    static constexpr int width = 480, height = 320;
};

TEST_F(window_menus_program, the_menu_bar_in_english_over_a_view_of_the_configured_size) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    EXPECT_TRUE(p.wait_for("window menu: [&File] [&Landing/Takeoff] [&Target] [&Scale] [&View] "
                           "[&Time] [&Settings] [&Help]",
                           5s))
        << p.output();
    const Window view = descendant_sized(x.display, frame, width, height);
    EXPECT_NE(view, 0u) << "no view of " << width << "x" << height << " in a frame of "
                        << size_of(x.display, frame).width << "x"
                        << size_of(x.display, frame).height;
    EXPECT_GT(size_of(x.display, frame).height, height) << "the menu bar takes no room";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, the_menu_bar_in_japanese_and_the_language_item_swaps_it) {
    program p;
    const Window frame = start_program(p, 1);
    ASSERT_NE(frame, 0u) << p.output();
    ASSERT_TRUE(p.wait_for("window menu: [ファイル(&F)] [離陸・着陸(&L)] [ターゲット(&T)] "
                           "[スケール(&S)] [表示(&V)] [時刻(&T)] [設定(&S)] [ヘルプ(&H)]",
                           5s))
        << p.output();
    // 設定(&S) > 言語(&L) > 英語(&E); スケール(&S) shares the S, so the bar is walked to it.
    ASSERT_TRUE(keys(frame, "alt Right Right Right Right Right Right Down l e"));
    EXPECT_TRUE(p.wait_for("menu command 235", 10s)) << p.output();
    EXPECT_TRUE(p.wait_for("window menu: [&File]", 10s)) << p.output();
    const Window view = descendant_sized(x.display, frame, width, height);
    EXPECT_NE(view, 0u) << "the view changed its size with the menu";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, the_equatorial_grid_item_draws_the_grid) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    const Window view = descendant_sized(x.display, frame, width, height);
    ASSERT_NE(view, 0u);
    const std::optional<picture> before = settled(x.display, view);
    ASSERT_TRUE(before.has_value());
    // View > Grid > Equatorial Grid (Oort Cloud comes first with the same R).
    ASSERT_TRUE(keys(frame, "alt+v r r Return e"));
    ASSERT_TRUE(p.wait_for("menu command 202", 10s)) << p.output();
    std::this_thread::sleep_for(500ms);
    const std::optional<picture> after = settled(x.display, view);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(differing_pixels(*before, *after, 0), 500) << "the grid did not appear";
    // The same item again takes it away.
    ASSERT_TRUE(keys(frame, "alt+v r r Return e"));
    std::this_thread::sleep_for(500ms);
    const std::optional<picture> again = settled(x.display, view);
    ASSERT_TRUE(again.has_value());
    EXPECT_LT(differing_pixels(*before, *again, 0), differing_pixels(*before, *after, 0));
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, the_right_button_over_the_time_buttons_opens_the_time_popup) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    const Window view = descendant_sized(x.display, frame, width, height);
    ASSERT_NE(view, 0u);
    const auto is_popup = [&](Window w) {
        return w != frame && size_of(x.display, w).width > 40 && size_of(x.display, w).height > 100;
    };
    // The time buttons sit in the view's top right corner, 24 pixels each.
    ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(view) + " " +
                        std::to_string(width - 36) + " 12"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(xdotool("click 3"));
    const Window popup = wait_for_window(x.display, p.pid, is_popup, 10s);
    ASSERT_NE(popup, 0u) << "no popup opened";
    // Its first item is "10 sec": Return on it sets time step 0 and closes the popup.
    ASSERT_TRUE(xdotool("key --delay 150 Down Return"));
    EXPECT_TRUE(p.wait_for("menu command 211", 10s)) << p.output();
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, about_shows_the_caption_and_closes_with_ok) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    ASSERT_TRUE(keys(frame, "alt+h a"));
    ASSERT_TRUE(p.wait_for("about: Celvan  Ver.", 10s)) << p.output();
    EXPECT_TRUE(p.output().find("Extentions:   ") != std::string::npos);
    const Window about = wait_for_window(
        x.display, p.pid, [&](Window w) { return window_title(x.display, w) == "About"; });
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(keys(about, "Return"));
    EXPECT_TRUE(p.wait_for("about closed", 10s)) << p.output();
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, set_time_sets_the_typed_date_and_time) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    // Time shares its T with Target: the bar is walked to it.
    ASSERT_TRUE(keys(frame, "alt Right Right Right Right Right Down s"));
    const Window dialog = wait_for_window(
        x.display, p.pid, [&](Window w) { return window_title(x.display, w) == "Set Time"; });
    ASSERT_NE(dialog, 0u) << p.output();
    // The year field follows the calendar; the time fields follow it.
    ASSERT_TRUE(keys(dialog, "Tab ctrl+a 1 9 9 9 Tab ctrl+a 1 2 Tab ctrl+a 3 4 Tab ctrl+a 5 6"));
    // Apply (the dialog stays), then OK.
    ASSERT_TRUE(keys(dialog, "Return"));
    EXPECT_TRUE(p.wait_for("clock set to 1999-", 10s)) << p.output();
    EXPECT_TRUE(p.output().find(" 12:34:56 local") != std::string::npos) << p.output();
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

TEST_F(window_menus_program, exit_closes_this_program) {
    program p;
    const Window frame = start_program(p, 2);
    ASSERT_NE(frame, 0u) << p.output();
    ASSERT_TRUE(keys(frame, "alt+f x"));
    EXPECT_EQ(p.wait_exit(exit_timeout), 0) << p.output();
}

}  // namespace
