#pragma once
// The in-scene menu tree: the 35 menus, filled once at start-up, the Main Menu rebuilt for each
// presentation program, the check ids that say which setting a check item changes, and the sync
// that sets every mark from the settings before the menu is drawn.
#include <functional>
#include <string>

#include "presentation/menu_classes.h"

// The menus by number.
enum menu_number : int {
    menu_main = 0,
    menu_display_settings = 1,
    menu_target = 2,
    menu_time = 3,
    menu_system = 4,
    menu_path_settings = 5,
    menu_preset = 6,
    menu_movies = 7,
    menu_images = 8,
    menu_audio = 9,
    menu_chart = 10,
    menu_solar_system_targets = 11,
    menu_spacecraft_targets = 12,
    menu_star_targets = 13,
    menu_extragalactic_targets = 14,
    menu_planets = 15,
    menu_satellites = 16,
    menu_minor_planets = 17,
    menu_tnos = 18,
    menu_constellations = 19,
    menu_stars = 20,
    menu_moon_shadow = 21,
    menu_trajectories = 22,
    menu_galaxies = 23,
    menu_grid = 24,
    menu_select_program = 25,
    menu_milky_way = 26,
    menu_language = 27,
    menu_time_step = 28,
    menu_mark = 29,
    menu_atmosphere = 30,
    menu_zoom_rate = 31,
    menu_topography = 32,
    menu_text_size = 33,
    menu_landing_mode = 34,
};
constexpr int in_scene_menu_count = 35;

menu& in_scene_menu(int number);
// The option menu of that number; nullptr for a plain menu or a number outside 0..34.
menu_option* in_scene_option_menu(int number);
const char* in_scene_menu_name(int number);

// Where the list-backed menus take their rows: the media lists (0 movies, 1 images, 2 audio)
// and the spacecraft table. An empty list gives an empty menu.
struct menu_list_sources {
    std::function<int(int list)> media_count;
    std::function<std::string(int list, int index)> media_title;
    // False for a spacecraft the table does not hold.
    std::function<bool(int index, std::string& english, std::string& japanese)> spacecraft_name;
};
extern menu_list_sources menu_lists;
menu_list_sources default_menu_list_sources();

// The program titles of the Select Program menu (0..6); "" outside.
const char* program_title_en(int program);
const char* program_title_ja(int program);

// Start-up, once, after the catalogues and the media lists: fills every menu.
void build_menu_tree();
// Empties and refills the Main Menu (and the media menus it opens) for the current program,
// media lists and settings; its cursor goes to the last row.
void build_main_menu();
// The Main Menu's row of "Mark Virgo Cluster", -1 when it has none.
int virgo_check_index();

// Runs the setter of check id with the item's new mark (on) or its value.
void apply_menu_check(int setting_id, bool on, int value);
// Every mark and option selection from the current settings.
void sync_menu_states();
// The menu's full-screen switch runs where the menu runs (the tick's thread); the main thread
// takes the request (1 on, 0 off, -1 none) when it next takes its messages, and carries it out.
void request_full_screen(bool on);
int take_full_screen_request();
// Whether the main window is in full screen now; the program sets it, elsewhere it says no.
extern std::function<bool()> menu_full_screen_state;

// Opens the in-scene menu: the Main Menu alone, its cursor on the first row, fading in.
void open_main_menu();
// Puts the top menu's cursor on row; false (nothing changes) with an empty stack or a row
// outside the top menu.
bool set_top_menu_cursor(int row);

// The item under the top menu's cursor: kind 1 child menu, 2 command (id and argument),
// 3 check item.
struct menu_item_ref {
    int kind = 0;
    int command = -1;
    int argument = 0;
};
// False with an empty stack or a cursor beyond the top menu's rows.
bool item_under_cursor(menu_item_ref& item);
// Pushes the child menu of the item under the cursor and resets it.
void push_child_menu_under_cursor();
// Inverts the check item under the cursor and applies its setting.
void run_check_item_under_cursor();
