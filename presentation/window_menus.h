#pragma once
// Window menus and the command dispatcher of a standalone window: the main menu in the user's
// language on the menu bar, the time-step and scale popups of the right mouse button, the check
// marks refreshed whenever a menu opens, and the dispatcher from a command id to its setter or
// command. In network mode the windows have no menu. Main thread, except select_language_menu.
#include <string>
#include <vector>

#include "platform/window_menu_backend.h"

// Loads the main menus, both popups of both languages and writes the landing name into the
// landing item. The window exists.
void load_menus();
// Attaches the current window menu (the language's main menu) to the window.
void attach_current_menu();
// At exit: deletes every menu.
void destroy_menus();
// True when the id is a command of the menus; its action has run.
bool dispatch_menu_command(int command);
// Sets every check mark and the enabled state from the current settings.
void update_menu_checks();
// The popups over the on-screen buttons, at a point of the view (client pixels).
void open_time_step_popup(int x, int y);
void open_scale_popup(int x, int y);
// Makes the window menu of the language (the English one for 2, else the Japanese one) the
// current window menu and, unless the window is in full screen, attaches it. Any thread: the
// swap itself waits for the main thread (take_language_menu_request).
void select_language_menu(int ui_language);
// Main thread, from the message loop: carries out a waiting select_language_menu; false when
// none waited.
bool take_language_menu_request();
// The language select_language_menu asked for last, taken; -1 when none waits.
int take_requested_menu_language();

// The pure parts, for tests.
// The main menu's rows for a language (English for 2), the landing item's text in place.
std::vector<menu_entry> main_menu_entries(int ui_language, const std::string& landing_name);
std::vector<menu_entry> time_popup_entries(int ui_language);
std::vector<menu_entry> scale_popup_entries(int ui_language);
// The landing item's text for a landing name.
std::string landing_item_text(int ui_language, const std::string& landing_name);

struct menu_item_state {
    int id = 0;
    bool checked = false;
    bool enabled = true;
};
// Every item with a check mark or an enabled state, from the current settings. pbuffer: the
// off-screen pixel buffer is available.
std::vector<menu_item_state> menu_item_states(bool pbuffer);

// What the dispatcher calls; the program's own functions by default, recorders in tests.
struct menu_world {
    void (*save_image_as)();
    void (*save_image_with_size)();
    void (*close_window)();
    void (*take_off)();
    void (*land)();
    void (*land_at_home)();
    void (*set_landing_mode)(int mode);
    int (*select_target_command)(int id);
    void (*move_to_target)();
    void (*select_scale_preset)(int index);
    void (*toggle_body_display_flag)(int group, int bits);
    void (*set_atmosphere_mode)(int mode);
    void (*send_eclipse_flags)();
    void (*set_magnification)(int index);
    void (*set_topography_factor)(int index);
    void (*set_oort_cloud)(bool shown);
    void (*set_star_flags)(int bits);
    void (*set_star_mark)(int mode);
    void (*scale_star_brightness)(float factor);
    void (*set_star_brightness)(float l_ref);
    void (*send_galaxy_flags)();
    void (*set_virgo_mark)(bool shown);
    void (*set_constellation_flags)(int bits);
    void (*set_milky_way_mode)(int mode);
    void (*set_equatorial_grid)(bool shown);
    void (*set_ecliptic_display)(bool shown);
    void (*set_galactic_grid)(bool shown);
    void (*set_horizontal_grid)(bool shown);
    void (*set_scale_lines)(int bits);
    void (*set_trajectory_display)(int spacecraft, bool shown);
    void (*set_surface_pointer)(bool shown);
    void (*set_view_info_display)(bool shown);
    void (*reset_view_angle)();
    void (*set_text_size_preset)(int index);
    void (*enter_full_screen)();
    void (*set_date_display)(bool shown);
    void (*send_time_step)();
    void (*open_set_time_dialog)();
    void (*set_realtime_mode)(bool on);
    void (*send_stereo_mode)();
    void (*set_language)(int language);
    void (*show_about_dialog)();
};
menu_world program_menu_world();
// The world the dispatcher uses; tests install their own and put program_menu_world() back.
void set_menu_world(const menu_world& world);
