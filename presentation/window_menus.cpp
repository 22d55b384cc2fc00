#include "presentation/window_menus.h"

// Not built yet: each call does nothing.
void load_menus() {}
void attach_current_menu() {}
void destroy_menus() {}
bool dispatch_menu_command(int command) {
    (void)command;
    return false;
}
void update_menu_checks() {}
void open_time_step_popup(int x, int y) {
    (void)x;
    (void)y;
}
void open_scale_popup(int x, int y) {
    (void)x;
    (void)y;
}
void select_language_menu(int ui_language) {
    (void)ui_language;
}
