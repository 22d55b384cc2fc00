#pragma once
// Window menus and the two dialogs of the Help and Time menus, as the core sees them. The Qt
// layer installs a backend when the window system starts; without one (tests, no display)
// every call does nothing and a menu handle is 0. Main thread only.
//
// A menu is built from rows in order, each with its nesting level: level 1 rows are the
// titles of a menu bar, or the items of a popup menu. A choice arrives at the window procedure
// as a `command` message with the item's id; a menu about to open sends `init_menu_popup`
// first, so that check marks are right when it shows.
#include <string>
#include <vector>

enum class menu_entry_kind { popup, item, separator };

struct menu_entry {
    menu_entry_kind kind = menu_entry_kind::item;
    int level = 1;
    int id = 0;
    std::string text;  // "&" marks the mnemonic
};

using menu_handle = int;  // 0: no menu

// The About box: every line as it shows.
struct about_box_texts {
    std::string title, caption, maker, credit1, credit2, joystick, processors, extensions;
};

struct clock_fields {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct set_time_texts {
    std::string title, date_group, time_group, year, hour, minute, second;
    std::string ok, apply, cancel, present_time, twenty_hours;
};

// What the Set Time dialog asks of the program. apply: sets the clock, or returns false with
// a message for the user (the dialog then stays as it is); present: the local time now.
struct set_time_callbacks {
    bool (*apply)(const clock_fields& fields, std::string& message) = nullptr;
    clock_fields (*present)() = nullptr;
};

struct window_menu_backend {
    menu_handle (*create_menu_bar)(const std::vector<menu_entry>& rows) = nullptr;
    menu_handle (*create_popup_menu)(const std::vector<menu_entry>& rows) = nullptr;
    void (*destroy_menu)(menu_handle menu) = nullptr;
    // The menu bar of the main window (0: none).
    void (*attach_menu_bar)(menu_handle menu) = nullptr;
    void (*set_item_text)(menu_handle menu, int id, const std::string& text) = nullptr;
    void (*set_item_checked)(menu_handle menu, int id, bool checked) = nullptr;
    void (*set_item_enabled)(menu_handle menu, int id, bool enabled) = nullptr;
    // Opens a popup at a point of the main window's view (client pixels).
    void (*track_popup)(menu_handle menu, int x, int y) = nullptr;
    // The titles of the attached menu bar, for tests and the trace.
    std::vector<std::string> (*menu_bar_titles)() = nullptr;
    void (*show_about_box)(const about_box_texts& texts) = nullptr;
    // Opens the modeless dialog, or brings the open one to the front.
    void (*open_set_time_dialog)(const set_time_texts& texts, const clock_fields& initial,
                                 const set_time_callbacks& callbacks) = nullptr;
};

void set_window_menu_backend(const window_menu_backend& backend);
const window_menu_backend& menu_backend();

menu_handle platform_create_menu_bar(const std::vector<menu_entry>& rows);
menu_handle platform_create_popup_menu(const std::vector<menu_entry>& rows);
void platform_destroy_menu(menu_handle menu);
void platform_attach_menu_bar(menu_handle menu);
void platform_set_menu_item_text(menu_handle menu, int id, const std::string& text);
void platform_set_menu_item_checked(menu_handle menu, int id, bool checked);
void platform_set_menu_item_enabled(menu_handle menu, int id, bool enabled);
void platform_track_popup(menu_handle menu, int x, int y);
std::vector<std::string> platform_menu_bar_titles();
void platform_show_about_box(const about_box_texts& texts);
void platform_open_set_time_dialog(const set_time_texts& texts, const clock_fields& initial,
                                   const set_time_callbacks& callbacks);
