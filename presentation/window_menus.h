#pragma once
// Window menus and the command dispatcher. Start-up calls these now; their bodies come with that
// work.

void load_menus();
void attach_current_menu();
void destroy_menus();
bool dispatch_menu_command(int command);
void update_menu_checks();
void open_time_step_popup(int x, int y);
void open_scale_popup(int x, int y);
// Makes the window menu of the language (the English one for 2, else the Japanese one) the
// current window menu and, unless the window is in full screen, attaches it.
void select_language_menu(int ui_language);
