// Check items against the settings, both ways: the sync marks every item from its setting, and
// running an item changes its setting (and, on a controller, sends it).
#include <functional>

#include "menu_fixture.h"
#include "solar_system/spacecraft.h"

namespace {

using menu_sync_test = menu_fixture;

// Runs the item at a row of a menu as the tick runs the item under the cursor.
void run_row(int menu_number, int row) {
    // An emptied stack leaves the pushed menu as the only open one, so run_menu_item can't act on
    // a menu left open by an earlier run.
    clear_menu_stack();
    menu& m = in_scene_menu(menu_number);
    push_menu(&m);
    m.cursor = row;
    run_menu_item();
}

// A null check item counts as unmarked, so false alone does not prove that the row holds a check
// item; tests that need that assert it separately.
bool marked(int menu_number, int row) {
    const menu_item_check* c = in_scene_menu(menu_number).check_item(row);
    return c && c->checked;
}

// The id is the setting_id the menu item is expected to carry. The two closures reach the setting
// directly, without the menus, so a test can change it behind the menu's back and read it after
// the item has run.
struct check_row {
    int id;
    int menu_number;
    int row;
    std::function<void(bool)> set;
    std::function<bool()> get;
};

// The closures keep a reference to the atomic and a copy of the mask, and leave the other bits
// alone: with bits 5 and mask 2, on stores 7 and off stores 5 again. The load and the store are
// separate steps, so nothing else may write the bits in between.
check_row bit_row(int id, int menu_number, int row, std::atomic<int>& bits, int mask) {
    return {id, menu_number, row,
            [&bits, mask](bool on) { bits.store(on ? bits.load() | mask : bits.load() & ~mask); },
            [&bits, mask] { return (bits.load() & mask) != 0; }};
}
check_row flag_row(int id, int menu_number, int row, std::atomic<bool>& flag) {
    return {id, menu_number, row, [&flag](bool on) { flag.store(on); },
            [&flag] { return flag.load(); }};
}
// Body flags are reached through functions that take a group number, so the closures capture that
// number instead of a reference to an atomic.
check_row body_row(int id, int menu_number, int row, int group, int mask) {
    return {id, menu_number, row,
            [group, mask](bool on) {
                const int v = body_display_flags_value(group);
                set_body_display_flags_value(group, on ? v | mask : v & ~mask);
            },
            [group, mask] { return body_display_flag_set(group, mask); }};
}

std::vector<check_row> check_rows() {
    // The reference names the global settings, not a local, so the closures built from it stay
    // valid after this function returns.
    display_settings& s = settings;
    std::vector<check_row> rows;
    // Id, row and bit position are all i here: row 2 has id 2 and mask 4.
    for (int i = 0; i < 4; ++i)
        rows.push_back(bit_row(i, menu_constellations, i, s.constellation_display_bits, 1 << i));
    // Star ids continue after the four constellation ids: row 5 has id 9 and mask 32.
    for (int i = 0; i < 6; ++i)
        rows.push_back(bit_row(4 + i, menu_stars, i, s.star_display_bits, 1 << i));
    // The three arrays are parallel and must change together: index 4 is id 16 at row 5 with mask
    // 32. Bit 8, id 15 and row 4 are left out; id 15 belongs to the atmosphere option menu.
    const int planet_bits[] = {1, 2, 4, 16, 32, 64};
    const int planet_ids[] = {11, 12, 13, 14, 16, 17};
    const int planet_rows[] = {0, 1, 2, 3, 5, 6};
    for (int i = 0; i < 6; ++i)
        rows.push_back(body_row(planet_ids[i], menu_planets, planet_rows[i], 0, planet_bits[i]));
    // Indexed by group number minus one, because group 0 is the planets added above.
    const int group_menus[] = {menu_satellites, menu_minor_planets, menu_tnos};
    // Each group takes four consecutive ids: group 2 starts at 21 + 4 = 25, and the last row of
    // group 3 has id 21 + 8 + 3 = 32.
    for (int g = 1; g <= 3; ++g)
        for (int i = 0; i < 4; ++i)
            rows.push_back(body_row(21 + 4 * (g - 1) + i, group_menus[g - 1], i, g, 1 << i));
    // Shares a menu with the group 3 rows, but its setting is a flag of its own instead of a body
    // display bit.
    rows.push_back(flag_row(33, menu_tnos, 4, s.oort_cloud_shown));
    rows.push_back(bit_row(34, menu_moon_shadow, 0, s.eclipse_bits, 1));
    rows.push_back(bit_row(35, menu_moon_shadow, 1, s.eclipse_bits, 2));
    // Ids 41 to 45 are bits of one setting; row 5 of the same menu is the separate Virgo flag,
    // added next.
    for (int i = 0; i < 5; ++i)
        rows.push_back(bit_row(41 + i, menu_galaxies, i, s.galaxy_display_bits, 1 << i));
    // Of the ids from 46 to 71, the ones absent here are 55, 57, 58, 60 and 61, which belong to
    // option menus, and 59 and 68, which check_ids_without_a_setting_change_nothing expects to
    // have no effect.
    rows.insert(rows.end(), {
                                flag_row(46, menu_galaxies, 5, s.virgo_mark),
                                flag_row(47, menu_grid, 0, s.equatorial_grid_shown),
                                flag_row(48, menu_grid, 1, s.ecliptic_shown),
                                flag_row(49, menu_grid, 2, s.horizontal_grid_shown),
                                flag_row(50, menu_grid, 3, s.galactic_grid_shown),
                                bit_row(51, menu_grid, 4, s.scale_line_bits, 1),
                                bit_row(52, menu_grid, 5, s.scale_line_bits, 2),
                                flag_row(53, menu_display_settings, 9, s.ngc_shown),
                                flag_row(54, menu_time, 0, s.date_shown),
                                flag_row(56, menu_time, 3, s.realtime_mode),
                                flag_row(62, menu_system, 5, s.title_shown),
                                flag_row(63, menu_system, 6, s.version_info_shown),
                                flag_row(64, menu_system, 7, s.debug_info_shown),
                                flag_row(65, menu_display_settings, 14, s.view_info_shown),
                                flag_row(66, menu_system, 8, s.right_eye_only),
                                flag_row(67, menu_path_settings, 0, s.path_info_shown),
                                flag_row(69, menu_system, 4, s.subtitles_shown),
                                flag_row(70, menu_display_settings, 12, s.headlight_on),
                                flag_row(71, menu_display_settings, 13, s.surface_pointer_shown),
                            });
    return rows;
}

TEST_F(menu_sync_test, every_check_item_shows_its_setting_and_changes_it) {
    for (const check_row& r : check_rows()) {
        SCOPED_TRACE("check id " + std::to_string(r.id));
        const menu_item_check* item = in_scene_menu(r.menu_number).check_item(r.row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->setting_id, r.id);
        // Going on, off and on again shows the mark following in both directions whatever the
        // starting state. It must end on, because the runs below expect the first flip to give
        // false.
        for (bool on : {true, false, true}) {
            r.set(on);
            sync_menu_states();
            EXPECT_EQ(marked(r.menu_number, r.row), on);
        }
        // Back: the item flips its mark and the setting follows, sent by the controller.
        for (bool expected : {false, true}) {
            // Cleared on each pass, so that the check for a sent message covers this run alone.
            recorded.clear();
            run_row(r.menu_number, r.row);
            EXPECT_EQ(r.get(), expected);
            // The test does not sync after the run, so this sees the mark as the run itself left
            // it.
            EXPECT_EQ(marked(r.menu_number, r.row), expected);
            EXPECT_FALSE(recorded.empty()) << "nothing sent";
        }
    }
}

TEST_F(menu_sync_test, the_virgo_row_of_program_five_follows_the_virgo_mark) {
    build_for_program(5);
    // The main menu checks below use row 2 as a fixed number, so the test stops here if the Virgo
    // row is elsewhere.
    ASSERT_EQ(virgo_check_index(), 2);
    // One flag feeds two items in different menus, and both must follow it. Ending with false
    // matters: the run afterwards then turns the mark on and sends 1.
    for (bool on : {true, false}) {
        settings.virgo_mark.store(on);
        sync_menu_states();
        EXPECT_EQ(marked(menu_main, 2), on);
        EXPECT_EQ(marked(menu_galaxies, 5), on);
    }
    run_row(menu_main, 2);
    EXPECT_TRUE(settings.virgo_mark.load());
    EXPECT_TRUE(contains(recorded, {2, byte_virgo_mark, {1}, {}}));
}

// The numbers passed to set and returned by get are entry values, not row numbers; the two differ
// where a menu skips a value.
struct option_row {
    int menu_number;
    std::function<void(int)> set;
    std::function<int()> get;
};

option_row setting_option(int menu_number, std::atomic<int>& value) {
    return {menu_number, [&value](int v) { value.store(v); }, [&value] { return value.load(); }};
}

TEST_F(menu_sync_test, option_menus_select_the_entry_of_their_setting_and_set_it) {
    display_settings& s = settings;
    // Most settings here are plain atomics; landing mode is read back through its function, while
    // language and text size live in config and need closures of their own.
    const option_row rows[] = {
        setting_option(menu_mark, s.star_mark_mode),
        setting_option(menu_atmosphere, s.atmosphere_mode),
        setting_option(menu_zoom_rate, s.magnification_index),
        setting_option(menu_topography, s.topography_index),
        {menu_landing_mode, [&](int v) { s.landing_mode.store(v); }, [] { return landing_mode(); }},
        setting_option(menu_milky_way, s.milky_way_mode),
        setting_option(menu_time_step, s.time_step),
        {menu_language, [](int v) { config.ui_language = v; }, [] { return config.ui_language; }},
        setting_option(menu_select_program, s.presentation_program),
        {menu_text_size, [](int v) { config.text_size = text_size_preset(v); },
         [] {
             // Turns the stored size back into its preset number. Exact comparison works because
             // set stores the very value that text_size_preset returns.
             for (int i = 0; i < text_size_preset_count; ++i)
                 if (config.text_size == text_size_preset(i)) return i;
             // No preset number is negative, so a size off the presets can't pass for one.
             return -1;
         }},
    };
    for (const option_row& r : rows) {
        menu_option& o = *in_scene_option_menu(r.menu_number);
        SCOPED_TRACE(in_scene_menu_name(r.menu_number));
        for (int row = 0; row < o.size(); ++row) {
            // The setting takes the entry's value while the checks below use its row: in the time
            // step menu, row 5 holds value 6.
            const int value = o.check_item(row)->value;
            r.set(value);
            sync_menu_states();
            EXPECT_EQ(o.selected, row);
            for (int other = 0; other < o.size(); ++other)
                EXPECT_EQ(o.check_item(other)->checked, other == row) << "row " << other;
            // Opened from its child item, the menu puts the cursor on the selection.
            o.cursor = -1;
            // The cursor was just put out of range, so a call that left it alone would fail the
            // check below.
            o.on_open();
            EXPECT_EQ(o.cursor, row);
        }
        // Back: each entry sets its value.
        for (int row = o.size() - 1; row >= 0; --row) {
            const int value = o.check_item(row)->value;
            // Moves the setting to another entry first, so the run has something to change; row 0
            // starts from row 1, and the others from row 0. This needs at least two entries in
            // each menu.
            r.set(o.check_item(row == 0 ? 1 : 0)->value);
            run_row(r.menu_number, row);
            EXPECT_EQ(r.get(), value) << "row " << row;
        }
    }
}

TEST_F(menu_sync_test, a_time_step_without_an_entry_marks_none) {
    menu_option& steps = *in_scene_option_menu(menu_time_step);
    run_row(menu_time_step, 5);  // "1 month"
    EXPECT_EQ(settings.time_step.load(), 6);
    EXPECT_TRUE(contains(recorded, {2, byte_time_step, {6}, {}}));
    sync_menu_states();
    EXPECT_EQ(steps.selected, 5);
    // One week, set elsewhere: no entry is marked, and the menu still opens on the last choice.
    set_time_step(5);
    sync_menu_states();
    // Unlike the text size menu, which keeps its old mark when the size fits no entry, this one
    // loses its mark and keeps only its selection.
    for (int row = 0; row < steps.size(); ++row) EXPECT_FALSE(steps.check_item(row)->checked);
    steps.on_open();
    EXPECT_EQ(steps.cursor, 5);
}

TEST_F(menu_sync_test, the_current_target_is_marked_in_one_target_menu_only) {
    const int menus[] = {menu_solar_system_targets, menu_spacecraft_targets, menu_star_targets,
                         menu_extragalactic_targets};
    // Gathers the marks of all four menus in a fixed order, so comparing the whole list also
    // catches a stale mark left in another menu.
    auto marked_rows = [&] {
        std::vector<std::pair<int, int>> found;
        for (int n : menus)
            for (int row = 0; row < in_scene_menu(n).size(); ++row)
                if (marked(n, row)) found.push_back({n, row});
        return found;
    };
    using marks = std::vector<std::pair<int, int>>;
    struct row {
        int target;
        marks expected;
    };
    // Target numbers run on from menu to menu. In these cases, target minus row is 1 for the solar
    // system, 15 for spacecraft, 20 for stars and 24 for extragalactic targets.
    const row rows[] = {{14, {{menu_solar_system_targets, 13}}},            // Io
                        {1, {{menu_solar_system_targets, 0}}},              // the Sun
                        {12, {{menu_solar_system_targets, 11}}},            // Sedna
                        {19, {{menu_spacecraft_targets, 4}}},               // Cassini
                        {23, {{menu_star_targets, 3}}},                     // Castor
                        {29, {{menu_extragalactic_targets, 5}}}, {0, {}}};  // a free point: none
    // Cassini can be followed once it has somewhere to be.
    set_spacecraft_trajectory(4, {{2451545.0, 1, 0, 0}});
    for (const row& r : rows) {
        // A refused target would leave the previous one current and make the mark check
        // meaningless, so the test stops.
        ASSERT_TRUE(set_current_target_id(r.target)) << r.target;
        sync_menu_states();
        EXPECT_EQ(marked_rows(), r.expected) << "target " << r.target;
    }
    // A free point leaves each menu to open where it was chosen last.
    EXPECT_EQ(in_scene_option_menu(menu_extragalactic_targets)->selected, 5);

    // Chosen in the space view, an entry sets the target; in the surface view nothing.
    view_mode = space_view;
    run_row(menu_solar_system_targets, 4);  // Mars
    EXPECT_EQ(current_target_id(), 5);
    EXPECT_TRUE(contains(recorded, {2, byte_current_target, {5}, {}}));
    view_mode = surface_view;
    recorded.clear();
    run_row(menu_star_targets, 1);  // Sirius
    EXPECT_EQ(current_target_id(), 5);
    EXPECT_TRUE(recorded.empty());
    EXPECT_TRUE(marked(menu_star_targets, 1));  // the flip, until the next drawing
    // The sync marks from the current target, still Mars, so it undoes the flip on Sirius.
    sync_menu_states();
    EXPECT_FALSE(marked(menu_star_targets, 1));
    EXPECT_TRUE(marked(menu_solar_system_targets, 4));
}

TEST_F(menu_sync_test, a_text_size_off_the_presets_keeps_the_last_selection) {
    menu_option& sizes = *in_scene_option_menu(menu_text_size);
    config.text_size = 1.4f;
    sync_menu_states();
    EXPECT_EQ(sizes.selected, 2);  // "Middle"
    EXPECT_TRUE(sizes.check_item(2)->checked);
    // 1.3 equals no preset, so the sync has no entry to select and both the selection and the mark
    // stay on row 2.
    config.text_size = 1.3f;
    sync_menu_states();
    EXPECT_EQ(sizes.selected, 2);
    EXPECT_TRUE(sizes.check_item(2)->checked);
    run_row(menu_text_size, 0);
    EXPECT_FLOAT_EQ(config.text_size, 3.0f);
    // 3.0 is exact in both float and double, so the sent value can be compared without a
    // tolerance.
    EXPECT_TRUE(contains(recorded, {5, float_text_size, {3.0}, {}}));
}

TEST_F(menu_sync_test, full_screen_is_asked_of_the_main_thread_and_shows_the_window_state) {
    bool full_screen = false;
    menu_full_screen_state = [&] { return full_screen; };
    // Drops a request that may be pending from earlier, so the one taken below comes from this
    // test's run.
    take_full_screen_request();
    for (bool state : {true, false}) {
        full_screen = state;
        sync_menu_states();
        EXPECT_EQ(marked(menu_system, 3), state);
    }
    // The loop left the window state at false, so running the item asks for full screen, which is
    // 1.
    run_row(menu_system, 3);
    EXPECT_EQ(take_full_screen_request(), 1);
    // Taking a request also clears it; -1 means that none is waiting.
    EXPECT_EQ(take_full_screen_request(), -1);
    // Each machine's own window: nothing is sent.
    EXPECT_TRUE(recorded.empty());
    // The earlier callback refers to the local full_screen, which ends with this test, so it must
    // be replaced before the return.
    menu_full_screen_state = [] { return false; };
}

TEST_F(menu_sync_test, selecting_a_program_rebuilds_the_main_menu_under_the_open_menus) {
    open_path({"System", "Select Program"});
    ASSERT_EQ(menu_stack_depth(), 3);
    // Row 5 here is program 5, whose main menu has the Virgo row at index 2.
    set_menu_cursor(5);  // World of Galaxies
    run_menu_item();
    EXPECT_EQ(settings.presentation_program.load(), 5);
    const menu& main = in_scene_menu(menu_main);
    EXPECT_EQ(main.item(2)->text_en, "Mark Virgo Cluster");
    // The rebuild puts the cursor on the last row, which is System; that is why closing two levels
    // ends there.
    EXPECT_EQ(main.cursor, main.size() - 1);
    EXPECT_EQ(menu_stack_depth(), 3);
    // Back twice: the Main Menu with its cursor on System.
    close_menu_level();
    close_menu_level();
    EXPECT_EQ(top_menu(), &main);
    EXPECT_EQ(main.item(main.cursor)->text_en, "System");
}

TEST_F(menu_sync_test, check_ids_without_a_setting_change_nothing) {
    const std::vector<named_value> before = snapshot();
    // 37, 39, 40, 59 and 68 are gaps among the ids the menus use, 73 comes right after the full
    // screen id 72, and -1 and 1000 try numbers far outside them.
    for (int id : {37, 39, 40, 59, 68, 73, -1, 1000}) apply_menu_check(id, true, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(recorded.empty());
}

}  // namespace
