// The window menus without a window: the tables of both languages, the check marks and the
// enabled state a menu gets when it opens, the dispatcher from every command id to its setter
// or command (through a recording world), and what the About and Set Time dialogs show and set.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "solar_system/time_hub.h"
#include "presentation/time_dialogs.h"
#include "presentation/window_menus.h"

namespace {

// Keeps the menu's order and any duplicates, since callers compare whole lists and look for
// repeated ids. Popups and separators are left out because they carry no command.
std::vector<int> item_ids(const std::vector<menu_entry>& entries) {
    std::vector<int> ids;
    for (const menu_entry& e : entries)
        if (e.kind == menu_entry_kind::item) ids.push_back(e.id);
    return ids;
}

// Levels count from 1, so level 1 is the menu bar itself.
std::vector<std::string> top_titles(const std::vector<menu_entry>& entries) {
    std::vector<std::string> titles;
    for (const menu_entry& e : entries)
        if (e.level == 1) titles.push_back(e.text);
    return titles;
}

// The result points into `entries` and lives no longer than that vector. Callers that pass a
// temporary list must use the result within the same expression. It is null when no item has the
// id, and popups or separators with the same number are passed over.
const menu_entry* find_item(const std::vector<menu_entry>& entries, int id) {
    for (const menu_entry& e : entries)
        if (e.kind == menu_entry_kind::item && e.id == id) return &e;
    return nullptr;
}

TEST(window_menu_tables, every_command_id_is_in_each_main_menu_once) {
    for (int language : {0, 2}) {
        const std::vector<int> ids = item_ids(main_menu_entries(language, "Celvan"));
        // The set drops repeats, so equal sizes prove that no id occurs twice in this language.
        const std::set<int> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), ids.size()) << "language " << language;
    }
    // The dispatcher's 153 ids are the Japanese menu's items.
    EXPECT_EQ(item_ids(main_menu_entries(0, "x")).size(), 153u);
}

TEST(window_menu_tables, both_languages_have_the_same_rows_but_our_galaxy) {
    const std::vector<menu_entry> japanese = main_menu_entries(0, "セルヴァン");
    const std::vector<menu_entry> english = main_menu_entries(2, "Celvan");
    // Id 0 is a real command here, the galaxy item. The filter therefore asks for the item kind as
    // well, so that a popup or separator holding 0 is not thrown out with it.
    std::vector<menu_entry> without_galaxy;
    for (const menu_entry& e : japanese)
        if (!(e.kind == menu_entry_kind::item && e.id == 0)) without_galaxy.push_back(e);
    // Must stop the test on failure, because the loop below uses one index for both lists.
    ASSERT_EQ(without_galaxy.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(without_galaxy[i].kind, english[i].kind) << i;
        EXPECT_EQ(without_galaxy[i].level, english[i].level) << i;
        EXPECT_EQ(without_galaxy[i].id, english[i].id) << english[i].text;
    }
    ASSERT_NE(find_item(japanese, 0), nullptr);
    EXPECT_EQ(find_item(japanese, 0)->text, "銀河系(&O)");
    EXPECT_EQ(find_item(english, 0), nullptr);
    // Japanese, unlike English, shows id 0 right after the Galaxy popup's title.
    EXPECT_EQ(japanese.size(), english.size() + 1);
}

TEST(window_menu_tables, the_menu_bar_titles_and_their_mnemonics) {
    EXPECT_EQ(top_titles(main_menu_entries(2, "Celvan")),
              (std::vector<std::string>{"&File", "&Landing/Takeoff", "&Target", "&Scale", "&View",
                                        "&Time", "&Settings", "&Help"}));
    // Language 1 gets the Japanese titles too; 2 is the English one.
    EXPECT_EQ(top_titles(main_menu_entries(1, "x")),
              (std::vector<std::string>{"ファイル(&F)", "離陸・着陸(&L)", "ターゲット(&T)",
                                        "スケール(&S)", "表示(&V)", "時刻(&T)", "設定(&S)",
                                        "ヘルプ(&H)"}));
    // Every item and popup names its mnemonic, except the one the menu has without.
    for (int language : {0, 2})
        for (const menu_entry& e : main_menu_entries(language, "Celvan")) {
            if (e.kind == menu_entry_kind::separator || e.id == 213) continue;
            const std::size_t amp = e.text.find('&');
            // A missing mark would make `amp` npos, and amp + 1 would then wrap to 0 and pass the
            // next check, so this one has to stop the test.
            ASSERT_NE(amp, std::string::npos) << e.text;
            // An ampersand at the very end would have no letter to mark.
            EXPECT_LT(amp + 1, e.text.size()) << e.text;
        }
    EXPECT_EQ(find_item(main_menu_entries(2, "x"), 213)->text, "10 min (2)");
}

TEST(window_menu_tables, levels_nest_one_step_at_a_time) {
    for (int language : {0, 2}) {
        int open_level = 0;  // the deepest popup whose rows may follow
        for (const menu_entry& e : main_menu_entries(language, "Celvan")) {
            ASSERT_GE(e.level, 1);
            // A row may go at most one level below the deepest open popup, but may return to a
            // lower level by any number of steps.
            ASSERT_LE(e.level, open_level + 1) << e.text;
            if (e.level == 1) {
                EXPECT_EQ(e.kind, menu_entry_kind::popup) << e.text;
            }
            // A popup opens the level below itself, while an item or separator closes whatever was
            // deeper. After a popup at level 2 a row at level 3 may follow; after an item at level
            // 2 the next row can be at level 2 at most.
            open_level = e.kind == menu_entry_kind::popup ? e.level : e.level - 1;
        }
    }
}

TEST(window_menu_tables, the_popups_hold_the_main_menu_items_of_time_and_scale) {
    // The order counts, since the lists are compared element by element. Steps 5 and 6 have the
    // ids 40039 and 40040, away from the run around them, so the order cannot be had by sorting.
    const std::vector<int> time_ids = {211, 212, 213,   214, 215, 40039, 40040,
                                       217, 218, 219,   225, 220};
    const std::vector<int> scale_ids = {240, 269, 270, 271, 272, 273, 274, 275, 276,
                                        277, 278, 279, 280, 281, 282, 283, 284, 40037};
    for (int language : {0, 2}) {
        const std::vector<menu_entry> main = main_menu_entries(language, "x");
        const std::vector<menu_entry> time = time_popup_entries(language);
        const std::vector<menu_entry> scale = scale_popup_entries(language);
        EXPECT_EQ(item_ids(time), time_ids);
        EXPECT_EQ(item_ids(scale), scale_ids);
        for (const std::vector<menu_entry>* popup : {&time, &scale})
            for (const menu_entry& e : *popup) {
                // The rows of a popup menu start again at level 1, however deep the same items sit
                // in the main menu.
                EXPECT_EQ(e.level, 1);
                // Item 220 is skipped because its wording differs between the two menus, which is
                // checked on its own below.
                if (e.kind != menu_entry_kind::item || e.id == 220) continue;
                EXPECT_EQ(e.text, find_item(main, e.id)->text) << e.id;
            }
    }
    // The popup's 220 reads "Time", the main menu's "Date".
    EXPECT_EQ(find_item(time_popup_entries(2), 220)->text, "&Display Time");
    EXPECT_EQ(find_item(main_menu_entries(2, "x"), 220)->text, "&Display Date");
    EXPECT_EQ(find_item(scale_popup_entries(2), 269)->text, "10 million km (&0)");
}

TEST(window_menu_tables, the_landing_name_goes_into_item_141_as_it_is) {
    struct row {
        std::string name, english, japanese;
    };
    // Long enough to show that the name is not cut to a fixed length.
    const std::string long_name(3000, 'n');
    // The name must go in as plain text. With the second row, a name used as a format string would
    // have its percent signs interpreted. The empty name leaves the two spaces around it standing.
    const std::vector<row> rows = {
        {"Celvan", "Landing on Celvan (&M)", "Celvanへ着陸(&M)"},
        {"100%s %n %d", "Landing on 100%s %n %d (&M)", "100%s %n %dへ着陸(&M)"},
        {"", "Landing on  (&M)", "へ着陸(&M)"},
        {long_name, "Landing on " + long_name + " (&M)", long_name + "へ着陸(&M)"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(find_item(main_menu_entries(2, r.name), 141)->text, r.english);
        EXPECT_EQ(find_item(main_menu_entries(0, r.name), 141)->text, r.japanese);
    }
}

// The menus read their checks from global settings, configuration and body flags. The fixture
// resets all three before and after a test, so neither an earlier test nor this one leaks into the
// next.
class window_menu_state : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_display_settings();
        config = configuration();
        reset_body_display_flags();
    }
    void TearDown() override {
        reset_display_settings();
        config = configuration();
        reset_body_display_flags();
        // Tests of the landing item change the view. SetUp does not reset it, so it has to be put
        // back here.
        view_mode = surface_view;
    }
    // Turns the list of states into a map and reports an id listed twice, which the map would
    // otherwise hide by keeping the later entry.
    static std::map<int, bool> checks(bool pbuffer = false) {
        std::map<int, bool> result;
        for (const menu_item_state& s : menu_item_states(pbuffer)) {
            EXPECT_FALSE(result.count(s.id)) << "id " << s.id << " twice";
            result[s.id] = s.checked;
        }
        return result;
    }
    // The ids whose check mark is on, as a set, so that two moments can be compared.
    static std::set<int> checked(bool pbuffer = false) {
        std::set<int> on;
        for (const auto& [id, c] : checks(pbuffer))
            if (c) on.insert(id);
        return on;
    }
};

TEST_F(window_menu_state, every_check_follows_its_setting) {
    struct row {
        const char* what;
        void (*change)();
        // The ids whose mark must come on and go off. Marks that change beyond these two lists are
        // not noticed.
        std::set<int> gained, lost;
    };
    // A group of exclusive items gains one id and loses the default one, while bit flags move one
    // by one. Galaxy bits 30 drop bit 1 and so id 0; bits 1 drop the other four ids. A text size
    // of 1.3 matches no preset, so the default loses its mark and nothing gains one.
    const std::vector<row> rows = {
        {"time step 5", [] { settings.time_step.store(5); }, {40039}, {213}},
        {"time step 9", [] { settings.time_step.store(9); }, {219}, {213}},
        {"our galaxy off", [] { settings.galaxy_display_bits.store(30); }, {}, {0}},
        {"galaxies 1 only", [] { settings.galaxy_display_bits.store(1); }, {},
         {197, 198, 199, 40036}},
        {"eclipse border", [] { settings.eclipse_bits.store(3); }, {287}, {}},
        {"star bits 32", [] { settings.star_display_bits.store(32); }, {154}, {149, 150, 151}},
        {"mark 2", [] { settings.star_mark_mode.store(2); }, {158}, {156}},
        {"constellations 8", [] { settings.constellation_display_bits.store(8); }, {147}, {}},
        {"milky way 3", [] { settings.milky_way_mode.store(3); }, {195}, {193}},
        {"magnification 3", [] { settings.magnification_index.store(3); }, {185}, {174}},
        {"topography 2", [] { settings.topography_index.store(2); }, {176}, {178}},
        {"atmosphere 0", [] { settings.atmosphere_mode.store(0); }, {248}, {250}},
        {"stereo 2", [] { settings.stereo_mode.store(2); }, {243}, {241}},
        {"language 0", [] { config.ui_language = 0; }, {234}, {235}},
        {"language 1", [] { config.ui_language = 1; }, {233}, {235}},
        {"text size 3.0", [] { config.text_size = 3.0f; }, {257}, {259}},
        {"text size 1.3", [] { config.text_size = 1.3f; }, {}, {259}},
        {"trajectory 4", [] { settings.trajectory_shown[4].store(true); }, {190}, {}},
        {"grids", [] {
             settings.equatorial_grid_shown.store(true);
             settings.horizontal_grid_shown.store(true);
         }, {202, 205}, {}},
        {"scale squares", [] { settings.scale_line_bits.store(2); }, {40002}, {206}},
        {"flags off", [] {
             settings.oort_cloud_shown.store(false);
             settings.surface_pointer_shown.store(false);
             settings.date_shown.store(false);
         }, {}, {172, 208, 220}},
        {"flags on", [] {
             settings.virgo_mark.store(true);
             settings.view_info_shown.store(true);
             settings.realtime_mode.store(true);
         }, {200, 209, 40043}, {}},
        {"landing 1", [] { set_landing_mode(1); }, {40011}, {40009}},
        {"minor planets", [] { set_body_display_flags_value(2, 4); }, {}, {40016, 40017, 40021}},
        {"planets", [] { set_body_display_flags_value(0, 64 | 16); }, {251, 167}, {163}},
    };
    for (const row& r : rows) {
        // Called again for each row, so that a row starts from the defaults and not from the
        // changes of the row before.
        SetUp();
        const std::set<int> before = checked();
        // The rows that expect 213, 235 or 259 to be lost mean something only if these are on by
        // default.
        ASSERT_TRUE(before.count(213) && before.count(235) && before.count(259)) << r.what;
        r.change();
        const std::set<int> after = checked();
        // Looks at both moments: an id that was already on would not prove that the change
        // switched it on.
        for (int id : r.gained) EXPECT_TRUE(after.count(id) && !before.count(id)) << r.what << " " << id;
        for (int id : r.lost) EXPECT_TRUE(before.count(id) && !after.count(id)) << r.what << " " << id;
    }
}

TEST_F(window_menu_state, arbitrary_size_is_grayed_without_the_pixel_buffer) {
    for (bool pbuffer : {false, true}) {
        // If the id were missing from the list, the loop would pass without having tested
        // anything, so its presence is checked separately.
        bool seen = false;
        for (const menu_item_state& s : menu_item_states(pbuffer)) {
            if (s.id == 40014) {
                seen = true;
                EXPECT_EQ(s.enabled, pbuffer);
            } else {
                EXPECT_TRUE(s.enabled) << s.id;
            }
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(window_menu_state, every_checked_or_grayed_id_is_a_menu_item) {
    // The Japanese menu is used because it has the galaxy item, id 0, which the English one lacks.
    const std::vector<int> ids = item_ids(main_menu_entries(0, "x"));
    for (const menu_item_state& s : menu_item_states(false))
        EXPECT_NE(std::find(ids.begin(), ids.end(), s.id), ids.end()) << s.id;
}

// The recording world: every call as "name(arguments)".
std::vector<std::string> calls;
void note(const std::string& call) {
    calls.push_back(call);
}
std::string b(bool v) {
    return v ? "1" : "0";
}

// Replaces the program's actions with notes, so a command can be checked without a window, a file
// or a network. Calls with arguments write them in brackets. The send_ calls take none and write
// the setting's current value after a colon.
menu_world recording_world() {
    menu_world w{};
    w.save_image_as = [] { note("save_image_as"); };
    w.save_image_with_size = [] { note("save_image_with_size"); };
    w.close_window = [] { note("close_window"); };
    w.take_off = [] { note("take_off"); };
    w.land = [] { note("land"); };
    w.land_at_home = [] { note("land_at_home"); };
    w.set_landing_mode = [](int m) { note("set_landing_mode(" + std::to_string(m) + ")"); };
    w.select_target_command = [](int id) {
        note("select_target_command(" + std::to_string(id) + ")");
        // The slot has to return a number; the tests do not look at it.
        return 0;
    };
    w.move_to_target = [] { note("move_to_target"); };
    w.select_scale_preset = [](int i) { note("select_scale_preset(" + std::to_string(i) + ")"); };
    w.toggle_body_display_flag = [](int g, int bits) {
        note("toggle_body_display_flag(" + std::to_string(g) + "," + std::to_string(bits) + ")");
    };
    w.set_atmosphere_mode = [](int m) { note("set_atmosphere_mode(" + std::to_string(m) + ")"); };
    // The value is read at the moment of the call, so the note is right only if the dispatcher
    // changed the setting before sending it. The same holds for the galaxy, time step and stereo
    // notes.
    w.send_eclipse_flags = [] {
        note("send_eclipse_flags:" + std::to_string(settings.eclipse_bits.load()));
    };
    w.set_magnification = [](int i) { note("set_magnification(" + std::to_string(i) + ")"); };
    w.set_topography_factor = [](int i) {
        note("set_topography_factor(" + std::to_string(i) + ")");
    };
    w.set_oort_cloud = [](bool v) { note("set_oort_cloud(" + b(v) + ")"); };
    w.set_star_flags = [](int bits) { note("set_star_flags(" + std::to_string(bits) + ")"); };
    w.set_star_mark = [](int m) { note("set_star_mark(" + std::to_string(m) + ")"); };
    w.scale_star_brightness = [](float f) {
        note(f < 1 ? "scale_star_brightness(darker)" : "scale_star_brightness(brighter)");
        // The note holds just the direction, so the size of the step is checked here. A step is
        // 0.2 in the base-10 logarithm: a factor of about 1.585 up or 0.631 down.
        EXPECT_NEAR(std::log10(f), f < 1 ? -0.2 : 0.2, 1e-6);
    };
    // std::to_string prints a float with six decimals, so 1 appears as 1.000000 in the expected
    // table.
    w.set_star_brightness = [](float l) { note("set_star_brightness(" + std::to_string(l) + ")"); };
    w.send_galaxy_flags = [] {
        note("send_galaxy_flags:" + std::to_string(settings.galaxy_display_bits.load()));
    };
    w.set_virgo_mark = [](bool v) { note("set_virgo_mark(" + b(v) + ")"); };
    w.set_constellation_flags = [](int bits) {
        note("set_constellation_flags(" + std::to_string(bits) + ")");
    };
    w.set_milky_way_mode = [](int m) { note("set_milky_way_mode(" + std::to_string(m) + ")"); };
    w.set_equatorial_grid = [](bool v) { note("set_equatorial_grid(" + b(v) + ")"); };
    w.set_ecliptic_display = [](bool v) { note("set_ecliptic_display(" + b(v) + ")"); };
    w.set_galactic_grid = [](bool v) { note("set_galactic_grid(" + b(v) + ")"); };
    w.set_horizontal_grid = [](bool v) { note("set_horizontal_grid(" + b(v) + ")"); };
    w.set_scale_lines = [](int bits) { note("set_scale_lines(" + std::to_string(bits) + ")"); };
    w.set_trajectory_display = [](int craft, bool v) {
        note("set_trajectory_display(" + std::to_string(craft) + "," + b(v) + ")");
    };
    w.set_surface_pointer = [](bool v) { note("set_surface_pointer(" + b(v) + ")"); };
    w.set_view_info_display = [](bool v) { note("set_view_info_display(" + b(v) + ")"); };
    w.reset_view_angle = [] { note("reset_view_angle"); };
    w.set_text_size_preset = [](int i) { note("set_text_size_preset(" + std::to_string(i) + ")"); };
    w.enter_full_screen = [] { note("enter_full_screen"); };
    w.set_date_display = [](bool v) { note("set_date_display(" + b(v) + ")"); };
    w.send_time_step = [] { note("send_time_step:" + std::to_string(settings.time_step.load())); };
    w.open_set_time_dialog = [] { note("open_set_time_dialog"); };
    w.set_realtime_mode = [](bool v) { note("set_realtime_mode(" + b(v) + ")"); };
    w.send_stereo_mode = [] {
        note("send_stereo_mode:" + std::to_string(settings.stereo_mode.load()));
    };
    w.set_language = [](int l) { note("set_language(" + std::to_string(l) + ")"); };
    w.show_about_dialog = [] { note("show_about_dialog"); };
    return w;
}

class window_menu_dispatch : public window_menu_state {
  protected:
    void SetUp() override {
        // The base resets the settings first, because the expected values are derived from the
        // defaults.
        window_menu_state::SetUp();
        calls.clear();
        set_menu_world(recording_world());
    }
    void TearDown() override {
        // Puts the program's own actions back, so that later tests do not write into `calls`.
        set_menu_world(program_menu_world());
        window_menu_state::TearDown();
    }
};

// From the default settings: star bits 7, galaxy bits 31, eclipse bits 1, constellation bits
// 0, scale lines 1, Oort cloud, surface pointer and date shown, the rest off.
const std::map<int, std::string>& expected_calls() {
    // Built once, on the first call, by a lambda that runs at once; later calls return the same
    // map.
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> t = {
            {103, "save_image_as"}, {40014, "save_image_with_size"}, {104, "close_window"},
            {141, "land_at_home"}, {40009, "set_landing_mode(0)"},
            {40011, "set_landing_mode(1)"}, {240, "move_to_target"},
            {248, "set_atmosphere_mode(0)"}, {249, "set_atmosphere_mode(1)"},
            {250, "set_atmosphere_mode(2)"}, {286, "send_eclipse_flags:0"},
            {287, "send_eclipse_flags:3"}, {174, "set_magnification(0)"},
            {175, "set_magnification(1)"}, {177, "set_magnification(2)"},
            {185, "set_magnification(3)"}, {178, "set_topography_factor(0)"},
            {179, "set_topography_factor(1)"}, {176, "set_topography_factor(2)"},
            {182, "set_topography_factor(3)"}, {184, "set_topography_factor(4)"},
            {172, "set_oort_cloud(0)"}, {149, "set_star_flags(6)"}, {150, "set_star_flags(5)"},
            {151, "set_star_flags(3)"}, {152, "set_star_flags(15)"},
            {153, "set_star_flags(23)"}, {154, "set_star_flags(39)"},
            {156, "set_star_mark(0)"}, {157, "set_star_mark(1)"}, {158, "set_star_mark(2)"},
            {159, "scale_star_brightness(darker)"}, {160, "scale_star_brightness(brighter)"},
            {161, "set_star_brightness(1.000000)"}, {0, "send_galaxy_flags:30"},
            {197, "send_galaxy_flags:29"}, {198, "send_galaxy_flags:27"},
            {199, "send_galaxy_flags:23"}, {40036, "send_galaxy_flags:15"},
            {200, "set_virgo_mark(1)"}, {144, "set_constellation_flags(1)"},
            {145, "set_constellation_flags(2)"}, {146, "set_constellation_flags(4)"},
            {147, "set_constellation_flags(8)"}, {192, "set_milky_way_mode(0)"},
            {193, "set_milky_way_mode(1)"}, {194, "set_milky_way_mode(2)"},
            {195, "set_milky_way_mode(3)"}, {202, "set_equatorial_grid(1)"},
            {203, "set_ecliptic_display(1)"}, {204, "set_galactic_grid(1)"},
            {205, "set_horizontal_grid(1)"}, {206, "set_scale_lines(0)"},
            {40002, "set_scale_lines(3)"}, {208, "set_surface_pointer(0)"},
            {209, "set_view_info_display(1)"}, {210, "reset_view_angle"},
            {238, "enter_full_screen"}, {220, "set_date_display(0)"},
            {225, "open_set_time_dialog"}, {40043, "set_realtime_mode(1)"},
            {241, "send_stereo_mode:0"}, {242, "send_stereo_mode:1"},
            {243, "send_stereo_mode:2"}, {235, "set_language(2)"}, {233, "set_language(1)"},
            {234, "set_language(0)"}, {106, "show_about_dialog"},
        };
        // Written out as pairs because the ids do not follow the targets: 120 and 121 are swapped,
        // and two targets have ids from the 40000 range.
        const int targets[][2] = {{110, 1},  {111, 2},  {112, 3},  {113, 4},  {114, 5},
                                  {115, 6},  {116, 7},  {117, 8},  {118, 9},  {119, 10},
                                  {40035, 11}, {121, 12}, {120, 13}, {40034, 14}, {123, 15},
                                  {124, 16}, {125, 17}, {126, 18}, {127, 19}, {129, 20},
                                  {130, 21}, {131, 22}, {132, 23}, {134, 24}, {135, 25},
                                  {136, 26}, {137, 27}, {138, 28}, {139, 29}};
        for (const auto& [id, target] : targets)
            t[id] = "select_target_command(" + std::to_string(target) + ")";
        // The position in this array is the expected time step, so 40039 stands for 5 and 219 for
        // 9.
        const int steps[] = {211, 212, 213, 214, 215, 40039, 40040, 217, 218, 219};
        for (int i = 0; i < 10; ++i) t[steps[i]] = "send_time_step:" + std::to_string(i);
        // Sixteen consecutive ids, 269 to 284, stand for presets 0 to 15. The seventeenth preset
        // has an id of its own, added below.
        for (int i = 0; i < 16; ++i)
            t[269 + i] = "select_scale_preset(" + std::to_string(i) + ")";
        t[40037] = "select_scale_preset(16)";
        // Each row is id, body group and bit. Group 0 skips bit 8 and goes from 4 to 16, so the
        // bits cannot be counted up from the position.
        const int body[][3] = {{163, 0, 1},    {165, 0, 2},    {166, 0, 4},    {167, 0, 16},
                               {168, 0, 32},   {251, 0, 64},   {40028, 1, 1},  {40029, 1, 2},
                               {40030, 1, 4},  {40032, 1, 8},  {40016, 2, 1},  {40017, 2, 2},
                               {40020, 2, 4},  {40021, 2, 8},  {40023, 3, 1},  {40024, 3, 2},
                               {40025, 3, 4},  {40026, 3, 8}};
        for (const auto& [id, group, bits] : body)
            t[id] = "toggle_body_display_flag(" + std::to_string(group) + "," +
                    std::to_string(bits) + ")";
        // The trajectories are off by default, so the first use of each item switches it on.
        for (int i = 0; i < 5; ++i)
            t[186 + i] = "set_trajectory_display(" + std::to_string(i) + ",1)";
        for (int i = 0; i < 5; ++i)
            t[257 + i] = "set_text_size_preset(" + std::to_string(i) + ")";
        // Item 140 acts by the view. The test that uses this table sets the surface view first,
        // which makes it a take-off.
        t[140] = "take_off";
        return t;
    }();
    return table;
}

TEST_F(window_menu_dispatch, every_menu_id_runs_its_action_once) {
    const std::vector<int> ids = item_ids(main_menu_entries(0, "x"));
    for (int id : ids) {
        // Dispatching changes settings such as the time step and the galaxy bits. Without a fresh
        // start, each expectation would depend on the ids tried before it, and `calls` would keep
        // growing.
        SetUp();
        // SetUp leaves the view alone, and item 140 depends on it.
        view_mode = surface_view;
        ASSERT_TRUE(dispatch_menu_command(id)) << id;
        const auto expected = expected_calls().find(id);
        // Has to stop the test on a missing id, because the next line reads through the iterator.
        ASSERT_NE(expected, expected_calls().end()) << "no expectation for " << id;
        // Comparing the whole list also catches an item that runs a second action or none.
        EXPECT_EQ(calls, std::vector<std::string>{expected->second}) << "id " << id;
    }
    // Every menu id was found above, so with no id repeated, equal sizes mean that the table
    // expects nothing the menu does not offer.
    EXPECT_EQ(expected_calls().size(), ids.size());
}

TEST_F(window_menu_dispatch, landing_item_takes_off_or_lands_by_the_view) {
    view_mode = surface_view;
    dispatch_menu_command(140);
    // The same item with the other view. The settings are not reset in between, so both calls end
    // up in one list, in order.
    view_mode = space_view;
    dispatch_menu_command(140);
    EXPECT_EQ(calls, (std::vector<std::string>{"take_off", "land"}));
}

TEST_F(window_menu_dispatch, a_time_step_item_is_checked_when_the_popup_opens_next) {
    dispatch_menu_command(40039);
    EXPECT_EQ(settings.time_step.load(), 5);
    // The marks are computed afresh from the settings, so the new step shows without any call to
    // update the menu. The default step's item, 213, loses its mark at the same time.
    const std::set<int> on = checked();
    EXPECT_TRUE(on.count(40039));
    EXPECT_FALSE(on.count(213));
}

TEST_F(window_menu_dispatch, ids_outside_the_table_are_not_handled) {
    // Most of these sit in gaps of the id ranges or next to their ends: 105 lies between 104 and
    // 106, 285 follows the last scale preset, and 288 follows the eclipse items. They catch a
    // range check that reaches too far.
    for (int id : {-1, 1, 2, 101, 105, 107, 122, 128, 133, 142, 162, 164, 191, 196, 201, 216,
                   221, 231, 236, 285, 288, 40001, 40003, 40038, 40041, 40044, 65535}) {
        EXPECT_FALSE(dispatch_menu_command(id)) << id;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(window_menu_dispatch, the_galaxy_and_eclipse_bits_flip_back) {
    // The second use must start from the result of the first: 31 goes to 30 and back to 31, and
    // the eclipse bits go from 1 to 0 and back to 1.
    dispatch_menu_command(0);
    dispatch_menu_command(0);
    dispatch_menu_command(286);
    dispatch_menu_command(286);
    EXPECT_EQ(calls, (std::vector<std::string>{"send_galaxy_flags:30", "send_galaxy_flags:31",
                                               "send_eclipse_flags:0", "send_eclipse_flags:1"}));
}

TEST(about_box, lists_what_the_machine_offers) {
    const about_box_texts bare = about_texts(2, "Celvan  Ver.1.1.0", false, 1, false, false);
    EXPECT_EQ(bare.caption, "Celvan  Ver.1.1.0");
    // With nothing to list, the heading stands alone with its trailing spaces. Each entry adds its
    // name and two more spaces, as the fuller cases below show.
    EXPECT_EQ(bare.extensions, "Extentions:   ");
    // Without a joystick the text is a single space, not an empty string.
    EXPECT_EQ(bare.joystick, " ");
    EXPECT_EQ(bare.processors, "CPU: 1");
    const about_box_texts full = about_texts(0, "c", true, 16, true, true);
    EXPECT_EQ(full.extensions, "Extentions:   SSE  pBuffer  ");
    EXPECT_EQ(full.joystick, "A joystick is available.");
    EXPECT_EQ(full.processors, "CPU: 16");
    // Differs from the bare case in the last flag and the processor count, which shows that the
    // last flag is the one for pBuffer.
    EXPECT_EQ(about_texts(2, "c", false, 2, false, true).extensions, "Extentions:   pBuffer  ");
    EXPECT_NE(bare.maker, full.maker);  // English and Japanese
}

TEST(set_time, applies_the_middle_of_the_second_shown_in_universal_time) {
    const clock_fields f{2024, 4, 8, 12, 34, 56};
    // The dialog shows whole seconds, so half a second is added. The fields are local time: 9
    // hours, as 9/24 of a day, are taken off to reach universal time.
    EXPECT_DOUBLE_EQ(set_time_julian_date(f, 9.0),
                     julian_date_from_calendar(2024, 4, 8, 12, 34, 56.5) - 9.0 / 24.0);
    // Noon on 1 January 2000 is Julian date 2451545.0, which leaves just the half second, as a
    // fraction of the 86400 seconds in a day.
    EXPECT_DOUBLE_EQ(set_time_julian_date({2000, 1, 1, 12, 0, 0}, 0.0), 2451545.0 + 0.5 / 86400);
}

TEST(set_time, refuses_what_the_clock_cannot_take) {
    struct row {
        clock_fields f;
        bool taken;
    };
    // Years 1 to 2999 are taken. The day is checked against the month and the leap year rule: 2024
    // has a 29 February, 2023 has none, and 1900 has none because a century year needs to be
    // divisible by 400. Hour 24, minute 60 and second 60 lie just past their ranges.
    const std::vector<row> rows = {
        {{2999, 12, 31, 23, 59, 59}, true}, {{1, 1, 1, 0, 0, 0}, true},
        {{2024, 2, 29, 0, 0, 0}, true},     {{2023, 2, 29, 0, 0, 0}, false},
        {{1900, 2, 29, 0, 0, 0}, false},    {{3000, 1, 1, 0, 0, 0}, false},
        {{0, 1, 1, 0, 0, 0}, false},        {{-5, 1, 1, 0, 0, 0}, false},
        {{2024, 13, 1, 0, 0, 0}, false},    {{2024, 0, 1, 0, 0, 0}, false},
        {{2024, 4, 31, 0, 0, 0}, false},    {{2024, 4, 0, 0, 0, 0}, false},
        {{2024, 4, 8, 24, 0, 0}, false},    {{2024, 4, 8, 0, 60, 0}, false},
        {{2024, 4, 8, 0, 0, 60}, false},    {{2024, 4, 8, -1, 0, 0}, false},
    };
    for (const row& r : rows) {
        const std::string message = set_time_refusal(r.f, 2);
        // An empty message means that the date is accepted; a refusal carries its reason as text.
        EXPECT_EQ(message.empty(), r.taken)
            << r.f.year << "-" << r.f.month << "-" << r.f.day << " " << r.f.hour << ":"
            << r.f.minute << ":" << r.f.second;
    }
    // The Japanese text must be there as well, since an empty one would read as acceptance.
    EXPECT_FALSE(set_time_refusal({3000, 1, 1, 0, 0, 0}, 0).empty());
}

TEST(set_time, a_refused_date_changes_nothing) {
    config = configuration();
    // Both values are read beforehand and not assumed, because simulation_time is global and the
    // fixture-less tests here do not reset it.
    const double before = simulation_time.pending_jd.load();
    const bool pending = simulation_time.pending.load();
    std::string message;
    EXPECT_FALSE(apply_set_time({3000, 1, 1, 0, 0, 0}, message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(simulation_time.pending_jd.load(), before);
    EXPECT_EQ(simulation_time.pending.load(), pending);
    // The string still holds the refusal from above, so a successful call has to clear it.
    EXPECT_TRUE(apply_set_time({2024, 4, 8, 12, 0, 0}, message));
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(simulation_time.pending.load());
    // The time zone comes from the configuration, reset at the start of the test, and is applied
    // in the same way as in set_time_julian_date.
    EXPECT_DOUBLE_EQ(simulation_time.pending_jd.load(),
                     set_time_julian_date({2024, 4, 8, 12, 0, 0}, config.time_zone_dt));
    // Clears the request again, so that no later test finds a time change waiting.
    simulation_time.pending.store(false);
}

}  // namespace
