// Opening the in-scene menu, going into its menus and back, and the tick's handler: select,
// back, the cursor at both ends and on an empty menu, the ring; and a display machine that
// follows the controller's stack and cursor.
#include <cmath>

#include "menu_fixture.h"
#include "presentation/menu_drawing.h"
#include "presentation/menu_navigation.h"

namespace {

using menu_navigation_test = menu_fixture;

// One tick's input: the buttons given newly pressed, the vertical axis newly pushed.
struct tick_input {
    std::initializer_list<int> buttons = {};
    int vertical = 0;
    int turn = 0;
    bool held = false;  // the same input as in the previous tick
};

bool tick(const tick_input& in, bool& moving) {
    input_tables t;
    for (int b : in.buttons) {
        t.buttons[static_cast<std::size_t>(b)].pressed = 1;
        t.buttons[static_cast<std::size_t>(b)].changed = !in.held;
    }
    t.axes[menu_axis_vertical].value = in.vertical;
    t.axes[menu_axis_vertical].changed = in.vertical != 0 && !in.held;
    t.axes[menu_axis_turn].value = in.turn;
    return menu_tick(t, moving);
}

bool tick(const tick_input& in) {
    bool moving = false;
    return tick(in, moving);
}

TEST_F(menu_navigation_test, opening_the_menu_shows_the_main_menu_fading_in) {
    settings.menu_fade.store(1);
    in_scene_menu(menu_main).cursor = 4;
    control.menu_fading_duration = 0.5f;
    open_main_menu();
    EXPECT_EQ(settings.interaction_mode.load(), mode_menu);
    ASSERT_EQ(menu_stack_depth(), 1);
    EXPECT_EQ(top_menu(), &in_scene_menu(menu_main));
    EXPECT_EQ(top_menu()->cursor, 0);
    EXPECT_EQ(settings.menu_fade.load(), 0);
    EXPECT_FLOAT_EQ(control.menu_fade_speed, 2.0f);
    EXPECT_EQ(recorded,
              (std::vector<recorded_message>{{1, 7, {}, {}}, {5, float_menu_fade, {0}, {}}}));
    // Opening it again starts afresh.
    open_path({"Display Settings"});
    open_main_menu();
    EXPECT_EQ(menu_stack_depth(), 1);
}

TEST_F(menu_navigation_test, child_menus_open_on_their_cursor_and_back_leaves_at_the_bottom) {
    settings.atmosphere_mode.store(1);
    open_path({"Display Settings", "Planets"});
    ASSERT_EQ(menu_stack_depth(), 3);
    EXPECT_EQ(top_menu(), &in_scene_menu(menu_planets));
    EXPECT_EQ(top_menu()->cursor, 0);
    // An option menu opens on its selection, set by the sync of a drawing.
    sync_menu_states();
    set_menu_cursor(4);
    recorded.clear();
    settings.menu_fade.store(1);
    run_menu_item();
    EXPECT_EQ(top_menu(), &in_scene_menu(menu_atmosphere));
    EXPECT_EQ(top_menu()->cursor, 1);
    EXPECT_EQ(settings.menu_fade.load(), 0);
    EXPECT_EQ(recorded,
              (std::vector<recorded_message>{{5, float_menu_fade, {0}, {}}, {1, 9, {}, {}}}));
    // Back: no new fade; from the Main Menu back to free navigation.
    settings.menu_fade.store(0.5f);
    for (int depth = 3; depth >= 1; --depth) {
        close_menu_level();
        EXPECT_EQ(menu_stack_depth(), depth);
        EXPECT_EQ(settings.interaction_mode.load(), mode_menu);
    }
    EXPECT_EQ(settings.menu_fade.load(), 0.5f);
    close_menu_level();
    EXPECT_EQ(menu_stack_depth(), 0);
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate);
    close_menu_level();  // nothing open: nothing happens
    EXPECT_EQ(menu_stack_depth(), 0);
}

TEST_F(menu_navigation_test, close_menu_leaves_for_free_navigation) {
    open_path({"Time"});
    close_menu();
    EXPECT_EQ(menu_stack_depth(), 0);
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate);
}

TEST_F(menu_navigation_test, the_cursor_wraps_at_both_ends_and_moves_once_per_push) {
    open_path({"Time"});  // four rows
    struct row {
        tick_input in;
        int cursor;
        bool handled;
    };
    const row rows[] = {
        {{{}, -1000}, 3, true},            // up from the first row: the last
        {{{}, -1000, 0, true}, 3, false},  // held: no repeat
        {{{}, 1000}, 0, true},             // down from the last: the first
        {{{menu_button_down}}, 1, true},   // the D key
        {{{menu_button_down}, 0, 0, true}, 1, false},
        {{{menu_button_up}}, 0, true},  // the U key
        {{{menu_button_up}, 0, 0, true}, 0, false},
        {{{menu_button_up, menu_button_down}}, 0, true},  // both: up, then down from there
    };
    for (const row& r : rows) {
        recorded.clear();
        bool moving = false;
        EXPECT_EQ(tick(r.in, moving), r.handled);
        EXPECT_EQ(top_menu()->cursor, r.cursor);
        EXPECT_EQ(moving, r.handled);
        if (r.handled) {
            EXPECT_EQ(recorded.back(),
                      (recorded_message{2, byte_menu_cursor, {double(r.cursor)}, {}}));
        }
    }
}

TEST_F(menu_navigation_test, an_empty_menu_has_no_cursor_to_move_and_nothing_to_run) {
    open_main_menu();
    menu& images = in_scene_menu(menu_images);  // no image list: no rows
    ASSERT_EQ(images.size(), 0);
    push_menu(&images);
    images.on_open();
    recorded.clear();
    const std::vector<named_value> before = snapshot();
    for (const tick_input& in : {tick_input{{}, -1000}, tick_input{{}, 1000},
                                 tick_input{{menu_button_up}}, tick_input{{menu_button_down}}}) {
        EXPECT_FALSE(tick(in));
        EXPECT_EQ(images.cursor, 0);
    }
    EXPECT_TRUE(tick({{menu_button_select}}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(top_menu(), &images);
    // Back still works.
    EXPECT_TRUE(tick({{menu_button_back}}));
    EXPECT_EQ(top_menu(), &in_scene_menu(menu_main));
}

TEST_F(menu_navigation_test, select_runs_the_row_and_back_goes_up_a_level) {
    open_path({"Display Settings"});
    set_menu_cursor(9);  // NGC Objects
    settings.ngc_shown.store(false);
    EXPECT_TRUE(tick({{menu_button_select}}));
    EXPECT_TRUE(settings.ngc_shown.load());
    EXPECT_TRUE(contains(recorded, {2, byte_ngc_shown, {1}, {}}));
    // Held, it runs nothing more.
    EXPECT_FALSE(tick({{menu_button_select}, 0, 0, true}));
    EXPECT_TRUE(settings.ngc_shown.load());
    // Select wins over back.
    EXPECT_TRUE(tick({{menu_button_select, menu_button_back}}));
    EXPECT_FALSE(settings.ngc_shown.load());
    EXPECT_EQ(menu_stack_depth(), 2);
    EXPECT_TRUE(tick({{menu_button_back}}));
    EXPECT_EQ(menu_stack_depth(), 1);
}

TEST_F(menu_navigation_test, the_turn_axis_turns_the_ring) {
    open_main_menu();
    settings.menu_ring_angle.store(0.1f);
    bool moving = false;
    EXPECT_TRUE(tick({{}, 0, -1000}, moving));
    EXPECT_TRUE(moving);
    // 0.1 + 0.5 x (-1000 / 1001), wrapped into 0..360.
    EXPECT_NEAR(settings.menu_ring_angle.load(), 360 + 0.1 - 0.5 * 1000 / 1001.0, 1e-4);
    EXPECT_TRUE(
        contains(recorded, {5, float_menu_ring_angle, {settings.menu_ring_angle.load()}, {}}));
    EXPECT_FALSE(tick({}));
}

TEST_F(menu_navigation_test, a_tick_with_nothing_open_closes_the_menu) {
    settings.interaction_mode.store(mode_menu);
    clear_menu_stack();
    EXPECT_TRUE(tick({{menu_button_select}}));
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate);
}

TEST_F(menu_navigation_test, a_display_machine_follows_the_controllers_stack_and_cursor) {
    settings.milky_way_mode.store(2);
    sync_menu_states();  // as every drawing does
    open_main_menu();
    tick({{}, 1000});                                        // Display Settings
    tick({{menu_button_select}});                            // opens it
    for (int i = 0; i < 7; ++i) tick({{menu_button_down}});  // Milky Way
    tick({{menu_button_select}});  // opens on Bright Milky Way
    tick({{menu_button_down}});    // Infrared
    const std::vector<recorded_message> sent = recorded;
    const std::vector<const menu*> controller_stack = {menu_at_level(0), menu_at_level(1),
                                                       menu_at_level(2)};
    const int controller_cursor = top_menu()->cursor;
    ASSERT_EQ(menu_stack_depth(), 3);
    EXPECT_EQ(controller_cursor, 3);

    become(false);
    settings.milky_way_mode.store(2);
    clear_menu_stack();
    sync_menu_states();
    for (const recorded_message& m : sent) deliver(m);
    EXPECT_TRUE(recorded.empty());
    ASSERT_EQ(menu_stack_depth(), 3);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(menu_at_level(level), controller_stack[level]);
    EXPECT_EQ(top_menu()->cursor, controller_cursor);
    EXPECT_EQ(settings.interaction_mode.load(), mode_menu);
    // Back, as the controller sends it.
    run_remote_command(8);
    EXPECT_EQ(menu_stack_depth(), 2);
}

TEST_F(menu_navigation_test, a_display_machine_ignores_menu_messages_it_cannot_follow) {
    become(false);
    clear_menu_stack();
    // Nothing open (a display that joined while the controller's menu was open).
    run_remote_command(9);
    apply_remote_setting(byte_menu_cursor, 3);
    run_remote_command(8);
    EXPECT_EQ(menu_stack_depth(), 0);
    // Cursors outside the menu, and command 9 on a row that opens nothing.
    run_remote_command(7);
    const menu& main = in_scene_menu(menu_main);
    for (int value : {main.size(), 100, 255 /* -1 */, 128 /* -128 */}) {
        apply_remote_setting(byte_menu_cursor, value);
        EXPECT_EQ(top_menu()->cursor, 0) << value;
    }
    apply_remote_setting(byte_menu_cursor, row_named(main, "Go to Earth"));
    const std::vector<named_value> before = snapshot();
    run_remote_command(9);
    EXPECT_EQ(menu_stack_depth(), 1);
    EXPECT_EQ(snapshot(), before);
}

// ---- The layout the drawing uses ----

TEST(menu_layout, alphas_of_the_open_menus) {
    struct row {
        int level, open;
        float fade;
        float alpha, shift;
    };
    // BehindAlpha 0.4, FadingRate 3.
    const row rows[] = {
        {0, 1, 0.0f, 0.0f, -1.0f}, {0, 1, 1.0f, 1.0f, 0.0f},     {1, 2, 0.5f, 0.5f, -0.5f},
        {0, 2, 0.0f, 1.0f, 0.0f},  {0, 2, 1.0f, 0.4f, 0.0f},     {0, 3, 1.0f, 0.4f * (2 / 3.0f), 0},
        {0, 3, 0.0f, 0.4f, 0.0f},  {0, 4, 1.0f, 0.4f / 3, 0.0f},
    };
    for (const row& r : rows) {
        const menu_level_look look = menu_level_look_at(r.level, r.open, r.fade, 0.4f, 3.0f);
        EXPECT_NEAR(look.alpha, r.alpha, 1e-6) << r.level << " of " << r.open;
        EXPECT_NEAR(look.depth_shift, r.shift, 1e-6) << r.level << " of " << r.open;
    }
}

TEST(menu_layout, panel_size_from_the_texts) {
    // Half a row per byte, one row high.
    const text_measure measure = [](std::string_view text, float& w, float& h) {
        w = 0.5f * static_cast<float>(text.size());
        h = text.empty() ? 0.0f : 1.0f;
    };
    menu plain;
    plain.set_titles("タイトル", "Title");
    plain.add_command("", "Go", 6, 0);
    plain.add_submenu("", "Time", &plain);
    menu_panel_layout l = layout_menu_panel(plain, 2, measure);
    EXPECT_FALSE(l.check_column);
    EXPECT_FLOAT_EQ(l.title_height, 1.1f);
    EXPECT_FLOAT_EQ(l.width, 2.0f + 1.1f + 0.8f);  // the child row with room for its arrow
    EXPECT_FLOAT_EQ(l.height, 1.1f + 0.5f + 2 + 0.8f);
    EXPECT_FLOAT_EQ(l.band_top, -0.4f - 1.1f - 0.5f);
    // A check item gives a check column, marked or not; the Japanese title is wider.
    plain.add_check("", "A", false, 53, 0);
    l = layout_menu_panel(plain, 1, measure);
    EXPECT_TRUE(l.check_column);
    EXPECT_FLOAT_EQ(l.width, 1 + 6.0f + 0.8f);
    // An empty menu is as wide as its title.
    menu empty;
    empty.set_titles("", "Images");
    l = layout_menu_panel(empty, 2, measure);
    EXPECT_FLOAT_EQ(l.width, 3.0f + 0.8f);
    EXPECT_FLOAT_EQ(l.height, 1.1f + 0.5f + 0.8f);
}

TEST(menu_layout, panel_gradient_runs_from_the_top_colour_to_the_bottom_colour) {
    menu_style style;
    style.bg_color1 = {1, 0, 0.5f};
    style.bg_color2 = {0, 1, 0.5f};
    EXPECT_EQ(panel_gradient_colour(style, 0, 4), style.bg_color1);
    EXPECT_EQ(panel_gradient_colour(style, -4, 4), style.bg_color2);
    const rgb_color mid = panel_gradient_colour(style, -1, 4);
    EXPECT_FLOAT_EQ(mid.red, 0.75f);
    EXPECT_FLOAT_EQ(mid.green, 0.25f);
}

TEST(menu_classes, select_check_and_uncheck) {
    menu_option o;
    for (int v : {10, 20, 30}) o.add_check("", "", false, 15, v);
    o.select(1);
    EXPECT_EQ(o.selected, 1);
    EXPECT_TRUE(o.check_item(1)->checked);
    o.select(3);  // past the end: nothing marked
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(o.check_item(row)->checked);
    o.select(2);
    o.uncheck_all();
    EXPECT_EQ(o.selected, 2);
    EXPECT_FALSE(o.check_item(2)->checked);
    o.on_open();
    EXPECT_EQ(o.cursor, 2);
    o.select_value(40);  // no row: nothing marked, the selection stays
    EXPECT_EQ(o.selected, 2);
    o.select_value(10);
    EXPECT_EQ(o.selected, 0);
    // Child and command rows take no mark, nor rows outside the list.
    menu m;
    m.add_command("", "", 6, 0);
    m.add_submenu("", "", &o);
    for (int row : {-1, 0, 1, 2}) set_menu_item_check(m, row, true);
    EXPECT_EQ(m.check_item(0), nullptr);
    EXPECT_EQ(m.check_item(1), nullptr);
    EXPECT_EQ(stepped_menu_cursor(0, 0, -1), -1);
    EXPECT_EQ(stepped_menu_cursor(7, 4, -1), 3);  // a cursor left beyond the rows
    EXPECT_EQ(stepped_menu_cursor(7, 4, 1), 0);
}

}  // namespace
