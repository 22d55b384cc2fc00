/*
 * Forwards the core's menu and dialog calls to function pointers held in one table for the whole
 * program. Each platform_ call tests its own pointer first, so a partly filled backend works and
 * its missing entries do nothing. Calls that return something then give 0 or an empty list.
 */
#include "platform/window_menu_backend.h"

namespace {

window_menu_backend installed;

}  // namespace

void set_window_menu_backend(const window_menu_backend& backend) {
    // Replaces the whole table: a pointer left null in the new backend turns that call off, even
    // if the previous backend had it.
    installed = backend;
}

// The reference is to the live table, so a later installation shows through it.
const window_menu_backend& menu_backend() {
    return installed;
}

// A null handle, or no backend, does nothing.
menu_handle platform_create_menu_bar(const std::vector<menu_entry>& rows) {
    return installed.create_menu_bar ? installed.create_menu_bar(rows) : 0;
}
menu_handle platform_create_popup_menu(const std::vector<menu_entry>& rows) {
    return installed.create_popup_menu ? installed.create_popup_menu(rows) : 0;
}
void platform_destroy_menu(menu_handle menu) {
    if (menu && installed.destroy_menu) installed.destroy_menu(menu);
}
void platform_attach_menu_bar(menu_handle menu) {
    // Handle 0 is passed on here, unlike in the calls around it, because it tells the backend to
    // show no menu bar.
    if (installed.attach_menu_bar) installed.attach_menu_bar(menu);
}
void platform_set_menu_item_text(menu_handle menu, int id, const std::string& text) {
    if (menu && installed.set_item_text) installed.set_item_text(menu, id, text);
}
void platform_set_menu_item_checked(menu_handle menu, int id, bool checked) {
    if (menu && installed.set_item_checked) installed.set_item_checked(menu, id, checked);
}
void platform_set_menu_item_enabled(menu_handle menu, int id, bool enabled) {
    if (menu && installed.set_item_enabled) installed.set_item_enabled(menu, id, enabled);
}
void platform_track_popup(menu_handle menu, int x, int y) {
    if (menu && installed.track_popup) installed.track_popup(menu, x, y);
}
std::vector<std::string> platform_menu_bar_titles() {
    return installed.menu_bar_titles ? installed.menu_bar_titles() : std::vector<std::string>{};
}
void platform_show_about_box(const about_box_texts& texts) {
    if (installed.show_about_box) installed.show_about_box(texts);
}
void platform_open_set_time_dialog(const set_time_texts& texts, const clock_fields& initial,
                                   const set_time_callbacks& callbacks) {
    if (installed.open_set_time_dialog) installed.open_set_time_dialog(texts, initial, callbacks);
}
