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
