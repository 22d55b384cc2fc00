// The in-scene menu tree: the 35 menus, their rows in both languages, the Main Menu of each
// presentation program and the list-backed menus.
#include "foundation/text_encoding.h"
#include "menu_fixture.h"

namespace {

using menu_tree_test = menu_fixture;

TEST_F(menu_tree_test, there_are_twenty_one_plain_and_fourteen_option_menus) {
    int options = 0;
    // Null for a plain menu, so each comparison adds 0 or 1.
    for (int n = 0; n < in_scene_menu_count; ++n) options += in_scene_option_menu(n) != nullptr;
    EXPECT_EQ(options, 14);
    EXPECT_EQ(in_scene_menu_count - options, 21);
    // Every option menu is a radio list of check items of one setting id.
    for (int n = 0; n < in_scene_menu_count; ++n) {
        const menu_option* o = in_scene_option_menu(n);
        // Plain menus have no option list to check, and an empty one has no first row to take the
        // id from.
        if (!o || o->size() == 0) continue;
        // The first row's id is the reference, and the other rows must repeat it, since a radio
        // list writes one setting.
        const int id = o->check_item(0)->setting_id;
        for (int row = 0; row < o->size(); ++row) {
            ASSERT_NE(o->check_item(row), nullptr) << in_scene_menu_name(n) << " row " << row;
            EXPECT_EQ(o->check_item(row)->setting_id, id) << in_scene_menu_name(n);
        }
    }
}

// The Main Menu of every program, with no media lists, movie making off and the System menu on.
TEST_F(menu_tree_test, the_main_menu_of_each_program) {
    // The outer index is the program number, so the order of these lists matters. Programs 0 and 1
    // have the same rows.
    const std::vector<std::vector<std::string>> expected = {
        {"3D Chart", "Display Settings", "Target", "Move to the target", "Go to Earth",
         "Complete View of Solar System", "Go to Pleiades", "Landing on Celvan", "Time", "System"},
        {"3D Chart", "Display Settings", "Target", "Move to the target", "Go to Earth",
         "Complete View of Solar System", "Go to Pleiades", "Landing on Celvan", "Time", "System"},
        {"3D Chart", "Display Settings", "Bright Milky Way", "Milky Way", "Mark Stars", "Target",
         "Move to the target", "Go to Earth", "Complete View of Solar System", "Go to Pleiades",
         "Go to M13", "Go to Galactic Center", "Landing on Celvan", "Time", "System"},
        {"3D Chart", "Display Settings", "Target", "Move to the target", "Solar System",
         "Go to Earth", "Complete View of Solar System", "Go to Cassini", "Landing on Celvan",
         "Time", "System"},
        {"3D Chart", "Display Settings", "Mark Stars", "Target", "Move to the target",
         "Go to Earth", "Complete View of Solar System", "Go to M13", "Go to Spacecraft",
         "Display Trajectory of Spacecraft", "Landing on Celvan", "Time", "System"},
        {"3D Chart", "Display Settings", "Mark Virgo Cluster", "Target", "Move to the target",
         "Go to Earth", "Go to Virgo Cluster", "Landing on Celvan", "Time", "System"},
        {"3D Chart", "Display Settings", "Target", "Move to the target", "Go to Earth",
         "Landing on Celvan", "Time", "System"},
    };
    for (int program = 0; program < program_count; ++program) {
        build_for_program(program);
        const menu& main = in_scene_menu(menu_main);
        // Comparing the whole list catches a missing, extra or misplaced row, which a lookup by
        // name would not.
        EXPECT_EQ(english_rows(main), expected[static_cast<std::size_t>(program)])
            << "program " << program;
        // The cursor waits on the last row.
        EXPECT_EQ(main.cursor, main.size() - 1);
        // In program 5 the Virgo row follows 3D Chart and Display Settings, hence index 2; -1
        // tells that the main menu has no such row.
        EXPECT_EQ(virgo_check_index(), program == 5 ? 2 : -1);
    }
}

TEST_F(menu_tree_test, main_menu_rows_open_their_menus_and_run_their_commands) {
    // Program 4 has both kinds of main menu row, children and commands, and commands with
    // arguments other than 0.
    build_for_program(4);
    const menu& main = in_scene_menu(menu_main);
    // The fourth field depends on kind: the number of the menu opened for a child item, the
    // command id for a command. The argument is compared for commands only, so its 0 in the child
    // rows means nothing.
    struct row {
        const char* english;
        const char* japanese;
        int kind;
        int opens_or_command;
        int argument;
    };
    // Several rows share a command and differ by argument: command 18 goes to Earth with 0 and to
    // M13 with 3, and command 13 is used with 0 and 2.
    const row rows[] = {
        {"3D Chart", "３Ｄチャート", item_child, menu_chart, 0},
        {"Display Settings", "表示設定", item_child, menu_display_settings, 0},
        {"Mark Stars", "星のマーク", item_child, menu_mark, 0},
        {"Go to Spacecraft", "探査機へ", item_child, menu_spacecraft_targets, 0},
        {"Move to the target", "ターゲット付近に移動", item_command, 6, 0},
        {"Go to Earth", "地球へ", item_command, 18, 0},
        {"Complete View of Solar System", "太陽系全景へ", item_command, 13, 0},
        {"Go to M13", "M13へ", item_command, 18, 3},
        {"Display Trajectory of Spacecraft", "探査機の軌道を見る", item_command, 13, 2},
        {"Landing on Celvan", "セルヴァンへ着陸", item_command, 5, 0},
        {"Time", "時刻", item_child, menu_time, 0},
        {"System", "システム", item_child, menu_system, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.english);
        // Rows are found by their English text, so this test does not depend on their order;
        // the_main_menu_of_each_program checks that.
        const int at = row_named(main, r.english);
        ASSERT_GE(at, 0);
        const menu_item_base& item = *main.item(at);
        EXPECT_EQ(item.text_ja, r.japanese);
        // Must stop the test on a mismatch, because the static_cast below does not check the type
        // at run time.
        ASSERT_EQ(item.kind(), r.kind);
        if (r.kind == item_child) {
            // The addresses are compared, so the item must open the tree's own menu and not an
            // equal copy.
            EXPECT_EQ(static_cast<const menu_item_child&>(item).submenu,
                      &in_scene_menu(r.opens_or_command));
        } else {
            const auto& c = static_cast<const menu_item_command&>(item);
            EXPECT_EQ(c.command, r.opens_or_command);
            EXPECT_EQ(c.argument, r.argument);
        }
    }
    EXPECT_EQ(main.title_en, "Main Menu");
    EXPECT_EQ(main.title_ja, "メインメニュー");
}

TEST_F(menu_tree_test, set_path_and_system_follow_their_settings) {
    // All four combinations are tried, because each row must follow its own setting and Set Path
    // moves when System is absent.
    for (bool movies : {false, true})
        for (bool system : {false, true}) {
            // Both settings are in place before the build, as the checks look at the menu that
            // this build makes.
            config.movie_enable = movies;
            config.menu.system_menu = system;
            build_for_program(6);
            const menu& main = in_scene_menu(menu_main);
            EXPECT_EQ(row_named(main, "Set Path") >= 0, movies);
            EXPECT_EQ(row_named(main, "System") >= 0, system);
            if (movies) {
                // Set Path comes right above System, or last without it; system counts as 0 or 1
                // here. With both rows, program 6 has nine rows and Set Path is at 9 - 1 - 1 = 7;
                // without System it has eight, and 8 - 1 - 0 is 7 again.
                EXPECT_EQ(row_named(main, "Set Path"), main.size() - 1 - system);
            }
        }
}

TEST_F(menu_tree_test, the_landing_row_names_the_configured_site) {
    // The percent signs must reach the menu as plain text. A name used as a printf format would
    // have them read as conversions instead.
    config.landing_name_e = "Mitaka %s%n";
    config.landing_name_j = "三鷹";
    build_for_program(0);
    const menu& main = in_scene_menu(menu_main);
    // The lookup needs the full text, so it fails if any character of the name was changed on the
    // way.
    const int row = row_named(main, "Landing on Mitaka %s%n");
    ASSERT_GE(row, 0);
    // English puts the name after its fixed words and Japanese puts it before them, so each
    // language is joined in its own order.
    EXPECT_EQ(main.item(row)->text_ja, "三鷹へ着陸");
}

// A few rows of every other menu, as the tables give them.
TEST_F(menu_tree_test, the_menus_hold_their_rows) {
    // One sample row for a menu: at is the row looked at, and count is the size of the whole menu,
    // so a row added or lost elsewhere is noticed too.
    struct row {
        int menu_number;
        int count;
        const char* title_en;
        const char* title_ja;
        int at;
        const char* english;
        const char* japanese;
        int kind;
        int id;  // command id, check id, or the menu opened
    };
    // Texts are compared byte for byte, so full-width letters, digits and parentheses in the
    // Japanese must be typed just as the menus have them.
    const row rows[] = {
        {menu_display_settings, 15, "Display Settings", "表示設定", 9, "NGC Objects", "NGC天体",
         item_check, 53},
        {menu_display_settings, 15, "Display Settings", "表示設定", 11, "Reset View Angle",
         "視野角をリセット", item_command, 8},
        {menu_display_settings, 15, "Display Settings", "表示設定", 7, "Milky Way", "天の川",
         item_child, menu_milky_way},
        {menu_target, 5, "Target", "ターゲット", 4, "Go to the Target", "ターゲット付近に移動",
         item_command, 6},
        {menu_time, 4, "Time", "時刻", 2, "Time Step", "進める時間", item_child, menu_time_step},
        {menu_system, 10, "System", "システム設定", 3, "FullScreen Mode", "全画面モード",
         item_check, 72},
        {menu_system, 10, "System", "システム設定", 9, "Exit All", "全終了", item_command, 1},
        {menu_path_settings, 5, "Pass Settings", "パス設定", 3, "Load Path", "パスの読込",
         item_command, 16},
        {menu_preset, 2, "Preset", "プリセット", 0, "Mars 2003", "火星大接近", item_command, 13},
        {menu_chart, 3, "3D Chart", "３Ｄチャート", 2, "Color and Temperature of Stars",
         "星の色と温度", item_command, 12},
        {menu_planets, 11, "Planets", "惑星", 3, "Axis of Rotation", "自転軸", item_check, 14},
        {menu_planets, 11, "Planets", "惑星", 7, "Shadow of Moon", "月の影", item_child,
         menu_moon_shadow},
        {menu_satellites, 4, "Satellites", "衛星", 3, "Selected Satellites Only", "主な衛星のみ",
         item_check, 24},
        {menu_minor_planets, 4, "Minor Planets", "小惑星", 0, "Display", "表示", item_check, 25},
        {menu_tnos, 5, "Transneptunian Objects", "太陽系外縁天体", 4, "Oort Cloud", "オールトの雲",
         item_check, 33},
        {menu_constellations, 4, "Constellations", "星座", 2, "Illustrations", "星座絵", item_check,
         2},
        {menu_stars, 10, "Stars", "恒星", 6, "Brighten", "明るくする", item_command, 2},
        {menu_stars, 10, "Stars", "恒星", 9, "Mark", "マーク", item_child, menu_mark},
        {menu_moon_shadow, 2, "Shadow of Moon", "月の影", 1, "Borders of Umbra/Penumbra",
         "本影・半影の境界線", item_check, 35},
        {menu_galaxies, 6, "Galaxy", "銀河", 5, "Mark Galaxies in Virgo Cluster",
         "おとめ座銀河団をマーク", item_check, 46},
        {menu_grid, 6, "Grid/Scale", "経緯線・スケール", 5, "Scale Squares", "距離スケール（四角）",
         item_check, 52},
        {menu_solar_system_targets, 14, "Target", "ターゲット", 13, "Io", "イオ", item_check, 57},
        {menu_spacecraft_targets, 5, "Target", "ターゲット", 0, "Pioneer10", "パイオニア１０号",
         item_check, 57},
        {menu_star_targets, 4, "Target", "ターゲット", 2, "Pleiades", "すばる", item_check, 57},
        {menu_extragalactic_targets, 6, "Target", "ターゲット", 2, "Complete View of Our Galaxxy",
         "銀河系全景", item_check, 57},
        {menu_select_program, 7, "Select Program", "番組選択", 6, "Colliding Galaxies",
         "衝突する銀河", item_check, 60},
        {menu_milky_way, 4, "Milky Way", "天の川", 3, "Infrared Milky Way", "赤外線で見た天の川",
         item_check, 38},
        {menu_language, 3, "Language", "言語の選択", 0, "Japanese with Kana Reading",
         "日本語（ルビあり）", item_check, 58},
        {menu_time_step, 9, "Time Step", "進める時間", 5, "1 month", "１月", item_check, 55},
        {menu_mark, 3, "Mark", "マーク", 2, "Stars with Exoplanets", "系外惑星", item_check, 10},
        {menu_atmosphere, 3, "Atmosphere", "大気", 1, "Single Scattering", "あり（１回散乱）",
         item_check, 15},
        {menu_zoom_rate, 4, "Zoom Rate", "拡大率", 3, "Zoom 3", "拡大３", item_check, 18},
        {menu_topography, 5, "Amplification of Topography", "地形の倍率", 4, "x20", "２０倍",
         item_check, 19},
        {menu_text_size, 5, "Text Size", "文字サイズ", 2, "Middle", "中", item_check, 61},
        {menu_landing_mode, 2, "Landing Mode", "離着陸モード", 1, "Surface View", "地表観察モード",
         item_check, 20},
    };
    for (const row& r : rows) {
        // The loop covers many menus with the same checks, so a failure needs the menu name and
        // row to tell which case it was.
        SCOPED_TRACE(std::string(in_scene_menu_name(r.menu_number)) + " row " +
                     std::to_string(r.at));
        const menu& m = in_scene_menu(r.menu_number);
        EXPECT_EQ(m.size(), r.count);
        EXPECT_EQ(m.title_en, r.title_en);
        EXPECT_EQ(m.title_ja, r.title_ja);
        const menu_item_base* item = m.item(r.at);
        // The checks below read through this pointer, so a missing row has to end the test here.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text_en, r.english);
        EXPECT_EQ(item->text_ja, r.japanese);
        // The kind decides both the cast and the meaning of id below, so a wrong kind must stop
        // the test first. The number 1, for instance, is the command of Exit All but would be a
        // setting id on a check item.
        ASSERT_EQ(item->kind(), r.kind);
        if (r.kind == item_check)
            EXPECT_EQ(static_cast<const menu_item_check*>(item)->setting_id, r.id);
        else if (r.kind == item_command)
            EXPECT_EQ(static_cast<const menu_item_command*>(item)->command, r.id);
        else
            EXPECT_EQ(static_cast<const menu_item_child*>(item)->submenu, &in_scene_menu(r.id));
    }
}

TEST_F(menu_tree_test, option_entries_carry_their_values) {
    // The time steps skip the week: "1 month" is value 6 at row 5.
    const menu_option& steps = *in_scene_option_menu(menu_time_step);
    // Value and row agree up to row 4; from row 5 on the value is the row plus one, ending with 9
    // at row 8.
    const int values[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
    for (int row = 0; row < steps.size(); ++row)
        EXPECT_EQ(steps.check_item(row)->value, values[row]) << row;
    // A value that no entry holds gives -1, not a neighbouring row.
    EXPECT_EQ(steps.row_of_value(5), -1);
    // Target entries carry rows of the target table.
    EXPECT_EQ(in_scene_option_menu(menu_solar_system_targets)->check_item(13)->value, 14);
    // The last extragalactic row holds 29, so the value is the target's number across all the
    // target menus and not its place in this one.
    EXPECT_EQ(in_scene_option_menu(menu_extragalactic_targets)->check_item(5)->value, 29);
    // Marks the tree starts with: the current time step's entry, the first target entries.
    EXPECT_TRUE(steps.check_item(2)->checked);
    // No sync is called in this test before these checks.
    EXPECT_TRUE(in_scene_option_menu(menu_spacecraft_targets)->check_item(0)->checked);
    // Row 14 is the view info switch and row 9 the NGC switch, so this shows one check item that
    // starts marked and one that starts unmarked.
    EXPECT_TRUE(in_scene_menu(menu_display_settings).check_item(14)->checked);
    EXPECT_FALSE(in_scene_menu(menu_display_settings).check_item(9)->checked);
}

TEST_F(menu_tree_test, list_backed_menus_take_their_rows_from_the_lists) {
    // Nothing in the media lists: empty menus and no Main Menu rows for them; the five craft of
    // the spacecraft table.
    EXPECT_EQ(in_scene_menu(menu_movies).size(), 0);
    // Spacecraft names do not come from the media lists, so this menu is filled even while those
    // are empty.
    EXPECT_EQ(in_scene_menu(menu_trajectories).size(), spacecraft_count);
    EXPECT_EQ(row_named(in_scene_menu(menu_main), "Movies"), -1);

    // The callbacks below hold references to these vectors and may be called only while this test
    // runs.
    const std::vector<std::string> movies = {"Aurora", "Eclipse"}, audio = {"Narration"};
    // List 0 is the movies, 1 the images and 2 the audio. List 1 gets a count of 0, to show that a
    // single empty list is left out while the others appear.
    menu_lists.media_count = [&](int list) {
        return list == 0 ? int(movies.size()) : list == 2 ? int(audio.size()) : 0;
    };
    menu_lists.media_title = [&](int list, int i) {
        // Anything but list 0 reads the audio titles; that is enough here, because list 1 reports
        // no entries that would need a title.
        return list == 0 ? movies[static_cast<std::size_t>(i)] : audio[static_cast<std::size_t>(i)];
    };
    // Returning false means that there is no craft of that number. Names exist for 0, 1 and 2, so
    // the trajectory menu gets three rows instead of spacecraft_count.
    menu_lists.spacecraft_name = [](int k, std::string& en, std::string& ja) {
        if (k > 2) return false;
        en = "Craft " + std::to_string(k);
        ja = "探査機" + std::to_string(k);
        return true;
    };
    // The menus keep the rows of their last build, so the new lists show only after this call.
    build_for_program(6);
    const menu& main = in_scene_menu(menu_main);
    // The media rows come first, ahead of 3D Chart, and there is no Images row because its list is
    // empty.
    EXPECT_EQ(english_rows(main),
              (std::vector<std::string>{"Movies", "Audio", "3D Chart", "Display Settings", "Target",
                                        "Move to the target", "Go to Earth", "Landing on Celvan",
                                        "Time", "System"}));
    const menu& movie_menu = in_scene_menu(menu_movies);
    ASSERT_EQ(movie_menu.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto* c = static_cast<const menu_item_command*>(movie_menu.item(i));
        EXPECT_EQ(c->text_en, movies[static_cast<std::size_t>(i)]);
        // A media list gives one title per entry, so it serves for both languages.
        EXPECT_EQ(c->text_ja, movies[static_cast<std::size_t>(i)]);
        EXPECT_EQ(c->command, 9);
        // The argument is the entry's index in its list, which tells the command which movie was
        // chosen.
        EXPECT_EQ(c->argument, i);
    }
    // Audio entries have a command of their own, 11 against 9 for movies, so an index is never
    // taken for the other list.
    EXPECT_EQ(static_cast<const menu_item_command*>(in_scene_menu(menu_audio).item(0))->command,
              11);
    EXPECT_EQ(in_scene_menu(menu_images).size(), 0);
    const menu& trajectories = in_scene_menu(menu_trajectories);
    ASSERT_EQ(trajectories.size(), 3);
    EXPECT_EQ(trajectories.item(2)->text_en, "Craft 2");
    // The value is the craft's number, which picks the switch in trajectory_shown that this row
    // shows; the setting id alone does not tell the craft.
    EXPECT_EQ(trajectories.check_item(2)->value, 2);
    EXPECT_EQ(trajectories.check_item(2)->setting_id, 36);
    // The rows follow the switches of their own craft.
    settings.trajectory_shown[2].store(true);
    sync_menu_states();
    EXPECT_TRUE(trajectories.check_item(2)->checked);
    // Only craft 2 was switched on, so a mark on row 1 would mean that the rows share a switch.
    EXPECT_FALSE(trajectories.check_item(1)->checked);
}

TEST_F(menu_tree_test, rebuilding_the_main_menu_keeps_one_copy_of_each_row) {
    build_for_program(2);
    // This is a copy of the texts, so the rebuilds below can't change what they are compared with.
    const std::vector<std::string> once = english_rows(in_scene_menu(menu_main));
    // The test does not clear the menu between the builds, so the build itself has to drop the old
    // rows; appending would list each row two or three times.
    build_main_menu();
    build_main_menu();
    EXPECT_EQ(english_rows(in_scene_menu(menu_main)), once);
}

TEST_F(menu_tree_test, texts_are_cut_on_a_character_boundary) {
    std::string kana;
    // 100 characters make 300 bytes, enough to need cutting with or without the one or two letters
    // put in front.
    for (int i = 0; i < 100; ++i) kana += "あ";  // 3 bytes each
    struct row {
        std::string text;
        std::size_t bytes;
    };
    // The limit is 255 bytes, and only whole characters are kept. 85 kana fill 255 exactly; after
    // "a" 84 fit, 1 + 252 = 253, as one more would make 256; after "ab" it is 2 + 252 = 254.
    // Single-byte text reaches 255, and a short text stays whole.
    const row rows[] = {{kana, 255},
                        {"a" + kana, 253},
                        {"ab" + kana, 254},
                        {std::string(300, 'x'), 255},
                        {"short", 5}};
    for (const row& r : rows) {
        const std::string cut = menu_text(r.text);
        EXPECT_EQ(cut.size(), r.bytes);
        // The size alone would not show a split character; a cut inside the three bytes of a kana
        // leaves invalid UTF-8.
        EXPECT_TRUE(is_valid_utf8(cut));
        // What is left must be the beginning of the original text, with nothing replaced or added.
        EXPECT_EQ(r.text.compare(0, cut.size(), cut), 0);
    }
    // A long media title reaches its menu cut the same way.
    menu_lists.media_count = [](int list) { return list == 1 ? 1 : 0; };
    // The list number can be ignored because only list 1, the images, reports an entry.
    menu_lists.media_title = [&](int, int) { return "a" + kana; };
    // Building the main menu also refills the media menus, so the title is read again here.
    build_main_menu();
    // The same text as the second case above, 1 + 84 * 3 = 253 bytes, this time by way of the list
    // callback.
    EXPECT_EQ(in_scene_menu(menu_images).item(0)->text_en.size(), 253u);
}

}  // namespace
