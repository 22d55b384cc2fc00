#pragma once
// In-scene menu tree, check settings and state sync. Start-up calls these now; their bodies come
// with that work.

void build_menu_tree();

// The in-scene menu stack as the control layer drives it.
// Rebuilds the Main Menu's items for the current presentation program, its cursor on the last
// row.
void build_main_menu();
// Pushes the Main Menu (the in-scene menu opens).
void open_main_menu();
int menu_stack_depth();
// Puts the top menu's cursor on row; false (nothing changes) with an empty stack or a row
// outside the top menu.
bool set_top_menu_cursor(int row);
// Removes the top menu; nothing with an empty stack.
void pop_menu();
void clear_menu_stack();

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
